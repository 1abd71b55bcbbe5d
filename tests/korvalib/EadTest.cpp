#include "tests/korvalib/AmbienteTemporario.h"
#include "tests/korvalib/ArquivoCrescente.h"
#include "tests/korvalib/AssinaturaVerificada.h"
#include "tests/korvalib/TesteKorvaLib.h"
#include "tests/korvalib/TextoMM.h"
#include "tests/korvalib/UsuarioComum.h"

#include "platform/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace korva::teste {
namespace {

using Ead = TesteKorvaLib;

const QString kSucesso = QStringLiteral("Arquivo assinado com sucesso!\r");
const QString kErro = QStringLiteral("Erro na geração do arquivo!");

// Checks a signed file: `conteudo` byte for byte, then "EAD", 256 upper-case hexadecimal
// digits and CR LF; the public key gives back the digest block of `conteudo`.
void ConfereAssinado(const QByteArray &arquivo, const QByteArray &conteudo) {
    ASSERT_EQ(arquivo.size(), conteudo.size() + 261) << arquivo.left(300).toHex().constData();
    EXPECT_EQ(arquivo.left(conteudo.size()).toHex(), conteudo.toHex());
    const QByteArray linha = arquivo.mid(conteudo.size());
    ASSERT_TRUE(
        QRegularExpression("^EAD[0-9A-F]{256}\r\n$").match(QString::fromLatin1(linha)).hasMatch())
        << linha.constData();
    EXPECT_EQ(RecuperaBloco(linha.mid(3, 256), CaminhoChavePublica()).toHex(),
              BlocoEsperado(conteudo).toHex());
}

struct CasoLinhas {
    const char *nome;
    QByteArray entrada;
    QByteArray assinado; // the file before its EAD line
};

void PrintTo(const CasoLinhas &caso, std::ostream *saida) {
    *saida << caso.nome;
}

class EadCopia : public Ead, public ::testing::WithParamInterface<CasoLinhas> {};

TEST_P(EadCopia, CopiaAsLinhasComCrLfEAssinaOQueFicaAntesDaLinhaEad) {
    const TextoMM origem(ParaCp1252(pasta.grava("origem.txt", GetParam().entrada)));
    const TextoMM destino(ParaCp1252(pasta.arquivo("destino.txt")));

    k.GeraEAD(origem.get(), destino.get(), 0);

    ConfereAssinado(pasta.le("destino.txt"), GetParam().assinado);
    EXPECT_EQ(pasta.le("origem.txt"), GetParam().entrada);
    EXPECT_TRUE(caixas.lidas().isEmpty());
}

// Lines whose CR LF falls across every power of two from 64 KiB to 4 MiB (the CR the last
// byte before it): wherever the library splits its reads, some line end straddles a split.
QByteArray CrLfNasPotenciasDeDois() {
    QByteArray texto;
    for (qsizetype limite = 64 * 1024; limite <= 4 * 1024 * 1024; limite *= 2)
        texto += QByteArray(limite - 1 - texto.size(), 'x') + "\r\n";
    return texto + "fim\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Korva, EadCopia,
    ::testing::Values(
        CasoLinhas{"linhas_A_B", "A\r\nB\r\n", "A\r\nB\r\n"},
        CasoLinhas{"so_lf_e_ultima_sem_fim", "A\nB", "A\r\nB\r\n"},
        CasoLinhas{"cr_sozinho_junta_linhas", "A\rB\r\nC\r", "AB\r\nC\r\n"},
        CasoLinhas{"byte_26_termina_o_texto",
                   "A\r\nB\x1A"
                   "C\r\nD\r\n",
                   "A\r\nB\r\n"},
        CasoLinhas{"vazio", "", ""}, CasoLinhas{"so_cr", "\r", "\r\n"},
        CasoLinhas{"linhas_vazias", "\n\r\n", "\r\n\r\n"},
        CasoLinhas{"byte_nulo_fica", QByteArray("A\0B\n", 4), QByteArray("A\0B\r\n", 5)},
        CasoLinhas{"cr_lf_entre_leituras", CrLfNasPotenciasDeDois(), CrLfNasPotenciasDeDois()},
        CasoLinhas{"muitas_linhas", MuitasLinhas("\n"), MuitasLinhas("\r\n")}),
    [](const auto &info) { return std::string(info.param.nome); });

class EadNoLugar : public Ead, public ::testing::WithParamInterface<CasoLinhas> {};

TEST_P(EadNoLugar, ReescreveAsLinhasComCrLfEAssinaOArquivoComoFica) {
    pasta.grava("destino.txt", GetParam().entrada);
    const TextoMM destino(ParaCp1252(pasta.arquivo("destino.txt")));

    k.GeraEAD(nullptr, destino.get(), 0);

    ConfereAssinado(pasta.le("destino.txt"), GetParam().assinado);
    EXPECT_TRUE(caixas.lidas().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Korva, EadNoLugar,
    ::testing::Values(CasoLinhas{"linhas_A_B", "A\r\nB\r\n", "A\r\nB\r\n"},
                      CasoLinhas{"so_lf", "A\nB\n", "A\r\nB\r\n"},
                      CasoLinhas{"cr_sozinho_termina_linha", "A\rB", "A\r\nB\r\n"},
                      CasoLinhas{"cr_cr_lf", "A\r\r\nB", "A\r\n\r\nB\r\n"},
                      CasoLinhas{"lf_cr", "A\n\rB", "A\r\n\r\nB\r\n"},
                      CasoLinhas{"byte_26_e_conteudo",
                                 "A\x1A"
                                 "B\r\n",
                                 "A\x1A"
                                 "B\r\n"},
                      CasoLinhas{"vazio", "", ""},
                      CasoLinhas{"cr_lf_entre_leituras", CrLfNasPotenciasDeDois(),
                                 CrLfNasPotenciasDeDois()},
                      CasoLinhas{"muitas_linhas", MuitasLinhas("\r"), MuitasLinhas("\r\n")}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(Ead, NoLugarDuasVezesAssinaAPrimeiraLinhaEadComoConteudo) {
    pasta.grava("destino.txt", "A\nB\n");
    const TextoMM destino(ParaCp1252(pasta.arquivo("destino.txt")));

    k.GeraEAD(nullptr, destino.get(), 0);
    const QByteArray umaVez = pasta.le("destino.txt");
    k.GeraEAD(nullptr, destino.get(), 0);

    ConfereAssinado(pasta.le("destino.txt"), umaVez);
}

TEST_F(Ead, MensagemDeSucessoComCrENomeDoDestino) {
    const TextoMM origem(ParaCp1252(pasta.grava("origem.txt", "A\r\n")));
    const QString nomeDestino = pasta.arquivo(QStringLiteral("destino ção.txt"));
    const TextoMM destino(ParaCp1252(nomeDestino));

    k.GeraEAD(origem.get(), destino.get(), 1);

    ASSERT_EQ(caixas.lidas().size(), 1);
    EXPECT_EQ(caixas.lidas()[0].titulo, "KORVA");
    EXPECT_EQ(caixas.lidas()[0].texto, kSucesso + nomeDestino);
    EXPECT_EQ(caixas.lidas()[0].icone, QMessageBox::Information);
    ConfereAssinado(pasta.le(QStringLiteral("destino ção.txt")), "A\r\n");
}

TEST_F(Ead, FalhaMostraErroSemLevantarEDeixaODestinoComoEstava) {
    pasta.grava("destino.txt", "antes\n");
    const TextoMM destino(ParaCp1252(pasta.arquivo("destino.txt")));
    const TextoMM origemAusente(ParaCp1252(pasta.arquivo("falta.txt")));
    const TextoMM destinoAusente(ParaCp1252(pasta.arquivo("outra/pasta.txt")));

    k.GeraEAD(origemAusente.get(), destino.get(), 1);
    k.GeraEAD(nullptr, destinoAusente.get(), 1);
    k.GeraEAD(nullptr, nullptr, 1);

    ASSERT_EQ(caixas.lidas().size(), 3);
    for (const CaixasMensagem::Caixa &caixa : caixas.lidas()) {
        EXPECT_EQ(caixa.titulo, "KORVA");
        EXPECT_EQ(caixa.texto, kErro);
        EXPECT_EQ(caixa.icone, QMessageBox::Critical);
    }
    EXPECT_EQ(pasta.le("destino.txt"), "antes\n");
    EXPECT_EQ(QDir(pasta.caminho()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"destino.txt"});
}

TEST_F(Ead, ChaveIlegivelMostraAsDuasMensagensEDeixaODestinoComoEstava) {
    const AmbienteTemporario senha("KORVA_EAD_SENHA", "Errada@123456789");
    pasta.grava("destino.txt", "antes\n");
    const TextoMM origem(ParaCp1252(pasta.grava("origem.txt", "A\r\n")));
    const TextoMM destino(ParaCp1252(pasta.arquivo("destino.txt")));

    k.GeraEAD(origem.get(), destino.get(), 1);
    k.GeraEAD(nullptr, destino.get(), 1);

    ASSERT_EQ(caixas.lidas().size(), 4);
    for (int i = 0; i < 4; i += 2) {
        EXPECT_EQ(caixas.lidas()[i].texto, QStringLiteral("Não foi possível ler a chave privada."));
        EXPECT_EQ(caixas.lidas()[i + 1].texto, kErro);
    }
    EXPECT_EQ(pasta.le("destino.txt"), "antes\n");
}

// Another program appends to the source while it is copied: the copy ends where the source
// ended when the call began.
TEST_F(Ead, OrigemQueCresceDuranteACopiaTerminaOndeTerminavaNoInicio) {
    const QByteArray inicio = MuitasLinhas("\r\n").repeated(4); // about 12 MB
    const QString caminho = pasta.grava("origem.txt", inicio);
    const TextoMM origem(ParaCp1252(caminho));
    const TextoMM destino(ParaCp1252(pasta.arquivo("destino.txt")));
    ArquivoCrescente outro(caminho, QByteArray("acrescimo\r\n").repeated(65536), 32 * 1024 * 1024);

    k.GeraEAD(origem.get(), destino.get(), 0);
    outro.para();

    ConfereAssinado(pasta.le("destino.txt"), inicio);
    EXPECT_TRUE(caixas.lidas().isEmpty());
}

// "b.txt\0x" would name b.txt, and its temporary file the existing ".b.txt".
TEST_F(Ead, DestinoComNulEErroSemTocarEmNada) {
    pasta.grava(".b.txt", "ocupado");
    pasta.grava("b.txt", "antes\n");
    const TextoMM origem(ParaCp1252(pasta.grava("origem.txt", "A\r\n")));
    const TextoMM destino(ParaCp1252(pasta.arquivo("b.txt")) + QByteArray("\0x", 2));

    k.GeraEAD(origem.get(), destino.get(), 0);
    k.GeraEAD(nullptr, destino.get(), 0);
    k.GeraEAD(destino.get(), origem.get(), 0);

    ASSERT_EQ(caixas.lidas().size(), 3);
    for (const CaixasMensagem::Caixa &caixa : caixas.lidas())
        EXPECT_EQ(caixa.texto, kErro);
    EXPECT_EQ(pasta.le("b.txt"), "antes\n");
    EXPECT_EQ(pasta.le("origem.txt"), "A\r\n");
    EXPECT_EQ(QDir(pasta.caminho()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".b.txt", "b.txt", "origem.txt"}));
}

// A copy never replaces what is not a plain file: a pipe stays a pipe.
TEST_F(Ead, DestinoQueNaoEArquivoComumFicaComoEstava) {
    const TextoMM origem(ParaCp1252(pasta.grava("origem.txt", "A\r\n")));
    const QString fila = pasta.arquivo("fila");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fila).constData(), 0644), 0);
    const TextoMM destino(ParaCp1252(fila));

