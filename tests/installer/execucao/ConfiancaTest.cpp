// What the workstation's users can write, planted by the owner of drive D (an unprivileged
// user), then the real program run by root in every mode: nothing outside the system folder
// and the recorded desktops is touched, and no run hangs.

#include "tests/installer/execucao/InstalacaoSemJanelaTeste.h"
#include "tests/support/SemPrivilegios.h"
#include "tests/support/ZipTeste.h"

#include <QDirIterator>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace korva::teste::semjanela;

namespace {

constexpr uid_t kDonoDaUnidade = 65534; // the user SemPrivilegios becomes
constexpr int kPrazoMs = 60000;         // a run that takes longer hangs

// Path -> SHA-256 of the bytes and the owner of each file named and of every file under each
// folder named.
QMap<QString, QString> Donos(const QStringList &caminhos) {
    QMap<QString, QString> itens;
    for (const QString &raizCanarios : caminhos) {
        QStringList arquivos;
        if (QFileInfo(raizCanarios).isFile())
            arquivos << raizCanarios;
        QDirIterator i(raizCanarios, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
        while (i.hasNext())
            arquivos << i.next();
        for (const QString &caminho : std::as_const(arquivos)) {
            struct stat dados {};
            ::lstat(QFile::encodeName(caminho).constData(), &dados);
            QFile f(caminho);
            itens.insert(caminho,
                         (f.open(QIODevice::ReadOnly)
                              ? QString::fromLatin1(QCryptographicHash::hash(
                                                        f.readAll(), QCryptographicHash::Sha256)
                                                        .toHex())
                              : QString("ilegível")) +
                             ' ' + QString::number(dados.st_uid));
        }
    }
    return itens;
}

QString Sha256(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

class ConfiancaTest : public InstalacaoSemJanelaTest {
protected:
    void SetUp() override {
        InstalacaoSemJanelaTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "the attacks are planted by another user than the one that runs";
        // Every user reaches the drives, as on a workstation.
        QFile::setPermissions(raiz.caminho(), QFileDevice::Permissions(0x7755));
        ASSERT_EQ(Executa(Instalacao()).codigo, 0);
        guardada = raiz.arquivo("guardada");
        ASSERT_TRUE(QDir().mkpath(guardada));
        ASSERT_EQ(QProcess::execute(
                      "cp", {"-a", host('D', "KORVA"), raiz.arquivo("home/Desktop"), guardada}),
                  0);
        registro = ObjetoJson(raiz.le("d/KORVA/FALCIRA/KORVA_INSTALACAO.json"));
        // What the attacks aim at: root's and the user's files outside the drive, another
        // drive's installation, another edition's folder, root's desktop.
        raiz.grava("fora/do-root.txt", "do root");
        ::chown(QFile::encodeName(raiz.grava("fora/do-usuario.txt", "do usuário")).constData(),
                kDonoDaUnidade, kDonoDaUnidade);
        for (const QString &nome : QDir(host('D', "KORVA/FALCIRA")).entryList(QDir::Files))
            raiz.grava("c/KORVA/FALCIRA/" + nome, "canário de C: " + nome.toUtf8());
        raiz.grava("c/KORVA/FALCIRA/TEMP/c.tmp", "canário de C");
        raiz.grava("d/KORVA/JOQ/JOQ.EXE", "outra edição");
        raiz.grava("home/Desktop/nota.desktop", "[Desktop Entry]\nName=nota\n");
        canarios = {raiz.arquivo("fora"), host('C'), host('D', "KORVA/JOQ"),
                    raiz.arquivo("home/Desktop/nota.desktop")};
    }

    QStringList Instalacao() const {
        return {"--silencioso", "--sistema", "Falcira", "--unidade",      "D",
                "--servidor",   "localhost", "--banco", banco->caminho(), "--todos-modulos"};
    }

    // The installation as it was made, given to the drive's owner, as desktop users own it.
    void Restaura() const {
        for (const QString &link : {host('D', "KORVA"), host('D', "korva")})
            if (QFileInfo(link).isSymLink())
                QFile::remove(link);
        QDir(host('D', "KORVA/FALCIRA")).removeRecursively();
        QDir(raiz.arquivo("d/KORVA-verdadeira")).removeRecursively();
        QDir(raiz.arquivo("home/Desktop")).removeRecursively();
        ASSERT_EQ(QProcess::execute("cp", {"-a", guardada + "/KORVA", host('D')}), 0);
        ASSERT_EQ(QProcess::execute("cp", {"-a", guardada + "/Desktop", raiz.arquivo("home")}), 0);
        raiz.grava("home/Desktop/nota.desktop", "[Desktop Entry]\nName=nota\n");
        ASSERT_EQ(QProcess::execute("chown", {"-R", QString::number(kDonoDaUnidade), host('D')}),
                  0);
    }

    // A run that ends within its time, else is killed (-1).
    Execucao ExecutaComPrazo(const QStringList &argumentos) const {
        QProcess processo;
        processo.setProcessEnvironment(Ambiente());
        processo.start(programa, argumentos);
        if (!processo.waitForFinished(kPrazoMs)) {
            processo.kill();
            processo.waitForFinished();
            return {-1, QString::fromLocal8Bit(processo.readAllStandardError()), {}};
        }
        return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
                QString::fromLocal8Bit(processo.readAllStandardError()),
                processo.readAllStandardOutput()};
    }

    QByteArray RegistroDe() const { return QJsonDocument(registro).toJson(); }
    // The record with its entries changed, written by the drive's owner.
    void GravaRegistro(const QJsonObject &r) const {
        SemPrivilegios comoDono;
        QFile arquivo(host('D', "KORVA/FALCIRA/KORVA_INSTALACAO.json"));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.write(QJsonDocument(r).toJson());
    }
    QJsonObject ComArquivo(const QString &caminho, const QByteArray &conteudo) const {
        QJsonObject r = registro;
        QJsonArray arquivos = r["arquivos"].toArray();
        arquivos << QJsonObject{{"caminho", caminho},
                                {"tamanho", conteudo.size()},
                                {"sha256", Sha256(conteudo)},
                                {"operacao", "x"}};
        r["arquivos"] = arquivos;
        return r;
    }
    // The record with the path of the entry of a file of the system folder changed.
    QJsonObject ComCaminho(const QString &nome, const QString &caminho) const {
        QJsonObject r = registro;
        QJsonArray arquivos = r["arquivos"].toArray();
        for (qsizetype i = 0; i < arquivos.size(); ++i)
            if (arquivos[i].toObject()["caminho"].toString() == "D:\\KORVA\\FALCIRA\\" + nome) {
                QJsonObject a = arquivos[i].toObject();
                a["caminho"] = caminho;
                arquivos[i] = a;
            }
        r["arquivos"] = arquivos;
        return r;
    }
    // A file of the system folder the record lists with its digest (the first runtime file).
    QString ArquivoDoPrograma() const {
        for (const QJsonValue &a : registro["arquivos"].toArray()) {
            const QString nome = a["caminho"].toString().section('\\', 3);
            if (a["caminho"].toString().startsWith("D:\\KORVA\\FALCIRA\\") &&
                !nome.contains('\\') && nome.endsWith(".so"))
                return nome;
        }
        return {};
    }

    QString guardada;
    QJsonObject registro;
    QStringList canarios;
};

// Each attack of the drive's owner, then each mode run by root: the canaries keep their bytes
// and owner, every run ends within its time, and where the attack leaves a mode nothing it may
// act on, the mode says so with its code.
TEST_F(ConfiancaTest, AtaquesDoDonoDaUnidadeNaoAlcancamNadaForaDaPastaDoSistema) {
    const QString programaSo = ArquivoDoPrograma();
    ASSERT_FALSE(programaSo.isEmpty());
    const QString sistemaHost = host('D', "KORVA/FALCIRA");
    const QStringList modos[] = {
        QStringList{"--verifica"} + Instalacao().mid(1),
        {"--repara", "--sistema", "Falcira", "--unidade", "D"},
        {"--atualiza", "--sistema", "Falcira", "--unidade", "D"},
        Instalacao(),
        {"--desinstala", "--sistema", "Falcira", "--unidade", "D"},
    };
    const struct {
        const char *ataque;
        std::function<void()> planta;
        QMap<QString, int> codigos; // by mode option, where the attack fixes the outcome
    } casos[] = {
        {"an entry climbing out of the system folder, with its target's digest",
         [&] {
             GravaRegistro(
                 ComArquivo("D:\\KORVA\\FALCIRA\\..\\..\\..\\fora\\do-root.txt", "do root"));
         },
         {{"--repara", 1}, {"--atualiza", 1}, {"--desinstala", 1}}},
        {"an entry naming the system folder's host path and climbing out",
         [&] {
             GravaRegistro(ComArquivo(sistemaHost + "/../../../fora/do-usuario.txt", "do usuário"));
         },
         {{"--repara", 1}, {"--atualiza", 1}, {"--desinstala", 1}}},
        {"a module whose program is \"/\" and whose launcher is a file outside",
         [&] {
             QJsonObject r = registro;
             QJsonArray modulos = r["modulos"].toArray();
             QJsonObject m = modulos[0].toObject();
             m["programa"] = "/";
             m["atalho"] = raiz.arquivo("fora/do-root.desktop");
             modulos[0] = m;
             r["modulos"] = modulos;
             GravaRegistro(r);
         },
         {{"--repara", 1}, {"--atualiza", 1}, {"--desinstala", 1}}},
        {"a launcher recorded on root's desktop that is no launcher of the module",
         [&] {
             QJsonObject r = registro;
             QJsonArray modulos = r["modulos"].toArray();
             QJsonObject m = modulos[0].toObject();
             m["atalho"] = raiz.arquivo("home/Desktop/nota.desktop");
             modulos[0] = m;
             r["modulos"] = modulos;
             GravaRegistro(r);
         },
         {{"--desinstala", 11}}},
        {"an entry in another letter case through a link to drive C",
         [&] {
             GravaRegistro(ComCaminho(programaSo, "D:\\korva\\FALCIRA\\" + programaSo));
             SemPrivilegios comoDono;
             QFile::remove(sistemaHost + '/' + programaSo);
             ASSERT_TRUE(QFile::link(host('C', "KORVA"), host('D', "korva")));
         },
         {}},
        {"an entry in another letter case matching two files, neither exactly",
         [&] {
             GravaRegistro(ComCaminho(programaSo, "D:\\KORVA\\FALCIRA\\" + programaSo.toUpper()));
             SemPrivilegios comoDono;
             raiz.grava("d/KORVA/FALCIRA/" + programaSo.toLower(), "do dono da unidade");
         },
         {{"--repara", 11}, {"--desinstala", 11}}},
        {"a link at D:\\KORVA to drive C's installation",
         [&] {
             SemPrivilegios comoDono;
             ASSERT_TRUE(QDir().rename(host('D', "KORVA"), raiz.arquivo("d/KORVA-verdadeira")));
             ASSERT_TRUE(QFile::link(host('C', "KORVA"), host('D', "KORVA")));
         },
         {{"--verifica", 13},
          {"--repara", 13},
          {"--atualiza", 13},
          {"--silencioso", 13},
          {"--desinstala", 13}}},
        {"a FIFO in place of the record",
         [&] {
             SemPrivilegios comoDono;
             const QString nome = sistemaHost + "/KORVA_INSTALACAO.json";
             QFile::remove(nome);
             ASSERT_EQ(::mkfifo(QFile::encodeName(nome).constData(), 0666), 0);
         },
         {{"--repara", 1}, {"--atualiza", 1}, {"--desinstala", 1}}},
        {"a FIFO in place of a recorded file",
         [&] {
             SemPrivilegios comoDono;
             const QString nome = sistemaHost + "/LEIAME.TXT";
             QFile::remove(nome);
             ASSERT_EQ(::mkfifo(QFile::encodeName(nome).constData(), 0666), 0);
         },
         {{"--repara", 11}, {"--atualiza", 0}, {"--desinstala", 11}}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.ataque);
        for (const QStringList &modo : modos) {
            SCOPED_TRACE(modo.first().toStdString());
            Restaura();
            c.planta();
            const QMap<QString, QString> antes = Donos(canarios);
            ASSERT_FALSE(antes.isEmpty());
            const Execucao e = ExecutaComPrazo(modo);
            EXPECT_NE(e.codigo, -1) << "the run hung";
            if (c.codigos.contains(modo.first())) {
                EXPECT_EQ(e.codigo, c.codigos[modo.first()]) << e.erros.toStdString();
            }
            EXPECT_TRUE(Donos(canarios) == antes) << e.erros.toStdString();
        }
    }
}

// A module archive whose entry takes the name of the installer's own state is refused as a
// whole: the record stays the installer's, and no planted bytes land in the system folder.
TEST_F(ConfiancaTest, ModuloComNomeDoEstadoDoInstaladorRecusado) {
    const QByteArray plantado = R"({"versao_esquema": 2, "arquivos": []})";
    const char *nomes[] = {"KORVA_INSTALACAO.json",   "korva_instalacao.JSON",
                           "KORVA_INSTALACAO.diario", "LEIAME.TXT.korva-anterior",
                           ".LEIAME.TXT.k3x9a",       ".korva-1a2b3c"};
    BancoDemonstracao::Isql(
        QString("CONNECT 'localhost:%1'; UPDATE OR INSERT INTO UC_MODULOS (UC_IDMODULO, "
                "NOMEMODULO, NOMEEXECUTAVEL) VALUES (90, 'Plantado', 'PLANTADO.EXE') MATCHING "
                "(UC_IDMODULO); COMMIT;\n")
            .arg(banco->caminho()));
    // The other tests of the suite install every module of the database: this one goes.
    const struct Remove {
        ~Remove() {
            BancoDemonstracao::Isql(
                QString("CONNECT 'localhost:%1'; DELETE FROM UC_VERSAO WHERE UC_IDMODULO = 90; "
                        "DELETE FROM UC_MODULOS WHERE UC_IDMODULO = 90; COMMIT;\n")
                    .arg(banco->caminho()));
        }
    } remove;
    for (int i = 0; i < int(std::size(nomes)); ++i) {
        SCOPED_TRACE(nomes[i]);
        const QString zip = raiz.arquivo(QString("plantado-%1.zip").arg(i));
        korva::teste::GravaZip(zip, {{"PLANTADO.EXE", "programa"}, {nomes[i], plantado}});
        QFile arquivo(zip);
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
        BancoDemonstracao::Isql(
            QString("CONNECT 'localhost:%1'; UPDATE OR INSERT INTO UC_VERSAO (UC_IDVERSAO, "
                    "UC_IDMODULO, VERSAO, ARQUIVO) VALUES (90, 90, '1.0.0.%2', x'%3') MATCHING "
                    "(UC_IDVERSAO); COMMIT;\n")
                .arg(banco->caminho())
                .arg(i + 1)
                .arg(QString::fromLatin1(arquivo.readAll().toHex())));
        const QByteArray antes = raiz.le("d/KORVA/FALCIRA/KORVA_INSTALACAO.json");
        const Execucao e =
            ExecutaComPrazo(Instalacao().mid(0, 9) + QStringList{"--modulo", "PLANTADO.EXE"});
        EXPECT_EQ(e.codigo, 6) << e.erros.toStdString();
        EXPECT_TRUE(e.erros.contains("foi recusada")) << e.erros.toStdString();
        const QJsonObject registro = ObjetoJson(raiz.le("d/KORVA/FALCIRA/KORVA_INSTALACAO.json"));
        EXPECT_EQ(registro["edicao"].toString(), "Falcira");
        EXPECT_EQ(registro["modulos"], ObjetoJson(antes)["modulos"]);
        QDirIterator todos(host('D', "KORVA/FALCIRA"), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (todos.hasNext()) {
            QFile f(todos.next());
            EXPECT_TRUE(!f.open(QIODevice::ReadOnly) || f.readAll() != plantado)
                << f.fileName().toStdString();
        }
    }
}

} // namespace

namespace {

// An uninstall killed at moments spread over its run, then run again: the second run finishes
// the first one's work (0), or finds it all done (9, as after any complete uninstall), and ends
// with what an uninterrupted run leaves. Killed right after it put the record aside (its mark
// beside the system folder), the next run ends the work and exits 0. Each run logs into the
// system folder's LOG, as an installation does.
TEST_F(ConfiancaTest, DesinstalacaoMortaTerminadaPelaSeguinte) {
    const QStringList desinstala{"--desinstala", "--sistema", "Falcira", "--unidade", "D"};
    const QString marca = host('D', "KORVA/FALCIRA.desinstalado");
    Restaura();
    QElapsedTimer relogio;
    relogio.start();
    ASSERT_EQ(ExecutaComPrazo(desinstala).codigo, 0);
    const qint64 duracao = relogio.elapsed();
    const QMap<QString, QByteArray> esperada = Arvore(host('D', "KORVA"));
    EXPECT_TRUE(Log('D', "FALCIRA").contains("Desinstalação concluída"));

    constexpr int kMomentos = 10;
    for (int momento = 1; momento <= kMomentos; ++momento) {
        SCOPED_TRACE(momento);
        Restaura();
        ExecutaEMata(desinstala, int(duracao * momento / (kMomentos + 1)));
        const Execucao seguinte = ExecutaComPrazo(desinstala);
        EXPECT_TRUE(seguinte.codigo == 0 || seguinte.codigo == 9) << seguinte.erros.toStdString();
        EXPECT_TRUE(Arvore(host('D', "KORVA")) == esperada)
            << Diferencas(Arvore(host('D', "KORVA")), esperada).toStdString();
        EXPECT_FALSE(QFileInfo::exists(marca));
    }

    const struct {
        const char *estado;
        bool comMarca;
        int codigo;
    } casos[] = {{"the record put aside", true, 0}, {"nothing left to do", false, 9}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.estado);
        Restaura();
        ASSERT_EQ(ExecutaComPrazo(desinstala).codigo, 0);
        if (c.comMarca)
            raiz.grava("d/KORVA/FALCIRA.desinstalado", RegistroDe());
        const Execucao seguinte = ExecutaComPrazo(desinstala);
        EXPECT_EQ(seguinte.codigo, c.codigo) << seguinte.erros.toStdString();
        EXPECT_TRUE(Arvore(host('D', "KORVA")) == esperada);
        EXPECT_FALSE(QFileInfo::exists(marca));
    }
}

// Launchers recorded on another user's desktop: an uninstall as root removes them; one run by
// a third user, who may not touch that desktop, keeps and lists them (11).
TEST_F(ConfiancaTest, AtalhosDeOutroUsuarioNaDesinstalacao) {
    korva::teste::PastaTemporaria pasta;
    const korva::teste::UsuarioDeTeste usuario(pasta);
    if (!usuario.valido())
        GTEST_SKIP() << "needs useradd to make a throw-away user";
    QFile::setPermissions(pasta.caminho(), QFileDevice::Permissions(0x7755));
    const QStringList desinstala{"--desinstala", "--sistema", "Falcira", "--unidade", "D"};
    const struct {
        const char *quem;
        bool semPrivilegios;
        int codigo;
        bool removidos;
    } casos[] = {{"root", false, 0, true}, {"a third user", true, 11, false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.quem);
        QDir(host('D', "KORVA")).removeRecursively();
        ASSERT_EQ(Executa(Instalacao() + QStringList{"--usuario-atalhos", usuario.nome}).codigo, 0);
        const QStringList lancadores =
            QDir(usuario.home + "/Desktop").entryList({"*.desktop"}, QDir::Files);
        ASSERT_FALSE(lancadores.isEmpty());
        ASSERT_EQ(QProcess::execute("chown", {"-R", QString::number(kDonoDaUnidade), host('D')}),
                  0);
        const Execucao e = Executa(desinstala, c.semPrivilegios);
        EXPECT_EQ(e.codigo, c.codigo) << e.erros.toStdString();
        for (const QString &nome : lancadores) {
            const QString lancador = usuario.home + "/Desktop/" + nome;
            EXPECT_EQ(QFileInfo::exists(lancador), !c.removidos) << lancador.toStdString();
            if (!c.removidos) {
                EXPECT_TRUE(e.erros.contains(lancador)) << e.erros.toStdString();
            }
        }
    }
}

} // namespace

namespace {

// A recorded file the running user cannot read: a repair keeps it and lists it (11) instead of
// failing, and an update that has nothing to write goes on (0).
TEST_F(ConfiancaTest, ArquivoRegistradoIlegivelMantido) {
    Restaura();
    const QString ilegivel = host('D', "KORVA/FALCIRA/" + ArquivoDoPrograma());
    ASSERT_EQ(::chown(QFile::encodeName(ilegivel).constData(), 0, 0), 0);
    ASSERT_TRUE(QFile::setPermissions(ilegivel, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QByteArray antes = raiz.le("d/KORVA/FALCIRA/" + ArquivoDoPrograma());
    const struct {
        const char *opcao;
        int codigo;
    } casos[] = {{"--repara", 11}, {"--atualiza", 0}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.opcao);
        const Execucao e = Executa({c.opcao, "--sistema", "Falcira", "--unidade", "D"}, true);
        EXPECT_EQ(e.codigo, c.codigo) << e.erros.toStdString();
        if (c.codigo == 11) {
            EXPECT_TRUE(e.erros.contains("Arquivos mantidos: D:\\KORVA\\FALCIRA\\" +
                                         ArquivoDoPrograma() + ": não pode ser lido"))
                << e.erros.toStdString();
        }
        EXPECT_EQ(raiz.le("d/KORVA/FALCIRA/" + ArquivoDoPrograma()), antes);
    }
}

} // namespace

namespace {

// Something else than a regular file where the answer file is named (a FIFO another user
// planted, a device, a folder): refused at once with code 2, nothing read from it.
TEST_F(ConfiancaTest, ArquivoDeRespostasQueNaoEArquivoComumRecusado) {
    const QString fifo = raiz.arquivo("respostas-fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    for (const QString &respostas : {fifo, QString("/dev/zero"), raiz.arquivo("home")}) {
        SCOPED_TRACE(respostas.toStdString());
        const Execucao e = ExecutaComPrazo({"--silencioso", "--respostas", respostas});
        EXPECT_EQ(e.codigo, 2) << e.erros.toStdString();
        EXPECT_TRUE(
            e.erros.contains("Arquivo de respostas " + respostas + ": não é um arquivo comum."))
            << e.erros.toStdString();
    }
}

} // namespace
