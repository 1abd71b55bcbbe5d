// 10,000 single-row inserts as one script through the script executor, against the same
// statements run by isql-fb in one transaction and by a bare loop over the Firebird client
// that executes each text in one transaction, in the same run. Goals: time ratio <= 1.0
// against isql-fb, <= 1.2 against the loop.

#include "bench/comum/Medicao.h"
#include "bench/comum/Rodadas.h"
#include "tests/database/BancoTeste.h"

#include "installer/database/untTransacoesBancoDados.h"

#include "platform/dados/TSQLConnection.h"

#include <QCoreApplication>
#include <QStringList>

#include <ibase.h>

#include <cstdio>
#include <vector>

#include <firebird/Interface.h>

using namespace korva;

using namespace korva::instalador;

namespace {

// The reference loop: attach, one transaction, each text executed as it stands, commit.
bool LacoCliente(const QString &local, const std::vector<QByteArray> &textos) {
    using namespace Firebird;
    IMaster *mestre = fb_get_master_interface();
    ThrowStatusWrapper status(mestre->getStatus());
    IXpbBuilder *dpb =
        mestre->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name,
                      qEnvironmentVariable("KORVA_DB_USUARIO", "SYSDBA").toUtf8().constData());
    dpb->insertString(&status, isc_dpb_password,
                      qEnvironmentVariable("KORVA_DB_SENHA", "ortlesamp").toUtf8().constData());
    dpb->insertString(&status, isc_dpb_lc_ctype, "ISO8859_1");
    IAttachment *anexo = mestre->getDispatcher()->attachDatabase(
        &status, local.toLocal8Bit().constData(), dpb->getBufferLength(&status),
        dpb->getBuffer(&status));
    dpb->dispose();
    ITransaction *transacao = anexo->startTransaction(&status, 0, nullptr);
    for (const QByteArray &texto : textos)
        anexo->execute(&status, transacao, 0, texto.constData(), 3, nullptr, nullptr, nullptr,
                       nullptr);
    transacao->commit(&status);
    anexo->detach(&status);
    status.dispose();
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    constexpr int kLinhas = 10000;
    BancoTeste banco;
    banco.isql("CREATE TABLE BENCH (ID INTEGER NOT NULL PRIMARY KEY, TEXTO VARCHAR(60), "
               "VALOR NUMERIC(15, 2));");
    QStringList comandos;
    for (int i = 1; i <= kLinhas; ++i)
        comandos << QString(
                        "INSERT INTO BENCH (ID, TEXTO, VALOR) VALUES (%1, 'linha %1 d''exemplo', "
                        "%1.25)")
                        .arg(i);

    auto limpa = [&] { banco.isql("DELETE FROM BENCH;"); };
    const QString script = comandos.join(RetornaSeparadorScript());
    const QString isql = comandos.join(";\n") + ";";
    std::vector<QByteArray> textos;
    for (const QString &comando : comandos)
        textos.push_back(comando.toLatin1());

    const std::vector<korva::bench::Lado> lados{
        {"TDB_ExecutaScriptNoBanco",
         [&] {
             limpa();
             return korva::bench::Cronometra([&] {
                 TSQLConnection conexao;
                 conexao.Params.Add("Database=" + banco.local());
                 conexao.Params.Add("ServerCharSet=ISO8859_1");
                 conexao.Open();
                 return TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(script, conexao, true) ==
                        "OK";
             });
         }},
        {"isql-fb, one transaction",
         [&] {
             limpa();
             return korva::bench::Cronometra([&] {
                 banco.isql(isql);
                 return true;
             });
         }},
        {"fbclient loop, one transaction", [&] {
             limpa();
             return korva::bench::Cronometra([&] { return LacoCliente(banco.local(), textos); });
         }}};
    std::printf("%d inserts, connection included in both; load before: %s\n", kLinhas,
                qPrintable(korva::bench::Carga()));
    const auto tempos = korva::bench::Intercala(5, lados);
    if (!tempos)
        return 1;
    const std::vector<double> razoes = korva::bench::ImprimeRazoes(lados, *tempos);
    std::printf("load after: %s\n", qPrintable(korva::bench::Carga()));
    std::printf("median ratio executor / isql-fb: %.2f (goal <= 1.0: %s)\n", razoes[0],
                razoes[0] <= 1.0 ? "met" : "MISSED");
    std::printf("median ratio executor / fbclient loop: %.2f (goal <= 1.2: %s)\n", razoes[1],
                razoes[1] <= 1.2 ? "met" : "MISSED");
    return 0;
}
