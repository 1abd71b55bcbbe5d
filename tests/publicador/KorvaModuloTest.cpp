// korva-modulo against the real server: keys, signing, publishing and listing, as a publisher
// runs it.

#include "tests/database/BancoTeste.h"
#include "tests/database/ConexaoTeste.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/ZipTeste.h"

#include "platform/Sha256.h"
#include "platform/assinatura/AssinaturaModulo.h"
#include "platform/dados/TSQLConnection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace korva;
using korva::teste::PastaTemporaria;

namespace {

struct Saida {
    int codigo;
    QString saida;
    QString erros;
};

class KorvaModulo : public testing::Test {
protected:
    // Runs the program with the trusted keys folder of the test.
    Saida roda(const QStringList &argumentos,
               const QProcessEnvironment &ambiente = QProcessEnvironment::systemEnvironment()) {
        QProcess programa;
        QProcessEnvironment comChaves = ambiente;
        comChaves.insert("KORVA_CHAVES_MODULOS", pasta.arquivo("confiaveis"));
        programa.setProcessEnvironment(comChaves);
        programa.start(KORVA_MODULO_PROGRAMA, argumentos);
        EXPECT_TRUE(programa.waitForFinished(120000));
        return {programa.exitCode(), QString::fromLocal8Bit(programa.readAllStandardOutput()),
                QString::fromLocal8Bit(programa.readAllStandardError())};
    }

    // A key pair made by the program, its public half trusted.
    QString geraChaveConfiavel() {
        const Saida gerada = roda({"gera-chave", pasta.arquivo("editor.pem"),
                                   pasta.arquivo("confiaveis/editor-publica.pem")});
        EXPECT_EQ(gerada.codigo, 0) << gerada.erros.toStdString();
        return gerada.saida.section(QLatin1String(": "), 1).trimmed();
    }

    QString zip(const QString &nome, std::vector<teste::EntradaZip> entradas) {
        const QString caminho = pasta.arquivo(nome);
        teste::GravaZip(caminho, entradas);
        return caminho;
    }

    QString banco() const { return BancoTeste::DoPrograma().local(); }

    QString valor(const QString &sql) {
        TSQLConnection conexao;
        AbreConexaoTeste(conexao, BancoTeste::DoPrograma());
        return ValorUnico(conexao, sql);
    }

    void SetUp() override { QDir().mkpath(pasta.arquivo("confiaveis")); }

