// What a run reports and records: the operations watched as the runner performs them, the
// installation's record merged at the end of a run that changed something, the run's result,
// both checked against the schemas of docs/esquemas.

#include "installer/registro/ResumoExecucao.h"

#include "tests/support/RegistroCapturado.h"
#include "tests/support/UnidadesDeTeste.h"

#include "installer/log/LogInstalador.h"
#include "installer/operacoes/ObservadorRegistro.h"
#include "installer/operacoes/OperacoesArquivo.h"

#include "platform/GravaArquivo.h"
#include "platform/Unidades.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <sys/stat.h>

using namespace korva::instalador;

using namespace resposta;

namespace {

const QString kSistema = "D:\\KORVA\\JOQ";

// An extraction as the record sees it: writes its files, then names the module they came from.
class OpExtraiDeTeste : public Operacao {
public:
    OpExtraiDeTeste(QString programa, QString versao) : programa(programa), versao(versao) {}
    QString Descricao() const override { return "Extrair o módulo " + programa; }
    void executa() override {
        korva::GravaArquivo(korva::NoHost(korva::CaminhoWindows(kSistema) / programa),
                            versao.toUtf8());
        feito = true;
    }
    void desfaz() override {}
    std::optional<QString> verifica() const override { return std::nullopt; }
    QList<korva::CaminhoWindows> Gravados() const override {
        if (!feito)
            return {};
        return {korva::CaminhoWindows(kSistema) / programa};
    }
    std::optional<ModuloRegistrado> ModuloExtraido() const override {
        return ModuloRegistrado{3,
                                "Painel",
                                programa,
                                versao,
                                QString(64, '0'),
                                {kSistema + '\\' + programa},
                                "/home/ana/Desktop/Painel.desktop",
                                QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC),
                                "valida",
                                QString(64, 'e')};
    }

private:
    QString programa, versao;
    bool feito = false;
};

class Nada : public ObservadorOperacoes {};

class ResumoExecucaoTest : public UnidadesDeTeste {
protected:
    void SetUp() override {
        UnidadesDeTeste::SetUp();
        NovaExecucao();
    }

    // A new run of JOQ on drive D with one module asked for.
    static void NovaExecucao(const QString &modo = "instalacao") {
        ResumoExecucao::Inicia(modo);
        RespostasInstalacao escolhas;
        escolhas.sistema = Edicao::Joq;
        escolhas.firebird = GeracaoFirebird::Fb25;
        escolhas.unidade = QChar('D');
        escolhas.dllsAntigas = false;
        escolhas.modulos = QStringList{"PAINEL.EXE"};
        ResumoExecucao::DefineEscolhas(escolhas);
    }

    // A run of the list: its result as Encerra wrote it.
    QJsonObject Executa(const ListaOperacoes &operacoes,
                        CodigoSaida codigo = CodigoSaida::Instalado) {
        Nada nada;
        RegistraExecucoes();
        ExecutaOperacoes(operacoes, nada);
        DefineObservadorExecucao(nullptr);
        ResumoExecucao::Encerra(codigo, "fim", "D:\\log.txt",
                                korva::CaminhoWindows("D:\\resumo.json"));
        return QJsonDocument::fromJson(raiz.le("d/resumo.json")).object();
    }

    // Whether each document is valid for the schema (the validator's complaints on failure).
    static QString Valida(const QString &esquema, const QStringList &documentos) {
        QProcess python;
        python.setProcessChannelMode(QProcess::MergedChannels);
        python.start(
            "/usr/bin/python3",
            QStringList{QStringLiteral(KORVA_RAIZ_FONTES) + "/tests/installer/valida_esquema.py",
                        QStringLiteral(KORVA_RAIZ_FONTES) + "/docs/esquemas/" + esquema} +
                documentos);
        python.waitForFinished(60000);
        return python.exitCode() == 0 ? QString() : "inválido: " + python.readAll();
    }

    ino_t Inode(const QString &host) const {
        struct stat dados {};
        return ::stat(QFile::encodeName(host).constData(), &dados) == 0 ? dados.st_ino : 0;
    }

    QString Registro() const { return host('D', "KORVA/JOQ/KORVA_INSTALACAO.json"); }
};

// The folders, the connection file and (when asked) the module of an installation of JOQ.
ListaOperacoes Instalacao(const QByteArray &conteudo, bool comModulo = true) {
    ListaOperacoes lista;
    for (const char *pasta : {"D:\\KORVA", "D:\\KORVA\\JOQ"})
        lista.push_back(std::make_unique<OpCriaPasta>(korva::CaminhoWindows(pasta)));
    lista.push_back(std::make_unique<OpGravaArquivo>(
        korva::CaminhoWindows(kSistema + "\\KORVA_CLIENTE.INI"), conteudo, true));
    if (comModulo)
        lista.push_back(std::make_unique<OpExtraiDeTeste>("PAINEL.EXE", "1.0"));
    return lista;
}

} // namespace