    k.GeraEAD(origem.get(), destino.get(), 0);

    ASSERT_EQ(caixas.lidas().size(), 1);
    EXPECT_EQ(caixas.lidas()[0].texto, kErro);
    struct stat estado {};
    ASSERT_EQ(::stat(QFile::encodeName(fila).constData(), &estado), 0);
    EXPECT_TRUE(S_ISFIFO(estado.st_mode));
    EXPECT_EQ(QDir(pasta.caminho())
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              (QStringList{"fila", "origem.txt"}));
}

// --- Signing in place keeps the file itself ------------------------------------------------

struct stat Estado(const QString &caminho) {
    struct stat estado {};
    ::stat(QFile::encodeName(caminho).constData(), &estado);
    return estado;
}

void DaAoUsuarioComum(const QString &caminho) {
    ASSERT_EQ(
        ::chown(QFile::encodeName(caminho).constData(), UsuarioComum::uid(), UsuarioComum::gid()),
        0);
}

class EadIdentidade : public Ead {
protected:
    // The test folder can be reached by the ordinary user.
    EadIdentidade() { ::chmod(QFile::encodeName(pasta.caminho()).constData(), 0755); }
};

TEST_F(EadIdentidade, OutroNomeDoArquivoVeAAssinatura) {
    const QString a = pasta.grava("a.txt", "A\nB\n");
    ASSERT_EQ(::link(QFile::encodeName(a).constData(),
                     QFile::encodeName(pasta.arquivo("b.txt")).constData()),
              0);
    const ino_t inode = Estado(a).st_ino;
    const TextoMM destino(ParaCp1252(a));

    k.GeraEAD(nullptr, destino.get(), 0);

    ConfereAssinado(pasta.le("b.txt"), "A\r\nB\r\n");
    EXPECT_EQ(pasta.le("a.txt"), pasta.le("b.txt"));
    EXPECT_EQ(Estado(a).st_ino, inode);
    EXPECT_EQ(QDir(pasta.caminho()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"a.txt", "b.txt"}));
}

