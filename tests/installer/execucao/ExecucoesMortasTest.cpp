// Runs killed at moments spread over their work, then run again: each ends as an
// uninterrupted run would.

#include "tests/installer/execucao/InstalacaoSemJanelaTeste.h"

using namespace korva::teste::semjanela;

// Runs killed at moments spread over a whole run: each time, the next run undoes what the killed
// one left (an old runtime archive half unpacked included) and ends as an uninterrupted run,
// file for file. A second run while one holds the system folder waits, then exits 8.
TEST_F(InstalacaoSemJanelaTest, ExecucaoMortaTerminadaPelaSeguinte) {
    const QStringList argumentos{
        "--silencioso", "--sistema", "Falcira", "--unidade",      "D",
        "--servidor",   "localhost", "--banco", banco->caminho(), "--todos-modulos"};
    const QString sistema = host('D', "KORVA");
    const QString areaTrabalho = raiz.arquivo("home/Desktop");
    const auto limpa = [&] {
        QDir(sistema).removeRecursively();
        QDir(areaTrabalho).removeRecursively();
    };
    QElapsedTimer relogio;
    relogio.start();
    const Execucao inteira = Executa(argumentos);
    const qint64 duracao = relogio.elapsed();
    ASSERT_EQ(inteira.codigo, 0) << inteira.erros.toStdString();
    const QMap<QString, QByteArray> esperado = Arvore(sistema);
    const QMap<QString, QByteArray> atalhos = Arvore(areaTrabalho);

    constexpr int kMomentos = 12;
    int desfeitas = 0;
    for (int momento = 1; momento <= kMomentos; ++momento) {
        SCOPED_TRACE(momento);
        limpa();
        ExecutaEMata(argumentos, int(duracao * momento / (kMomentos + 1)));
        const Execucao seguinte = Executa(argumentos);
        EXPECT_EQ(seguinte.codigo, 0) << seguinte.erros.toStdString();
        if (seguinte.erros.contains("Desfazendo a execução interrompida"))
            ++desfeitas;
        const QMap<QString, QByteArray> arvore = Arvore(sistema);
        EXPECT_EQ(arvore.keys(), esperado.keys());
        EXPECT_TRUE(arvore == esperado);
        EXPECT_TRUE(Arvore(areaTrabalho) == atalhos);
    }
    EXPECT_GT(desfeitas, 0) << "some run was killed in the middle of its work";

    // Another run holds the journal: this one waits, then gives up with its own code.
    ExecutaComPastaTravada({argumentos});
    EXPECT_EQ(Executa(argumentos).codigo, 0);
    EXPECT_TRUE(Arvore(sistema) == esperado);
}

