/*
 * Tests the installer's file helpers on Windows paths whose drive letters the UnidadesDeTeste
 * fixture maps to host folders: folder creation, ZIP extraction, desktop launchers and the
 * drive-table check. Each helper gets the Windows path, and results are read back through raiz,
 * whose lower-case drive folders mirror the mapped drives. Failures are checked both as the
 * message boxes the recording application saw and as the lines RegistroCapturado takes from the
 * wizard's log.
 */
#include "installer/arquivos/untLib_Arquivos.h"

#include "tests/support/AreaTrabalhoDeTeste.h"
#include "tests/support/RegistroCapturado.h"
#include "tests/support/UnidadesDeTeste.h"
#include "tests/support/ZipTeste.h"

#include "installer/assistente/VerificaUnidades.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using namespace korva::instalador;

using korva::AplicacaoGravadora;
using korva::teste::EntradaZip;
using korva::teste::GravaZip;
using korva::teste::TipoEntradaZip;

namespace {

class ArquivosTest : public UnidadesDeTeste {
protected:
    // Makes the host folder of C:\KORVA first, so the archive can be written there before any
    // helper runs.
    void gravaZip(const QString &nome, const std::vector<EntradaZip> &entradas) {
        QDir().mkpath(host('C', "KORVA"));
        GravaZip(host('C', "KORVA/" + nome), entradas);
    }
    QByteArray le(const QString &nome) const { return raiz.le("c/KORVA/" + nome); }
    // Only message-box calls; other recorded calls are left out.
    QList<AplicacaoGravadora::Chamada> mensagens() const {
        return app->chamadas(AplicacaoGravadora::Tipo::Mensagem);
    }
};

} // namespace

TEST_F(ArquivosTest, CriaPastaFazSoOUltimoNivel) {
    EXPECT_TRUE(CriaPasta("C:\\KORVA"));
    EXPECT_TRUE(QFileInfo(host('C', "KORVA")).isDir());
    EXPECT_TRUE(CriaPasta("C:\\KORVA")) << "an existing folder counts as created";
    // Started after the successful calls, so the log holds exactly the three failures below, in
    // order.
    const korva::teste::RegistroCapturado registro;
    // C:\A does not exist and CriaPasta makes only the last level, so this fails with not found.
    EXPECT_FALSE(CriaPasta("C:\\A\\B")) << "no intermediate folders";
    EXPECT_FALSE(CriaPasta("X:\\KORVA")) << "drive without mapping";
    // A plain file already holding the name blocks the folder, logged as already existing.
    raiz.grava("c/arquivo", "x");
    EXPECT_FALSE(CriaPasta("C:\\arquivo"));
    EXPECT_TRUE(mensagens().isEmpty());
    // No message box, but the reason of each failure is in the wizard's log.
    EXPECT_EQ(registro.linhas(),
              QStringList({QString::fromUtf8("korva.instalador: Não foi possível criar a pasta "
                                             "C:\\A\\B: arquivo ou pasta não encontrado."),
                           QString::fromUtf8("korva.instalador: A unidade X: não está disponível "
                                             "nesta estação."),
                           QString::fromUtf8("korva.instalador: Não foi possível criar a pasta "
                                             "C:\\arquivo: o arquivo já existe.")}));
}

// Folders root makes inside a user's drive folder are that user's, as the drive folder is,
// down the tree; inside root's own folder they stay root's.
TEST_F(ArquivosTest, PastaFeitaPeloAdministradorEDoDonoDaPastaAcima) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root gives a folder away";
    // Any uid other than root's works; the same number serves as the group id.
    constexpr uid_t kUsuario = 65534;
    // Drive D's host folder now belongs to that user, so folders made under it should follow it.
    ASSERT_EQ(::chown(QFile::encodeName(host('D')).constData(), kUsuario, kUsuario), 0);
    ASSERT_TRUE(CriaPasta("D:\\KORVA"));
    ASSERT_TRUE(CriaPasta("D:\\KORVA\\JOQ"));
    ASSERT_TRUE(CriaPasta("C:\\KORVA"));
    const auto dono = [](const QString &pasta) {
        // Zero-initialised and read with lstat, so a link is not followed and a failed call reads
        // as root's.
        struct stat dados {};
        ::lstat(QFile::encodeName(pasta).constData(), &dados);
        return std::pair{dados.st_uid, dados.st_gid};
    };
    EXPECT_EQ(dono(host('D', "KORVA")), std::pair(kUsuario, gid_t(kUsuario)));
    EXPECT_EQ(dono(host('D', "KORVA/JOQ")), std::pair(kUsuario, gid_t(kUsuario)));
    // Under drive C, owned by root, the new folder stays root's; only the uid is checked.
    EXPECT_EQ(dono(host('C', "KORVA")).first, 0u);
}

