// The installation's record: what is written is read back the same, and a record that cannot
// be trusted is refused with the file named.

#include "installer/registro/RegistroInstalacao.h"

#include "tests/support/UnidadesDeTeste.h"

#include "platform/Erro.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

using namespace korva::instalador;

namespace {

const QString kPasta = "D:\\KORVA\\JOQ";

RegistroInstalacao Exemplo() {
    RegistroInstalacao r;
    r.edicao = "JOQ";
    r.cliente = "2.5";
    r.unidade = "D";
    r.versaoPrograma = "1.0.0.8";
    r.arquivos = {{"D:\\KORVA\\JOQ\\KORVA_CLIENTE.INI", 61, QString(64, 'a'),
                   "Gravar o arquivo D:\\KORVA\\JOQ\\KORVA_CLIENTE.INI (61 bytes)"},
                  {"D:\\KORVA\\JOQ\\Relatórios\\Ação.rtm", 3, QString(64, 'b'), "Extrair"}};
    r.modulos = {{7, "Módulo Fiscal", "FISCAL.EXE", "2.1.0.3", QString(64, 'c'),
                  QStringList{"D:\\KORVA\\JOQ\\FISCAL.EXE", "D:\\KORVA\\JOQ\\FISCAL.DLL"},
                  "/home/ana/Área de Trabalho/FISCAL.desktop",
                  QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9), Qt::UTC), "valida",
                  QString(64, 'd')}};
    return r;
}

using RegistroInstalacaoTest = UnidadesDeTeste;

} // namespace

TEST_F(RegistroInstalacaoTest, GravadoELidoIgualComAsChavesDoFormato) {
    QDir().mkpath(host('D', "KORVA/JOQ"));
    EXPECT_FALSE(LeRegistro(korva::CaminhoWindows(kPasta)).has_value()) << "no record yet";

    const RegistroInstalacao r = Exemplo();
    GravaRegistro(korva::CaminhoWindows(kPasta), r);
    const auto lido = LeRegistro(korva::CaminhoWindows(kPasta));
    ASSERT_TRUE(lido.has_value());
    EXPECT_EQ(*lido, r);

    const QString arquivo = host('D', "KORVA/JOQ/KORVA_INSTALACAO.json");
    struct stat dados {};
    ASSERT_EQ(::stat(QFile::encodeName(arquivo).constData(), &dados), 0);
    EXPECT_EQ(dados.st_mode & 07777, mode_t(0640)) << "owner and group only";
    EXPECT_EQ(QDir(host('D', "KORVA/JOQ")).entryList(QDir::Files),
              QStringList{"KORVA_INSTALACAO.json"})
        << "no temporary file left beside it";

    const QJsonObject o =
        QJsonDocument::fromJson(raiz.le("d/KORVA/JOQ/KORVA_INSTALACAO.json")).object();
    EXPECT_EQ(o.keys(), (QStringList{"arquivos", "cliente", "edicao", "modulos", "unidade",
                                     "versao_esquema", "versao_programa"}));
    EXPECT_EQ(o["arquivos"][0].toObject().keys(),
              (QStringList{"caminho", "operacao", "sha256", "tamanho"}));
    EXPECT_EQ(o["modulos"][0].toObject().keys(),
              (QStringList{"arquivos", "assinatura", "atalho", "nome", "numero", "programa",
                           "quando", "sha256_arquivo", "versao"}));
    EXPECT_EQ(o["modulos"][0]["assinatura"].toObject(),
              (QJsonObject{{"estado", "valida"}, {"id_chave", QString(64, 'd')}}));
    EXPECT_EQ(o["modulos"][0]["quando"].toString(), "2026-03-01T14:05:09Z");
}

// A later run replaces an entry of the same path or program (as Windows compares names) and
// adds the others.
TEST_F(RegistroInstalacaoTest, EntradasSubstituidasPeloCaminhoEPeloPrograma) {
    RegistroInstalacao r = Exemplo();
    r.RegistraArquivo({"d:\\korva\\joq\\korva_cliente.ini", 5, QString(64, 'd'), "outra"});
    r.RegistraArquivo({"D:\\KORVA\\JOQ\\NOVO.INI", 1, QString(64, 'e'), "nova"});
    r.RegistraModulo({8, "Fiscal", "fiscal.exe", "2.2", QString(64, 'f'), {}, {}, {}, {}, {}});
    ASSERT_EQ(r.arquivos.size(), 3);
    EXPECT_EQ(r.arquivos[0].tamanho, 5);
    EXPECT_EQ(r.arquivos[2].caminho, "D:\\KORVA\\JOQ\\NOVO.INI");
    ASSERT_EQ(r.modulos.size(), 1);
    EXPECT_EQ(r.modulos[0].versao, "2.2");
}