TEST_F(EadIdentidade, ArquivoDeOutroUsuarioMantemDonoGrupoEModo) {
    if (!UsuarioComum::podeTrocarDono())
        GTEST_SKIP() << "giving a file to another user needs root";
    const QString a = pasta.grava("a.txt", "A\n");
    DaAoUsuarioComum(a);
    ASSERT_EQ(::chmod(QFile::encodeName(a).constData(), 0640), 0);
    const TextoMM destino(ParaCp1252(a));

    k.GeraEAD(nullptr, destino.get(), 0);

    ConfereAssinado(pasta.le("a.txt"), "A\r\n");
    const struct stat depois = Estado(a);
    EXPECT_EQ(depois.st_uid, UsuarioComum::uid());
    EXPECT_EQ(depois.st_gid, UsuarioComum::gid());
    EXPECT_EQ(depois.st_mode & 07777, 0640u);
}

// The folder takes no new file, but the file itself may be written.
TEST_F(EadIdentidade, ArquivoGravavelEmPastaSomenteLeitura) {
    const QString a = pasta.grava("fixa/a.txt", "A\nB");
    DaAoUsuarioComum(a);
    const QByteArray fixa = QFile::encodeName(pasta.arquivo("fixa"));
    ASSERT_EQ(::chmod(fixa.constData(), 0555), 0);
    const TextoMM destino(ParaCp1252(a));

    {
        const UsuarioComum usuario;
        k.GeraEAD(nullptr, destino.get(), 0);
    }
    ::chmod(fixa.constData(), 0755);

    EXPECT_TRUE(caixas.lidas().isEmpty());
    ConfereAssinado(pasta.le("fixa/a.txt"), "A\r\nB\r\n");
    EXPECT_EQ(QDir(pasta.arquivo("fixa")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"a.txt"});
}

// A hard-linked file that the user may not write: a rename would part the two names, and a
// rewrite is refused, so the call fails and leaves both names as they were.
TEST_F(EadIdentidade, SemComoManterOArquivoFalhaEODeixaComoEstava) {
    const QString a = pasta.grava("livre/a.txt", "A\n");
    const QString b = pasta.arquivo("livre/b.txt");
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()), 0);
    DaAoUsuarioComum(a);
    DaAoUsuarioComum(pasta.arquivo("livre"));
    ASSERT_EQ(::chmod(QFile::encodeName(a).constData(), 0444), 0);
    const TextoMM destino(ParaCp1252(a));

    {
        const UsuarioComum usuario;
        k.GeraEAD(nullptr, destino.get(), 0);
    }

    ASSERT_EQ(caixas.lidas().size(), 1);
    EXPECT_EQ(caixas.lidas()[0].texto, kErro);
    EXPECT_EQ(pasta.le("livre/a.txt"), "A\n");
    EXPECT_EQ(pasta.le("livre/b.txt"), "A\n");
    EXPECT_EQ(QDir(pasta.arquivo("livre")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"a.txt", "b.txt"}));
}

} // namespace
} // namespace korva::teste