TEST_F(ArquivosTest, DescompactaTudoSemCaminhosSubstituindoExistentes) {
    gravaZip("a.zip", {{"PROG.EXE", "novo"},
                       {"sub/pasta/LEIA.TXT", "texto"},
                       {"pasta/", "", TipoEntradaZip::Pasta}});
    raiz.grava("c/KORVA/PROG.EXE", "velho");
    // With "*.*" every entry is extracted flat: sub/pasta/LEIA.TXT lands as LEIA.TXT, folder
    // entries make nothing, and the existing PROG.EXE is overwritten without a .Old copy.
    EXPECT_TRUE(DescompactaArquivo("C:\\KORVA", "*.*", "a.zip"));
    EXPECT_EQ(le("PROG.EXE"), "novo");
    EXPECT_EQ(le("LEIA.TXT"), "texto");
    EXPECT_FALSE(QFileInfo::exists(host('C', "KORVA/PROG.Old")));
    EXPECT_FALSE(QFileInfo::exists(host('C', "KORVA/sub")));
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(ArquivosTest, MascaraDeUmArquivoGuardaOAnteriorComoOld) {
    gravaZip("a.zip", {{"PROG.EXE", "novo"}, {"OUTRO.DLL", "x"}});
    raiz.grava("c/KORVA/PROG.EXE", "velho");
    // A one-file mask extracts only that entry and first renames the existing file to its base
    // name with the extension .Old.
    EXPECT_TRUE(DescompactaArquivo("C:\\KORVA", "PROG.EXE", "a.zip"));
    EXPECT_EQ(le("PROG.Old"), "velho");
    EXPECT_EQ(le("PROG.EXE"), "novo");
    EXPECT_FALSE(QFileInfo::exists(host('C', "KORVA/OUTRO.DLL")));

    raiz.grava("c/KORVA/PROG.EXE", "segundo");
    // PROG.Old is taken now, so this run overwrites PROG.EXE without touching it and "segundo" is
    // lost.
    EXPECT_TRUE(DescompactaArquivo("C:\\KORVA", "PROG.EXE", "a.zip"));
    EXPECT_EQ(le("PROG.Old"), "velho") << "a taken .Old name is left alone";
    EXPECT_EQ(le("PROG.EXE"), "novo");
}

TEST_F(ArquivosTest, ArquivoAusenteMostraCaminhoComBarraInvertida) {
    EXPECT_FALSE(DescompactaArquivo("C:\\KORVA", "*.*", "falta.zip"));
    // Drive X has no mapping, yet the box is the same: the path shown is the Windows folder and
    // name joined by a backslash, lines split by \r.
    EXPECT_FALSE(DescompactaArquivo("X:\\KORVA", "*.*", "falta.zip"));
    ASSERT_EQ(mensagens().size(), 2);
    EXPECT_EQ(mensagens()[0].titulo, "KORVA Update");
    EXPECT_EQ(mensagens()[0].texto, "Arquivo não localizado:\rC:\\KORVA\\falta.zip");
    EXPECT_EQ(mensagens()[0].estilo, korva::MB_OK | korva::MB_ICONERROR);
    EXPECT_EQ(mensagens()[1].texto, "Arquivo não localizado:\rX:\\KORVA\\falta.zip");
}

TEST_F(ArquivosTest, ArquivoDanificadoOuPerigosoFalhaSemEstragarNada) {
    // A long entry of one repeated byte gives a valid compressed archive; its bytes are kept and
    // the file removed so it does not stay in the folder.
    gravaZip("bom.zip", {{"DADOS.INI", QByteArray(5000, 'a')}});
    const QByteArray bom = le("bom.zip");
    QFile::remove(host('C', "KORVA/bom.zip"));
    QByteArray crcErrado = bom;
    crcErrado[40] = char(crcErrado[40] ^ 0x55); // inside the compressed data
    gravaZip("ponto.zip", {{"..", "x"}});
    gravaZip("link.zip", {{"link", "/etc", TipoEntradaZip::Link}});
    // Five bad archives, matched by index with descricoes below: cut in half, not a ZIP at all, a
    // corrupted body, an entry named "..", and an entry that is a symbolic link to /etc.
    const QList<QByteArray> ruins = {bom.left(bom.size() / 2), "isto não é um zip", crcErrado,
                                     le("ponto.zip"), le("link.zip")};
    // The archiver's own description of each failure, kept in the wizard's log.
    const char *descricoes[] = {"não é um arquivo ZIP", "não é um arquivo ZIP", "danificados",
                                "\"..\"", "link simbólico"};
    QFile::remove(host('C', "KORVA/ponto.zip"));
    QFile::remove(host('C', "KORVA/link.zip"));
    // Each case starts with no recorded calls and DADOS.INI back to "bom", so a failed run that
    // wrote over it shows.
    for (qsizetype i = 0; i < ruins.size(); ++i) {
        app->limpa();
        raiz.grava("c/KORVA/DADOS.INI", "bom");
        raiz.grava("c/KORVA/ruim.zip", ruins[i]);
        const korva::teste::RegistroCapturado registro;
        EXPECT_FALSE(DescompactaArquivo("C:\\KORVA", "*.*", "ruim.zip"));
        ASSERT_EQ(registro.linhas().size(), 1) << descricoes[i];
        EXPECT_TRUE(registro.linhas()[0].startsWith("korva.instalador: Descompactação de "
                                                    "C:\\KORVA\\ruim.zip: "))
            << registro.linhas()[0].toStdString();
        EXPECT_TRUE(registro.linhas()[0].contains(QString::fromUtf8(descricoes[i])))
            << registro.linhas()[0].toStdString();
        ASSERT_EQ(mensagens().size(), 1);
        EXPECT_EQ(mensagens()[0].titulo, "KORVA Update");
        // The fixed text, then the reason the log gives, on a line of its own.
        const QString motivo = registro.linhas()[0].section("ruim.zip: ", 1);
        EXPECT_EQ(mensagens()[0].texto, "Falha na descompactação do arquivo em\rC:\\KORVA\r"
                                        "Entre em contato com o Suporte Montrel.\r" +
                                            motivo);
        EXPECT_TRUE(motivo.contains(QString::fromUtf8(descricoes[i]))) << motivo.toStdString();
        EXPECT_EQ(mensagens()[0].estilo, korva::MB_OK | korva::MB_ICONERROR);
        EXPECT_EQ(le("DADOS.INI"), "bom");
    }
    // Hidden files included: a failed extraction leaves no temporary file, only the last bad
    // archive and the untouched DADOS.INI.
    const QStringList restos = QDir(host('C', "KORVA")).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(restos, (QStringList{"DADOS.INI", "ruim.zip"}));
    EXPECT_FALSE(QFileInfo::exists(host('C', "link")));
}

TEST_F(ArquivosTest, AtalhoApontaParaOAlvoComPastaDeTrabalhoComBarra) {
    raiz.grava("c/KORVA/JOQ/PAINEL.EXE", "programa");
    {
        // Scoped, so the desktop redirection into raiz's casa folder ends before the launcher is
        // read.
        AreaTrabalhoDeTeste area(raiz.caminho());
        // The working folder comes with leading blanks and no final backslash; the launcher gets
        // it trimmed, mapped to the host and ending in a slash.
        CriaAtalhoAreaTrabalho("C:\\KORVA\\JOQ\\PAINEL.EXE", "  C:\\KORVA\\JOQ", "Painel");
    }

    const QString lancador = QString::fromUtf8(raiz.le("casa/Desktop/Painel.desktop"));
    EXPECT_TRUE(lancador.contains("Exec=\"" + host('C', "KORVA/JOQ/PAINEL.EXE") + "\""))
        << lancador.toStdString();
    EXPECT_TRUE(lancador.contains("Path=" + host('C', "KORVA/JOQ/") + "\n"))
        << lancador.toStdString();
}

// A malformed drive table is shown before any window opens; a sound one passes quietly.
TEST_F(ArquivosTest, TabelaDeUnidadesVerificadaAoIniciar) {
    EXPECT_TRUE(VerificaTabelaUnidades());
    EXPECT_TRUE(mensagens().isEmpty());
    // A table item without "=" makes the whole table invalid.
    qputenv("KORVA_UNIDADES", "C");
    EXPECT_FALSE(VerificaTabelaUnidades());
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_EQ(mensagens()[0].titulo, "KORVA");
    EXPECT_EQ(mensagens()[0].estilo, korva::MB_OK | korva::MB_ICONERROR);
    EXPECT_EQ(mensagens()[0].texto,
              QString::fromUtf8("A tabela de unidades KORVA_UNIDADES não é válida: o item \"C\" "
                                "não tem \"=\". A forma esperada é LETRA=/pasta/absoluta, itens "
                                "separados por \";\" (por exemplo C=/srv/korva/c;D=/mnt/dados)."));
}