// The record lists every file with what is on disk and the module; a rerun that changes nothing
// leaves the record alone and says so; a run that changes a file updates its entry only.
TEST_F(ResumoExecucaoTest, RegistroDasExecucoesQueAlteraram) {
    const QJsonObject primeira = Executa(Instalacao("[CLIENTE]\r\n"));
    EXPECT_TRUE(primeira["alterado"].toBool());
    const auto registro = LeRegistro(korva::CaminhoWindows(kSistema));
    ASSERT_TRUE(registro.has_value());
    EXPECT_EQ(registro->edicao, "JOQ");
    EXPECT_EQ(registro->cliente, "2.5");
    EXPECT_EQ(registro->unidade, "D");
    ASSERT_EQ(registro->arquivos.size(), 2);
    for (const ArquivoRegistrado &a : registro->arquivos) {
        const QByteArray bytes =
            raiz.le("d/KORVA/JOQ/" + a.caminho.section('\\', -1)); // what is on disk now
        EXPECT_EQ(a.tamanho, bytes.size()) << a.caminho.toStdString();
        EXPECT_EQ(a.sha256,
                  QString::fromLatin1(
                      QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    }
    EXPECT_EQ(registro->arquivos[0].operacao,
              "Gravar o arquivo D:\\KORVA\\JOQ\\KORVA_CLIENTE.INI (11 bytes)");
    ASSERT_EQ(registro->modulos.size(), 1);
    EXPECT_EQ(registro->modulos[0].versao, "1.0");
    EXPECT_EQ(primeira["modulos"].toArray()[0].toObject()["assinatura"].toObject(),
              (QJsonObject{{"estado", "valida"}, {"id_chave", QString(64, 'e')}}));
    EXPECT_EQ(primeira["modulos"].toArray()[0].toObject()["versao_anterior"], QJsonValue())
        << "nothing was installed before";
    EXPECT_EQ(Valida("instalacao.schema.json", {Registro()}), QString());
    EXPECT_EQ(Valida("resumo.schema.json", {host('D', "resumo.json")}), QString());

    // The same again: the folders exist, the file holds these bytes already.
    const ino_t antes = Inode(Registro());
    NovaExecucao();
    const QJsonObject segunda = Executa(Instalacao("[CLIENTE]\r\n", false));
    EXPECT_FALSE(segunda["alterado"].toBool());
    EXPECT_EQ(Inode(Registro()), antes) << "a run that changed nothing does not rewrite it";

    // A new version of the module and new bytes for the file: both entries replaced.
    NovaExecucao();
    ListaOperacoes nova;
    nova.push_back(std::make_unique<OpGravaArquivo>(
        korva::CaminhoWindows(kSistema + "\\KORVA_CLIENTE.INI"), "[CLIENTE]\r\nX=1\r\n", true));
    nova.push_back(std::make_unique<OpExtraiDeTeste>("PAINEL.EXE", "1.1"));
    const QJsonObject terceira = Executa(nova);
    EXPECT_TRUE(terceira["alterado"].toBool());
    EXPECT_EQ(terceira["modulos"].toArray()[0].toObject()["versao_anterior"], "1.0");
    const auto atualizado = LeRegistro(korva::CaminhoWindows(kSistema));
    ASSERT_TRUE(atualizado.has_value());
    ASSERT_EQ(atualizado->arquivos.size(), 2);
    EXPECT_EQ(atualizado->arquivos[0].tamanho, 16);
    ASSERT_EQ(atualizado->modulos.size(), 1);
    EXPECT_EQ(atualizado->modulos[0].versao, "1.1");
}

// A failure in the middle: the undone file leaves the files written, each operation says how it
// ended, and the result still follows its schema.
TEST_F(ResumoExecucaoTest, FalhaNoMeioDesfazEInforma) {
    ListaOperacoes lista;
    lista.push_back(std::make_unique<OpCriaPasta>(korva::CaminhoWindows("D:\\KORVA")));
    lista.push_back(
        std::make_unique<OpGravaArquivo>(korva::CaminhoWindows("D:\\KORVA\\A.INI"), "a", true));
    lista.push_back(std::make_unique<OpGravaArquivo>(
        korva::CaminhoWindows("D:\\KORVA\\FALTA\\B.INI"), "b", true));
    const QJsonObject resultado = Executa(lista, CodigoSaida::FalhaConexao);
    const QJsonArray operacoes = resultado["operacoes"].toArray();
    ASSERT_EQ(operacoes.size(), 3);
    const char *esperados[] = {"concluida", "desfeita", "falhou"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(operacoes[i].toObject()["resultado"].toString(), esperados[i]) << i;
    EXPECT_FALSE(operacoes[2].toObject()["motivo"].toString().isEmpty());
    EXPECT_EQ(resultado["arquivos_gravados"].toArray().size(), 0);
    EXPECT_EQ(resultado["codigo_saida"].toInt(), 5);
    EXPECT_EQ(resultado["mensagem"].toString(), "fim");
    EXPECT_EQ(resultado["escolhas"].toObject()["sistema"].toString(), "JOQ");
    EXPECT_EQ(Valida("resumo.schema.json", {host('D', "resumo.json")}), QString());
}

// A record this installer cannot read is never overwritten; the run goes on and says so.
TEST_F(ResumoExecucaoTest, RegistroIlegivelMantido) {
    for (const QByteArray &ilegivel :
         {QByteArray("{\"versao_esquema\": 2}"), QByteArray("{danificado")}) {
        NovaExecucao();
        raiz.grava("d/KORVA/JOQ/KORVA_INSTALACAO.json", ilegivel);
        korva::teste::RegistroCapturado registro;
        const QJsonObject resultado = Executa(Instalacao(ilegivel));
        EXPECT_TRUE(resultado["alterado"].toBool());
        EXPECT_EQ(raiz.le("d/KORVA/JOQ/KORVA_INSTALACAO.json"), ilegivel);
        EXPECT_FALSE(
            registro.linhas().filter("O registro da instalação não foi atualizado").isEmpty())
            << registro.linhas().join('\n').toStdString();
    }
}

// The schemas refuse what the program must never write.
TEST_F(ResumoExecucaoTest, EsquemasRecusamDocumentosErrados) {
    const struct {
        const char *esquema;
        QByteArray documento;
    } casos[] = {
        {"instalacao.schema.json", "{\"versao_esquema\": 1}"},
        {"instalacao.schema.json",
         "{\"versao_esquema\":1,\"edicao\":\"JOQ\",\"cliente\":\"2.5\",\"unidade\":\"D\","
         "\"versao_programa\":\"1\",\"arquivos\":[{\"caminho\":\"D:\\\\A\",\"tamanho\":1,"
         "\"sha256\":\"ABC\",\"operacao\":\"x\"}],\"modulos\":[]}"},
        {"resumo.schema.json",
         "{\"versao_esquema\":1,\"modo\":\"instalacao\",\"escolhas\":{},\"operacoes\":[{"
         "\"descricao\":\"x\",\"resultado\":\"falhou\",\"motivo\":null,\"duracao_ms\":0}],"
         "\"arquivos_gravados\":[],\"modulos\":[],\"alterado\":false,\"codigo_saida\":0,"
         "\"mensagem\":\"m\",\"log\":\"l\"}"},
    };
    for (const auto &c : casos) {
        raiz.grava("d/documento.json", c.documento);
        EXPECT_NE(Valida(c.esquema, {host('D', "documento.json")}), QString())
            << c.documento.toStdString();
    }
}

// An update names each module once, with the version it replaced, though both the extraction
// (through the runner) and the maintenance run's outcome report it.
TEST_F(ResumoExecucaoTest, AtualizacaoListaCadaModuloUmaVez) {
    Executa(Instalacao("[CLIENTE]\r\n"));
    NovaExecucao("atualizacao");
    ListaOperacoes atualizacao;
    atualizacao.push_back(std::make_unique<OpExtraiDeTeste>("PAINEL.EXE", "1.1"));
    Nada nada;
    RegistraExecucoes();
    ExecutaOperacoes(atualizacao, nada);
    DefineObservadorExecucao(nullptr);
    // The maintenance run writes the record itself, then reports what it changed.
    RegistroInstalacao registro = *LeRegistro(korva::CaminhoWindows(kSistema));
    registro.modulos[0].versao = "1.1";
    GravaRegistro(korva::CaminhoWindows(kSistema), registro);
    ResumoExecucao::RegistraManutencao(true, {}, {{"PAINEL.EXE", "1.1", "1.0"}});
    ResumoExecucao::Encerra(CodigoSaida::Instalado, "fim", "D:\\log.txt",
                            korva::CaminhoWindows("D:\\resumo.json"));
    const QJsonArray modulos =
        QJsonDocument::fromJson(raiz.le("d/resumo.json")).object()["modulos"].toArray();
    ASSERT_EQ(modulos.size(), 1) << raiz.le("d/resumo.json").toStdString();
    EXPECT_EQ(modulos[0]["versao"].toString(), "1.1");
    EXPECT_EQ(modulos[0]["versao_anterior"].toString(), "1.0");
    EXPECT_EQ(Valida("resumo.schema.json", {host('D', "resumo.json")}), QString());
}
