// 1,000 single-value reads through the data module's method, each with another key (so each
// statement text differs), against a minimal loop over the Firebird client that runs the same
// 1,000 texts in one read-only transaction, in the same run. Both sides attach once, before
// the rounds. Goal: median ratio <= 1.3. Then the same with 10 keys asked in turn, against a
// loop that prepares each of the 10 texts once: what the layer, which keeps no statement
// prepared past its use, pays for preparing every read.

#include "bench/comum/Medicao.h"
#include "bench/comum/Rodadas.h"
#include "tests/database/BancoTeste.h"

#include "installer/database/ufrmDMServer.h"
#include "installer/database/untFirebird.h"

#include "shared/ui/AplicacaoGravadora.h"

#include <QCoreApplication>
#include <QStringList>

#include <ibase.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <firebird/Interface.h>

using namespace korva;

using namespace korva::instalador;

namespace {

constexpr int kLeituras = 1000;

QString Texto(int i) {
    return QString("SELECT FIRST 1 CONTEUDO FROM CONFIGURACAO WHERE  MAQUINA = 'M' AND "
                   "IDENTIFICADOR = 'I' AND PARAMETRO = 'P%1'")
        .arg(i);
}

QString Esperado(int i) {
    return QString("valor %1").arg(i);
}

// The reference: one attachment, one read-only read-committed transaction, each text
// prepared, opened, fetched and freed.
class LacoCliente {
public:
    explicit LacoCliente(const QString &local)
        : mestre(Firebird::fb_get_master_interface()), status(mestre->getStatus()) {
        Firebird::IXpbBuilder *dpb = mestre->getUtilInterface()->getXpbBuilder(
            &status, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&status, isc_dpb_user_name, qgetenv("ISC_USER").constData());
        dpb->insertString(&status, isc_dpb_password, qgetenv("ISC_PASSWORD").constData());
        dpb->insertString(&status, isc_dpb_lc_ctype, "ISO8859_1");
        anexo = mestre->getDispatcher()->attachDatabase(&status, local.toLocal8Bit().constData(),
                                                        dpb->getBufferLength(&status),
                                                        dpb->getBuffer(&status));
        dpb->dispose();
    }
    ~LacoCliente() {
        anexo->detach(&status);
        status.dispose();
    }

    // Read i runs text i % textos.size(); each text is prepared on its first use and, when it
    // comes again, kept until the end of the round, else freed at once.
    bool roda(const std::vector<QByteArray> &textos, int leituras) {
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                     isc_tpb_rec_version};
        Firebird::ITransaction *transacao = anexo->startTransaction(&status, sizeof tpb, tpb);
        std::vector<Firebird::IStatement *> comandos(textos.size(), nullptr);
        std::vector<Firebird::IMessageMetadata *> metas(textos.size(), nullptr);
        const bool guarda = textos.size() < std::size_t(leituras);
        bool certo = true;
        for (int i = 0; i < leituras; ++i) {
            const std::size_t k = std::size_t(i) % textos.size();
            if (!comandos[k]) {
                comandos[k] = anexo->prepare(&status, transacao, 0, textos[k].constData(), 3,
                                             Firebird::IStatement::PREPARE_PREFETCH_METADATA);
                metas[k] = comandos[k]->getOutputMetadata(&status);
            }
            std::vector<unsigned char> linha(metas[k]->getMessageLength(&status));
            Firebird::IResultSet *cursor =
                comandos[k]->openCursor(&status, transacao, nullptr, nullptr, metas[k], 0);
            cursor->fetchNext(&status, linha.data());
            unsigned short tamanho = 0;
            const unsigned deslocamento = metas[k]->getOffset(&status, 0);
            std::memcpy(&tamanho, linha.data() + deslocamento, sizeof tamanho);
            const QString valor = QString::fromLatin1(
                reinterpret_cast<const char *>(linha.data() + deslocamento + 2), tamanho);
            certo = certo && valor == Esperado(int(k));
            cursor->close(&status);
            if (!guarda) {
                metas[k]->release();
                comandos[k]->free(&status);
                comandos[k] = nullptr;
            }
        }
        for (std::size_t k = 0; k < textos.size(); ++k)
            if (comandos[k]) {
                metas[k]->release();
                comandos[k]->free(&status);
            }
        transacao->commit(&status);
        return certo;
    }

private:
    Firebird::IMaster *mestre;
    Firebird::ThrowStatusWrapper status;
    Firebird::IAttachment *anexo = nullptr;
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // The data module tells failures in message boxes: recorded, and printed when a run fails.
    korva::AplicacaoGravadora &gravadora = korva::InstalaGravadora();
    qputenv("ISC_USER", qEnvironmentVariable("KORVA_DB_USUARIO", "SYSDBA").toUtf8());
    qputenv("ISC_PASSWORD", qEnvironmentVariable("KORVA_DB_SENHA", "ortlesamp").toUtf8());
    BancoTeste banco;
    QString insercoes = "SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
                        "WHILE (I < " +
                        QString::number(kLeituras) +
                        ") DO BEGIN\n"
                        "INSERT INTO CONFIGURACAO VALUES ('M', 'I', 'P' || :I, 'valor ' || :I);\n"
                        "I = I + 1; END END^\nSET TERM ; ^\n";
    banco.isql(insercoes);

    gv_Database = banco.local();
    TDMServer modulo;
    LacoCliente laco(banco.local());
    std::vector<QByteArray> textos;
    for (int i = 0; i < kLeituras; ++i)
        textos.push_back(Texto(i).toLatin1());

    // Read i of a round asks key i % chaves: with 1,000 keys every text differs; with 10 the
    // same texts come again, and the loop prepares each once.
    auto compara = [&](int chaves) -> std::optional<double> {
        const std::vector<QByteArray> usados(textos.begin(), textos.begin() + chaves);
        const std::vector<korva::bench::Lado> lados{
            {"RetornaConteudoConfiguracao",
             [&] {
                 return korva::bench::Cronometra([&] {
                     bool certo = true;
                     for (int i = 0; i < kLeituras; ++i)
                         certo = certo && modulo.RetornaConteudoConfiguracao(
                                              "M", "I", QString("P%1").arg(i % chaves)) ==
                                              Esperado(i % chaves);
                     return certo;
                 });
             }},
            {"fbclient loop, one read-only transaction", [&] {
                 return korva::bench::Cronometra([&] { return laco.roda(usados, kLeituras); });
             }}};
        std::printf("%d single-value reads over %d keys, attachments made before the rounds; "
                    "load before: %s\n",
                    kLeituras, chaves, qPrintable(korva::bench::Carga()));
        const auto tempos = korva::bench::Intercala(7, lados);
        if (!tempos) {
            for (const auto &chamada : gravadora.chamadas())
                std::fprintf(stderr, "%s\n", qPrintable(chamada.texto));
            return std::nullopt;
        }
        const double razao = korva::bench::ImprimeRazoes(lados, *tempos).front();
        std::printf("load after: %s\n", qPrintable(korva::bench::Carga()));
        return razao;
    };
    const std::optional<double> distintas = compara(kLeituras);
    const std::optional<double> repetidas = distintas ? compara(10) : std::nullopt;
    if (!repetidas)
        return 1;
    std::printf("ratio reads / prepared loop: %.2f (goal <= 1.3: %s)\n", *distintas,
                *distintas <= 1.3 ? "met" : "MISSED");
    std::printf("ratio repeated reads / loop preparing each text once: %.2f\n", *repetidas);
    return 0;
}
