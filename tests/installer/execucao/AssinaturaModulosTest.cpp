// Signed modules end to end: versions published with korva-modulo, installed by the real
// program without windows against the real server, under each signature policy.

#include "tests/database/BancoTeste.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/ZipTeste.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using korva::teste::PastaTemporaria;

namespace {

// Result of one child run: `codigo` is -1 whenever the process did not end normally (crashed or
// killed), `erros` is stderr decoded as local 8-bit text, and `saida` keeps stdout as raw bytes so
// it can be parsed as JSON.
struct Saida {
    int codigo = -1;
    QString erros;
    QByteArray saida;
};

// Each test gets a fresh fixture and so a fresh `raiz` temporary folder; every program it runs
// gets an environment that points drives, home, state and trusted keys at folders under that root.
class AssinaturaModulosTest : public testing::Test {
protected:
    // The folders must exist before the copy into `programa/` and before `GeraChave` writes the
    // trusted public key into `confiaveis/`.
    void SetUp() override {
        for (const char *pasta : {"d", "home", "confiaveis", "programa", "modulos"})
            QDir().mkpath(raiz.arquivo(pasta));
        // The installer copies the database driver beside itself: a copy of its own.
        programa = raiz.arquivo("programa/KORVA_INSTALL");
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORVA_INSTALL_PROGRAMA), programa));
        // The id answered here is what every valid or invalid signature in the results is compared
        // against.
        idChave = GeraChave("editor", raiz.arquivo("confiaveis/editor.pem"));
    }

    // Both the installer and korva-modulo run with this environment: drive D maps to `raiz/d`,
    // HOME and the XDG folders keep per-user state inside the root, and only keys placed in
    // `confiaveis` are trusted. DISPLAY is removed so no window can open.
    QProcessEnvironment Ambiente() const {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("KORVA_UNIDADES", "D=" + raiz.arquivo("d"));
        ambiente.insert("HOME", raiz.arquivo("home"));
        ambiente.insert("XDG_CONFIG_HOME", raiz.arquivo("home/.config"));
        ambiente.insert("XDG_STATE_HOME", raiz.arquivo("home/.state"));
        ambiente.insert("KORVA_CHAVES_MODULOS", raiz.arquivo("confiaveis"));
        ambiente.remove("DISPLAY");
        return ambiente;
    }

    // Waits up to 180000 ms (three minutes); a timeout is only an EXPECT failure, so the test goes
    // on with whatever output was read.
    Saida Roda(const QString &executavel, const QStringList &argumentos) const {
        QProcess processo;
        processo.setProcessEnvironment(Ambiente());
        processo.start(executavel, argumentos);
        EXPECT_TRUE(processo.waitForFinished(180000));
        return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
                QString::fromLocal8Bit(processo.readAllStandardError()),
                processo.readAllStandardOutput()};
    }

    // A key pair of korva-modulo; the public half goes where it is asked. Answers its id.
    QString GeraChave(const QString &nome, const QString &publica) const {
        // `gera-chave` takes the private key path, `raiz/<nome>.pem`, then the public one;
        // `Publica` later signs with that same private path through `--chave`.
        const Saida gerada =
            Roda(KORVA_MODULO_PROGRAMA, {"gera-chave", raiz.arquivo(nome + ".pem"), publica});
        EXPECT_EQ(gerada.codigo, 0) << gerada.erros.toStdString();
        // Takes everything after the first ": " of stdout, trimmed: "a: b: c\n" gives "b: c".
        return QString::fromLocal8Bit(gerada.saida).section(": ", 1).trimmed();
    }

    // A module version published with korva-modulo, signed by the key named (none: unsigned).
    // Answers the archive's bytes.
    QByteArray Publica(const QString &banco, const QString &programa, const QString &versao,
                       const QString &chave = "editor") const {
        // Named `<programa>-<versao>.ZIP`, for example `modulos/ATUALIZA.EXE-2.0.ZIP`, so two
        // versions of one program never share an archive.
        const QString zip = raiz.arquivo("modulos/" + programa + "-" + versao + ".ZIP");
        // Two entries: the program itself and `LEIA.TXT`, which is why `ArquivosDoModulo` also
        // looks for `LEIA.TXT`.
        korva::teste::GravaZip(zip, {{programa.toUtf8().constData(), "programa " + versao.toUtf8()},
                                     {"LEIA.TXT", "versão " + versao.toUtf8()}});
        // An empty key name skips signing, which publishes an unsigned version.
        if (!chave.isEmpty()) {
            const Saida assinada = Roda(KORVA_MODULO_PROGRAMA,
                                        {"assina", "--chave", raiz.arquivo(chave + ".pem"), zip});
            EXPECT_EQ(assinada.codigo, 0) << assinada.erros.toStdString();
        }
        // The database is addressed as `localhost:<path>`; the module and its name are both the
        // program name.
        const Saida publicada =
            Roda(KORVA_MODULO_PROGRAMA, {"publica", "--banco", "localhost:" + banco, "--modulo",
                                         programa, "--nome", programa, "--versao", versao, zip});
        EXPECT_EQ(publicada.codigo, 0) << publicada.erros.toStdString();
        // The bytes read back after signing and publishing are what `Adultera` rewrites into the
        // database.
        QFile arquivo(zip);
        EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly));
        return arquivo.readAll();
    }

    // One byte of the stored archive changed, as another client of the database would.
    static void Adultera(const BancoTeste &banco, const QString &programa, const QString &versao,
                         QByteArray arquivo) {
        // Flips the lowest bit of the middle byte (size 300 changes index 150). `arquivo` is taken
        // by value, so the caller's array keeps its bytes.
        arquivo[arquivo.size() / 2] = char(arquivo[arquivo.size() / 2] ^ 0x01);
        // Only the archive column is rewritten, as a hex literal, for the version matched by
        // number and executable name, so the stored digest no longer matches what was signed.
        banco.isql(QStringLiteral("UPDATE UC_VERSAO SET ARQUIVO = x'%1' WHERE VERSAO = '%2' AND "
                                  "UC_IDMODULO = (SELECT UC_IDMODULO FROM UC_MODULOS WHERE "
                                  "NOMEEXECUTAVEL = '%3');")
                       .arg(QString::fromLatin1(arquivo.toHex()), versao, programa));
    }

    // Uses `this->programa`, the installer copy, because the parameter `programa` is the module.
    // `--resumo-json -` sends the summary to stdout, where `ModuloDoResultado` reads it, and
    // `mais` is appended after the fixed options.
    Saida Instala(const QString &banco, const QString &programa, const QString &politica,
                  const QStringList &mais = {}) const {
        return Roda(this->programa,
                    QStringList{"--silencioso", "--sistema", "Falcira", "--unidade", "D",
                                "--servidor", "localhost", "--banco", banco, "--modulo", programa,
                                "--assinatura", politica, "--resumo-json", "-"} +
                        mais);
    }

    // Drive D is `raiz/d`, so the system folder is `raiz/d/KORVA/FALCIRA`; an empty name answers
    // the folder itself.
    QString Sistema(const QString &nome = {}) const {
        return raiz.arquivo("d/KORVA/FALCIRA") + (nome.isEmpty() ? "" : "/" + nome);
    }
    // Answers an empty object when the record is missing or lists no such module; tests rely on
    // `isEmpty()` to prove nothing was recorded. The first match wins.
    QJsonObject ModuloDoRegistro(const QString &programa) const {
        QFile arquivo(Sistema("KORVA_INSTALACAO.json"));
        if (!arquivo.open(QIODevice::ReadOnly))
            return {};
        for (const QJsonValue &m : QJsonDocument::fromJson(arquivo.readAll())["modulos"].toArray())
            if (m["programa"].toString() == programa)
                return m.toObject();
        return {};
    }
    static QJsonObject ModuloDoResultado(const Saida &saida, const QString &programa) {
        for (const QJsonValue &m : QJsonDocument::fromJson(saida.saida)["modulos"].toArray())
            if (m["programa"].toString() == programa)
                return m.toObject();
        return {};
    }
    // Every file of the system folder and of the desktop that names the module, hidden
    // leftovers of an extraction included.
    QStringList ArquivosDoModulo(const QString &programa) const {
        QStringList achados;
        // Scans the desktop under home as well, so a launcher left there would also be found.
        for (const QString &pasta : {Sistema(), raiz.arquivo("home")}) {
            QDirIterator i(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (i.hasNext()) {
                const QString caminho = i.next();
                const QString nome = i.fileName();
                // Matches on the part of the program name before its first dot: `ADULTERADO.EXE`
                // catches any name starting with `ADULTERADO`. The `.korva-` prefix catches hidden
                // extraction leftovers.
                if (nome.startsWith(programa.section('.', 0, 0)) || nome == "LEIA.TXT" ||
                    nome.startsWith(".korva-"))
                    achados << caminho;
            }
        }
        return achados;
    }
    // Answers an empty string when no log exists.
    QString Log() const {
        QFile log(Sistema("LOG/KORVA_INSTALL.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // `programa` is the path of the installer copy, shadowed in methods whose parameter has the
    // same name.
    PastaTemporaria raiz;
    QString programa;
    QString idChave;
};

TEST_F(AssinaturaModulosTest, ExigeInstalaVersaoAssinadaERegistraAChave) {
    const BancoTeste &banco = BancoTeste::DoPrograma();
    Publica(banco.arquivo(), "VALIDO.EXE", "1.0");
    const Saida instalacao = Instala(banco.arquivo(), "VALIDO.EXE", "exige");
    ASSERT_EQ(instalacao.codigo, 0) << instalacao.erros.toStdString();
    EXPECT_TRUE(QFile::exists(Sistema("VALIDO.EXE")));
    // `EXPECT_EQ` on whole objects, so the signature entry must hold exactly these two keys.
    const QJsonObject esperado{{"estado", "valida"}, {"id_chave", idChave}};
    EXPECT_EQ(ModuloDoRegistro("VALIDO.EXE")["assinatura"].toObject(), esperado);
    EXPECT_EQ(ModuloDoResultado(instalacao, "VALIDO.EXE")["assinatura"].toObject(), esperado);
    // The summary also echoes the policy chosen under `escolhas`.
    EXPECT_EQ(QJsonDocument::fromJson(instalacao.saida)["escolhas"]["assinatura"].toString(),
              "exige");
}

// One byte of the stored archive changed after it was signed: exige writes nothing of the
// module (no file, no hidden leftover, no launcher), avisa installs it with its warning logged,
// shown, in the result and in the record, ignora installs it and records what it was.
TEST_F(AssinaturaModulosTest, ArquivoAdulteradoConformeAPolitica) {
    const BancoTeste &banco = BancoTeste::DoPrograma();
    // `Publica` runs first, so the signature covers the original bytes and only the stored copy is
    // changed.
    Adultera(banco, "ADULTERADO.EXE", "1.0", Publica(banco.arquivo(), "ADULTERADO.EXE", "1.0"));

    const Saida recusada = Instala(banco.arquivo(), "ADULTERADO.EXE", "exige");
    // Exit code 6 is the refusal every test here expects under `exige`.
    EXPECT_EQ(recusada.codigo, 6);
    EXPECT_TRUE(recusada.erros.contains("O módulo ADULTERADO.EXE versão 1.0 foi recusado: o "
                                        "SHA-256 do arquivo"))
        << recusada.erros.toStdString();
    EXPECT_TRUE(recusada.erros.contains("difere do assinado"));
    EXPECT_EQ(ArquivosDoModulo("ADULTERADO.EXE"), QStringList());
    EXPECT_TRUE(ModuloDoRegistro("ADULTERADO.EXE").isEmpty());

    // Because `exige` wrote nothing, `avisa` runs as a first installation of the module.
    const Saida avisada = Instala(banco.arquivo(), "ADULTERADO.EXE", "avisa");
    ASSERT_EQ(avisada.codigo, 0) << avisada.erros.toStdString();
    const QString aviso = "O módulo ADULTERADO.EXE versão 1.0 não tem assinatura válida "
                          "(invalida)";
    EXPECT_TRUE(avisada.erros.contains(aviso)) << avisada.erros.toStdString();
    EXPECT_TRUE(Log().contains(aviso));
    EXPECT_TRUE(QFile::exists(Sistema("ADULTERADO.EXE")));
    // An invalid signature still records the id of the key that signed.
    const QJsonObject invalida{{"estado", "invalida"}, {"id_chave", idChave}};
    EXPECT_EQ(ModuloDoResultado(avisada, "ADULTERADO.EXE")["assinatura"].toObject(), invalida);
    EXPECT_EQ(ModuloDoRegistro("ADULTERADO.EXE")["assinatura"].toObject(), invalida);

    // Clears the log `avisa` wrote before the `ignora` run.
    QFile::remove(Sistema("LOG/KORVA_INSTALL.log"));
    const Saida ignorada = Instala(banco.arquivo(), "ADULTERADO.EXE", "ignora");
    ASSERT_EQ(ignorada.codigo, 0) << ignorada.erros.toStdString();
    EXPECT_FALSE(ignorada.erros.contains("assinatura válida"));
    // `ignora` stays silent but still records the signature state it found.
    EXPECT_EQ(ModuloDoRegistro("ADULTERADO.EXE")["assinatura"].toObject(), invalida);
}

// What exige refuses before the download: a key the workstation does not trust, no signature,
// and a database of before signed modules (no signatures table), which avisa still installs.
TEST_F(AssinaturaModulosTest, ExigeRecusaChaveEstranhaEVersaoSemAssinatura) {
    const BancoTeste &banco = BancoTeste::DoPrograma();
    // The untrusted key's public half goes outside `confiaveis`, so the workstation never trusts
    // it.
    GeraChave("estranho", raiz.arquivo("estranho-publica.pem"));
    Publica(banco.arquivo(), "ESTRANHO.EXE", "1.0", "estranho");
    // An empty key name publishes the version unsigned.
    Publica(banco.arquivo(), "SEMASSINATURA.EXE", "1.0", {});
    // A separate database filled by hand through isql with one module and one version, both id 1.
    const BancoTeste antigo;
    antigo.isql("INSERT INTO UC_MODULOS VALUES (1, 'Antigo', 'ANTIGO.EXE');\n");
    korva::teste::GravaZip(raiz.arquivo("antigo.zip"), {{"ANTIGO.EXE", "antigo"}});
    QFile zip(raiz.arquivo("antigo.zip"));
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    antigo.isql(QStringLiteral("INSERT INTO UC_VERSAO VALUES (1, 1, '1.0', x'%1');")
                    .arg(QString::fromLatin1(zip.readAll().toHex())));

    const struct {
        QString banco, programa, motivo;
    } casos[] = {
        {banco.arquivo(), "ESTRANHO.EXE", "não está entre as chaves confiáveis"},
        {banco.arquivo(), "SEMASSINATURA.EXE", "a versão não tem assinatura"},
        {antigo.arquivo(), "ANTIGO.EXE", "a versão não tem assinatura"},
    };
    // Every case must be refused with code 6 and the reason given, leaving no file of the module.
    for (const auto &caso : casos) {
        const Saida recusada = Instala(caso.banco, caso.programa, "exige");
        EXPECT_EQ(recusada.codigo, 6) << caso.programa.toStdString();
        EXPECT_TRUE(recusada.erros.contains(
            QString("O módulo %1 versão 1.0 foi recusado: ").arg(caso.programa)))
            << recusada.erros.toStdString();
        EXPECT_TRUE(recusada.erros.contains(caso.motivo)) << caso.motivo.toStdString();
        EXPECT_EQ(ArquivosDoModulo(caso.programa), QStringList());
    }
    const Saida avisada = Instala(antigo.arquivo(), "ANTIGO.EXE", "avisa");
    ASSERT_EQ(avisada.codigo, 0) << avisada.erros.toStdString();
    // An absent signature is recorded without any key id.
    EXPECT_EQ(ModuloDoRegistro("ANTIGO.EXE")["assinatura"].toObject(),
              (QJsonObject{{"estado", "ausente"}}));
}

// An update to a newer version whose stored archive was changed: exige keeps the installed
// version, its files and its record, and ends with 6.
TEST_F(AssinaturaModulosTest, AtualizacaoParaVersaoAdulteradaMantemAInstalada) {
    const BancoTeste &banco = BancoTeste::DoPrograma();
    Publica(banco.arquivo(), "ATUALIZA.EXE", "1.0");
    ASSERT_EQ(Instala(banco.arquivo(), "ATUALIZA.EXE", "exige").codigo, 0);
    QFile instalado(Sistema("ATUALIZA.EXE"));
    ASSERT_TRUE(instalado.open(QIODevice::ReadOnly));
    // Keeps the installed 1.0 bytes to prove the refused update changed nothing.
    const QByteArray conteudo = instalado.readAll();
    Adultera(banco, "ATUALIZA.EXE", "2.0", Publica(banco.arquivo(), "ATUALIZA.EXE", "2.0"));

    // Only the system and drive are given; no server, database or module is passed.
    const Saida atualizacao = Roda(programa, {"--atualiza", "--sistema", "Falcira", "--unidade",
                                              "D", "--assinatura", "exige"});
    EXPECT_EQ(atualizacao.codigo, 6) << atualizacao.erros.toStdString();
    EXPECT_TRUE(atualizacao.erros.contains("O módulo ATUALIZA.EXE versão 2.0 foi recusado"))
        << atualizacao.erros.toStdString();
    QFile depois(Sistema("ATUALIZA.EXE"));
    ASSERT_TRUE(depois.open(QIODevice::ReadOnly));
    EXPECT_EQ(depois.readAll(), conteudo);
    // The record must still name version 1.0, not the refused 2.0.
    EXPECT_EQ(ModuloDoRegistro("ATUALIZA.EXE")["versao"].toString(), "1.0");
}

// The preflight checks the signatures of the modules it would install, writing nothing.
TEST_F(AssinaturaModulosTest, VerificaConfereAssinaturas) {
    const BancoTeste &banco = BancoTeste::DoPrograma();
    Adultera(banco, "VERIFICADO.EXE", "1.0", Publica(banco.arquivo(), "VERIFICADO.EXE", "1.0"));
    const Saida verificada =
        Roda(programa,
             {"--verifica", "--sistema", "Falcira", "--unidade", "D", "--servidor", "localhost",
              "--banco", banco.arquivo(), "--modulo", "VERIFICADO.EXE", "--assinatura", "exige"});
    EXPECT_EQ(verificada.codigo, 6) << verificada.erros.toStdString();
    EXPECT_TRUE(verificada.erros.contains("difere do assinado")) << verificada.erros.toStdString();
    // Not even the system folder may be created by the preflight.
    EXPECT_FALSE(QFileInfo::exists(Sistema()));
}

} // namespace