// A record that lists a file or a module more than once (as Windows compares names) is read
// with one entry each, where the first stood, holding what the last said: nothing after it
// reads or digests the same file twice.
TEST_F(RegistroInstalacaoTest, EntradasRepetidasUnidasAoLer) {
    QDir().mkpath(host('D', "KORVA/JOQ"));
    const QByteArray sha1(64, '1'), sha2(64, '2'), sha3(64, '3');
    const auto modulo = [](const char *programa, const char *versao) {
        return QString(R"({"numero": 1, "nome": "Fiscal", "programa": "%1", "versao": "%2",
            "sha256_arquivo": "", "arquivos": [], "atalho": "", "quando": "2026-01-01T00:00:00Z"})")
            .arg(programa, versao);
    };
    raiz.grava("d/KORVA/JOQ/KORVA_INSTALACAO.json",
               QString(R"({"versao_esquema": 1, "edicao": "JOQ", "cliente": "2.5", "unidade": "D",
        "versao_programa": "1.0",
        "arquivos": [
          {"caminho": "D:\\KORVA\\JOQ\\A.DLL", "tamanho": 1, "sha256": "%1", "operacao": "x"},
          {"caminho": "D:\\KORVA\\JOQ\\B.DLL", "tamanho": 2, "sha256": "%2", "operacao": "x"},
          {"caminho": "d:/korva/joq/a.dll", "tamanho": 3, "sha256": "%3", "operacao": "y"}],
        "modulos": [%4, %5]})")
                   .arg(sha1, sha2, sha3, modulo("FISCAL.EXE", "1"), modulo("fiscal.exe", "2"))
                   .toUtf8());
    const auto lido = LeRegistro(korva::CaminhoWindows(kPasta));
    ASSERT_TRUE(lido.has_value());
    ASSERT_EQ(lido->arquivos.size(), 2);
    EXPECT_EQ(lido->arquivos[0], (ArquivoRegistrado{"d:/korva/joq/a.dll", 3, sha3, "y"}));
    EXPECT_EQ(lido->arquivos[1].caminho, "D:\\KORVA\\JOQ\\B.DLL");
    ASSERT_EQ(lido->modulos.size(), 1);
    EXPECT_EQ(lido->modulos[0].versao, "2");
}

namespace {

// A record of the JOQ edition on drive D whose only file entry is the one given.
QByteArray Registro(const char *arquivo) {
    return QString(R"({"versao_esquema": 1, "edicao": "JOQ", "cliente": "2.5", "unidade": "D",
        "versao_programa": "1.0", "arquivos": [%1], "modulos": []})")
        .arg(arquivo)
        .toUtf8();
}

} // namespace

TEST_F(RegistroInstalacaoTest, RegistroDanificadoOuDeOutraVersaoRecusado) {
    QDir().mkpath(host('D', "KORVA/JOQ"));
    const struct {
        QByteArray conteudo;
        const char *mensagem;
    } casos[] = {
        {"{\"versao_esquema\": 1, \"arquivos\": [", "está danificado"},
        {"", "está danificado"},
        {"[1, 2]", "está danificado"},
        {"{\"versao_esquema\": 3, \"arquivos\": []}",
         "tem a versão de esquema 3, que este instalador não conhece"},
        {"{\"arquivos\": []}", "tem a versão de esquema"},
        // Sizes a byte count cannot have, or that a double does not hold exactly.
        {Registro(R"({"caminho": "D:\\KORVA\\JOQ\\A", "tamanho": 1e19, "sha256": "",
                      "operacao": "x"})"),
         "o campo arquivos[0].tamanho não é um inteiro entre 0 e 2^53"},
        {Registro(R"({"caminho": "D:\\KORVA\\JOQ\\A", "tamanho": -1, "sha256": "",
                      "operacao": "x"})"),
         "o campo arquivos[0].tamanho não é um inteiro"},
        {Registro(R"({"caminho": "D:\\KORVA\\JOQ\\A", "tamanho": 9007199254740994,
                      "sha256": "", "operacao": "x"})"),
         "o campo arquivos[0].tamanho não é um inteiro"},
        // Fields of the wrong type are no empty record, and a climb out of the folder is no
        // entry of it.
        {R"({"versao_esquema": 1, "edicao": "JOQ", "cliente": "2.5", "unidade": "D",
             "versao_programa": "1.0", "arquivos": "x", "modulos": []})",
         "o campo arquivos não é uma lista"},
        {R"({"versao_esquema": 1, "edicao": "JOQ", "cliente": "2.5", "unidade": "D",
             "versao_programa": "1.0", "arquivos": [], "modulos": {}})",
         "o campo modulos não é uma lista"},
        {R"({"versao_esquema": 1, "edicao": 7, "cliente": "2.5", "unidade": "D",
             "versao_programa": "1.0", "arquivos": [], "modulos": []})",
         "o campo edicao não é um texto"},
        {Registro(R"({"caminho": "D:\\KORVA\\JOQ\\..\\..\\x", "tamanho": 1,
                      "sha256": "", "operacao": "x"})"),
         "não é um arquivo dentro da pasta do sistema"},
    };
    for (const auto &c : casos) {
        raiz.grava("d/KORVA/JOQ/KORVA_INSTALACAO.json", c.conteudo);
        try {
            LeRegistro(korva::CaminhoWindows(kPasta));
            ADD_FAILURE() << c.conteudo.toStdString();
        } catch (const korva::Erro &erro) {
            EXPECT_TRUE(
                erro.mensagem().contains(CaminhoRegistro(korva::CaminhoWindows(kPasta)).texto()))
                << erro.mensagem().toStdString();
            EXPECT_TRUE(erro.mensagem().contains(QString::fromUtf8(c.mensagem)))
                << erro.mensagem().toStdString();
        }
    }
}

TEST_F(RegistroInstalacaoTest, ResumoDeUmArquivoTamanhoESha256) {
    QByteArray conteudo(3 * 1024 * 1024 + 7, 'x'); // more than one read's worth
    conteudo[12345] = 'y';
    raiz.grava("c/grande.bin", conteudo);
    const ArquivoRegistrado a = ResumoArquivo(korva::CaminhoWindows("C:\\grande.bin"), "Gravar");
    EXPECT_EQ(a.caminho, "C:\\grande.bin");
    EXPECT_EQ(a.tamanho, conteudo.size());
    EXPECT_EQ(a.sha256,
              QString::fromLatin1(
                  QCryptographicHash::hash(conteudo, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(a.operacao, "Gravar");
    EXPECT_THROW(ResumoArquivo(korva::CaminhoWindows("C:\\falta.bin"), "Gravar"), korva::Erro);
}