    PastaTemporaria pasta;
};

TEST_F(KorvaModulo, GeraChaveNuncaSobrescreve) {
    const QString id = geraChaveConfiavel();
    EXPECT_TRUE(HexadecimalSha256(id)) << id.toStdString();
    struct stat estado {};
    ASSERT_EQ(::stat(QFile::encodeName(pasta.arquivo("editor.pem")).constData(), &estado), 0);
    EXPECT_EQ(estado.st_mode & 0777, 0600u);

    const QByteArray privada = pasta.le("editor.pem");
    const Saida outra = roda({"gera-chave", pasta.arquivo("editor.pem"), pasta.arquivo("p.pem")});
    EXPECT_EQ(outra.codigo, 1);
    EXPECT_TRUE(outra.erros.contains("já existe")) << outra.erros.toStdString();
    EXPECT_EQ(pasta.le("editor.pem"), privada);
    EXPECT_FALSE(QFile::exists(pasta.arquivo("p.pem")));
}

TEST_F(KorvaModulo, AssinaPublicaEListaUmaVersaoValida) {
    const QString id = geraChaveConfiavel();
    const QString arquivo =
        zip("CAIXA.ZIP", {{"CAIXA.EXE", "programa"}, {"dados/CAIXA.INI", "[x]\r\n"}});
    const QString sha = Sha256(pasta.le("CAIXA.ZIP"));

    const Saida assinada = roda({"assina", "--chave", pasta.arquivo("editor.pem"), arquivo});
    ASSERT_EQ(assinada.codigo, 0) << assinada.erros.toStdString();
    EXPECT_TRUE(assinada.saida.contains("SHA-256: " + sha));
    const AssinaturaModulo assinatura = LeAssinaturaModulo(pasta.le("CAIXA.ZIP.assinatura"));
    EXPECT_EQ(assinatura.idChave, id);
    EXPECT_EQ(assinatura.sha256, sha);

    const Saida publicada = roda({"publica", "--banco", banco(), "--modulo", "caixa.exe", "--nome",
                                  "Caixa", "--versao", "1.0.0.1", arquivo});
    ASSERT_EQ(publicada.codigo, 0) << publicada.erros.toStdString();
    EXPECT_TRUE(publicada.saida.contains("assinada pela chave " + id))
        << publicada.saida.toStdString();
    // The module is stored as the product's tables keep it, its signature in a table of its own.
    const QString idVersao = valor("SELECT V.UC_IDVERSAO FROM UC_VERSAO V JOIN UC_MODULOS M ON "
                                   "M.UC_IDMODULO = V.UC_IDMODULO WHERE M.NOMEEXECUTAVEL = "
                                   "'CAIXA.EXE' AND M.NOMEMODULO = 'Caixa' AND V.VERSAO = "
                                   "'1.0.0.1'");
    EXPECT_EQ(valor("SELECT SHA256 FROM UC_VERSAO_ASSINATURA WHERE UC_IDVERSAO = " + idVersao),
              sha);
    EXPECT_EQ(valor("SELECT ID_CHAVE FROM UC_VERSAO_ASSINATURA WHERE UC_IDVERSAO = " + idVersao),
              id);

    const Saida lista = roda({"lista", "--banco", banco()});
    ASSERT_EQ(lista.codigo, 0) << lista.erros.toStdString();
    EXPECT_TRUE(lista.saida.contains(QStringList{"CAIXA.EXE", "1.0.0.1",
                                                 QString::number(pasta.le("CAIXA.ZIP").size()), sha,
                                                 "valida", id, "Caixa"}
                                         .join('\t')))
        << lista.saida.toStdString();

    // One byte of the stored archive changed by another client: the list says so.
    QByteArray alterado = pasta.le("CAIXA.ZIP");
    alterado[alterado.size() / 2] = char(alterado[alterado.size() / 2] ^ 0x20);
    BancoTeste::DoPrograma().isql(
        QStringLiteral("CONNECT '%1';\nUPDATE UC_VERSAO SET ARQUIVO = "
                       "x'%2' WHERE UC_IDVERSAO = %3;\nCOMMIT;\n")
            .arg(banco(), QString::fromLatin1(alterado.toHex()), idVersao));
    const Saida depois = roda({"lista", "--banco", banco()});
    EXPECT_TRUE(depois.saida.contains(Sha256(alterado) + "\tinvalida\t" + id))
        << depois.saida.toStdString();
    EXPECT_TRUE(depois.erros.contains("difere do assinado")) << depois.erros.toStdString();
}

TEST_F(KorvaModulo, VersaoExistenteSoComSubstitui) {
    const QString primeiro = zip("RELOGIO.ZIP", {{"RELOGIO.EXE", "1"}});
    const QStringList publica{"publica", "--banco", banco(),    "--modulo", "RELOGIO.EXE",
                              "--nome",  "Relógio", "--versao", "2.0"};
    ASSERT_EQ(roda(publica + QStringList{primeiro}).codigo, 0);

    const QString segundo = zip("RELOGIO2.ZIP", {{"RELOGIO.EXE", "2"}});
    const Saida recusada = roda(publica + QStringList{segundo});
    EXPECT_EQ(recusada.codigo, 6);
    EXPECT_TRUE(recusada.erros.contains("já está no banco")) << recusada.erros.toStdString();
    const QString sql = "SELECT COUNT(*) FROM UC_VERSAO V JOIN UC_MODULOS M ON M.UC_IDMODULO = "
                        "V.UC_IDMODULO WHERE M.NOMEEXECUTAVEL = 'RELOGIO.EXE'";
    EXPECT_EQ(valor(sql), "1");

    const Saida trocada = roda(publica + QStringList{"--substitui", segundo});
    EXPECT_EQ(trocada.codigo, 0) << trocada.erros.toStdString();
    EXPECT_EQ(valor(sql), "1");
    const Saida lista = roda({"lista", "--banco", banco()});
    EXPECT_TRUE(lista.saida.contains("RELOGIO.EXE\t2.0\t" +
                                     QString::number(pasta.le("RELOGIO2.ZIP").size()) + '\t' +
                                     Sha256(pasta.le("RELOGIO2.ZIP")) + "\tausente"))
        << lista.saida.toStdString();
}

// Archives a workstation would not take as they stand, and a signature of another archive,
// are refused before anything reaches the database.
TEST_F(KorvaModulo, RecusaArquivoInseguroEAssinaturaDeOutroArquivo) {
    geraChaveConfiavel();
    struct Caso {
        const char *nome;
        std::vector<teste::EntradaZip> entradas;
    };
    const Caso casos[] = {
        {"SOBE.ZIP", {{"SOBE.EXE", "x"}, {"../fora.dll", "y"}}},
        {"ABSOLUTO.ZIP", {{"/etc/cron.d/x", "y"}}},
        {"UNIDADE.ZIP", {{"C:\\KORVA\\x.dll", "y"}}},
        {"LINK.ZIP", {{"LINK.EXE", "/etc/passwd", teste::TipoEntradaZip::Link}}},
    };
    for (const Caso &caso : casos) {
        const QString arquivo = zip(caso.nome, caso.entradas);
        const Saida assina = roda({"assina", "--chave", pasta.arquivo("editor.pem"), arquivo});
        EXPECT_EQ(assina.codigo, 3) << caso.nome << assina.erros.toStdString();
        EXPECT_FALSE(QFile::exists(arquivo + ".assinatura")) << caso.nome;
        const Saida publica = roda({"publica", "--banco", banco(), "--modulo", "SOBE.EXE", "--nome",
                                    "Sobe", "--versao", "1", arquivo});
        EXPECT_EQ(publica.codigo, 3) << caso.nome << publica.erros.toStdString();
    }
    const QString danificado = pasta.grava("DANIFICADO.ZIP", "PK\x03\x04 não é um zip");
    EXPECT_EQ(roda({"assina", "--chave", pasta.arquivo("editor.pem"), danificado}).codigo, 3);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM UC_MODULOS WHERE NOMEEXECUTAVEL = 'SOBE.EXE'"), "0");

    const QString bom = zip("BOM.ZIP", {{"BOM.EXE", "bom"}});
    ASSERT_EQ(roda({"assina", "--chave", pasta.arquivo("editor.pem"), bom}).codigo, 0);
    const QString outro = zip("OUTRO.ZIP", {{"BOM.EXE", "outro"}});
    const Saida trocada =
        roda({"publica", "--banco", banco(), "--modulo", "BOM.EXE", "--nome", "Bom", "--versao",
              "1", "--assinatura", bom + ".assinatura", outro});
    EXPECT_EQ(trocada.codigo, 4) << trocada.erros.toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM UC_MODULOS WHERE NOMEEXECUTAVEL = 'BOM.EXE'"), "0");
}

TEST_F(KorvaModulo, SenhaNuncaAparece) {
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("KORVA_DB_SENHA", "senha-que-nao-aparece");
    const Saida lista = roda({"lista", "--banco", banco()}, ambiente);
    EXPECT_EQ(lista.codigo, 5);
    EXPECT_FALSE((lista.saida + lista.erros).contains("senha-que-nao-aparece"));
    EXPECT_TRUE(lista.erros.contains("falha no banco de dados")) << lista.erros.toStdString();
}

TEST_F(KorvaModulo, UsoErrado) {
    for (const QStringList &argumentos :
         {QStringList{}, QStringList{"assina", "X.ZIP"}, QStringList{"lista"},
          QStringList{"publica", "--banco", "b", "X.ZIP"}, QStringList{"voa"},
          QStringList{"gera-chave", "--desconhecida", "a", "b"}})
        EXPECT_EQ(roda(argumentos).codigo, 2) << argumentos.join(' ').toStdString();
    const Saida ajuda = roda({"--help"});
    EXPECT_EQ(ajuda.codigo, 0);
    EXPECT_TRUE(ajuda.saida.contains("korva-modulo publica --banco"));
}

// A database of before signed modules (no signatures table) lists every version as unsigned.
TEST(KorvaModuloBancoAntigo, SemTabelaDeAssinaturasTudoAusente) {
    const BancoTeste antigo;
    antigo.isql("INSERT INTO UC_MODULOS VALUES (1, 'Velho', 'VELHO.EXE');\n"
                "INSERT INTO UC_VERSAO VALUES (1, 1, '1.0', x'0102');");
    QProcess programa;
    programa.start(KORVA_MODULO_PROGRAMA, {"lista", "--banco", antigo.local()});
    ASSERT_TRUE(programa.waitForFinished(120000));
    EXPECT_EQ(programa.exitCode(), 0) << programa.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromLocal8Bit(programa.readAllStandardOutput())
                    .contains("VELHO.EXE\t1.0\t2\t" + Sha256(QByteArray("\x01\x02")) +
                              "\tausente\t-\tVelho"));
}

} // namespace