// Each maintenance mode killed at moments spread over its run, then run again, ends as an
// uninterrupted run of the mode: the same files with the same bytes, the same launchers, the
// same record. While another run holds the system folder, every mode exits 8.
TEST_F(InstalacaoSemJanelaTest, ManutencaoMortaTerminadaPelaSeguinte) {
    ASSERT_EQ(Executa({"--silencioso", "--sistema", "Falcira", "--unidade", "D", "--servidor",
                       "localhost", "--banco", banco->caminho(), "--todos-modulos"})
                  .codigo,
              0);
    const QString korva = host('D', "KORVA");
    const QString registro = korva + "/FALCIRA/KORVA_INSTALACAO.json";
    const QString areaTrabalho = raiz.arquivo("home/Desktop");
    const QString guardada = raiz.arquivo("guardada");
    ASSERT_TRUE(QDir().mkpath(guardada));
    ASSERT_EQ(QProcess::execute("cp", {"-a", korva, areaTrabalho, guardada}), 0);
    const auto restaura = [&] {
        QDir(korva).removeRecursively();
        QDir(areaTrabalho).removeRecursively();
        ASSERT_EQ(QProcess::execute("cp", {"-a", guardada + "/KORVA", host('D')}), 0);
        ASSERT_EQ(QProcess::execute("cp", {"-a", guardada + "/Desktop", raiz.arquivo("home")}), 0);
    };
    const QJsonObject instalado = ObjetoJson(raiz.le("d/KORVA/FALCIRA/KORVA_INSTALACAO.json"));
    ASSERT_FALSE(instalado["modulos"].toArray().isEmpty());
    const auto gravaRegistro = [&](const QJsonObject &r) {
        raiz.grava("d/KORVA/FALCIRA/KORVA_INSTALACAO.json", QJsonDocument(r).toJson());
    };
    struct Estado {
        QMap<QString, QByteArray> arvore, atalhos;
        QJsonObject registro;
        bool operator==(const Estado &) const = default;
    };
    const auto estado = [&] {
        return Estado{Arvore(korva), Arvore(areaTrabalho), RegistroSemHoras(registro)};
    };

    const struct {
        const char *opcao;
        std::function<void()> prepara; // what gives the mode its work
    } casos[] = {
        {"--atualiza",
         [&] { // every module recorded at a version older than the database's
             QJsonObject r = instalado;
             QJsonArray modulos;
             for (const QJsonValue &m : r["modulos"].toArray()) {
                 QJsonObject modulo = m.toObject();
                 modulo["versao"] = "0.0.0.1";
                 modulos << modulo;
             }
             r["modulos"] = modulos;
             gravaRegistro(r);
         }},
        {"--repara",
         [&] { // the recorded files gone, the record kept
             for (const QJsonValue &a : instalado["arquivos"].toArray()) {
                 const QString caminho = a["caminho"].toString();
                 if (caminho.startsWith("D:\\KORVA\\FALCIRA\\") &&
                     !caminho.endsWith(".ini", Qt::CaseInsensitive))
                     QFile::remove(host('D', caminho.mid(3).replace('\\', '/')));
             }
         }},
        {"--desinstala", [] {}},
    };
    constexpr int kMomentos = 4;
    int mortas = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.opcao);
        const QStringList argumentos{c.opcao, "--sistema", "Falcira", "--unidade", "D"};
        restaura();
        c.prepara();
        QElapsedTimer relogio;
        relogio.start();
        const Execucao inteira = Executa(argumentos);
        const qint64 duracao = relogio.elapsed();
        ASSERT_EQ(inteira.codigo, 0) << inteira.erros.toStdString();
        const Estado esperado = estado();
        // An uninstall of an untouched installation leaves nothing but the installation's log,
        // neither its journal nor its record.
        if (c.opcao == QString("--desinstala")) {
            EXPECT_TRUE(esperado.arvore.isEmpty() && esperado.registro.isEmpty())
                << esperado.arvore.keys().join(' ').toStdString();
        }
        restaura();
        c.prepara();
        EXPECT_FALSE(estado() == esperado) << "the mode has work to do";

        for (int momento = 1; momento <= kMomentos; ++momento) {
            SCOPED_TRACE(momento);
            restaura();
            c.prepara();
            mortas += ExecutaEMata(argumentos, int(duracao * momento / (kMomentos + 1)));
            // An uninstall killed once the record was gone had removed everything: the next one
            // finds no installation there.
            const Execucao seguinte = Executa(argumentos);
            EXPECT_TRUE(seguinte.codigo == 0 || (c.opcao == QString("--desinstala") &&
                                                 seguinte.codigo == 9 && estado() == esperado))
                << seguinte.erros.toStdString();
            const Estado fim = estado();
            EXPECT_EQ(fim.arvore.keys(), esperado.arvore.keys());
            EXPECT_TRUE(fim == esperado)
                << "files: " << Diferencas(fim.arvore, esperado.arvore).toStdString()
                << "\nlaunchers: " << Diferencas(fim.atalhos, esperado.atalhos).toStdString()
                << "\nrecord:\n"
                << Diferencas(fim.registro, esperado.registro).toStdString() << "\n"
                << seguinte.erros.toStdString();
        }
    }
    EXPECT_GT(mortas, 0) << "some run was killed before its end";

    // Another run holds the journal: every mode gives up with the same code and message as an
    // installation, and leaves everything as it was.
    restaura();
    const Estado antes = estado();
    QList<QStringList> modos;
    for (const auto &c : casos)
        modos << QStringList{c.opcao, "--sistema", "Falcira", "--unidade", "D"};
    ExecutaComPastaTravada(modos);
    EXPECT_TRUE(estado() == antes);
}
