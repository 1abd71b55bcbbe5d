// 10,000 single-row inserts as one script through the script executor, against the same
// statements run by isql-fb in one transaction, in the same run. Goal: time ratio <= 1.0.

#include "BancoTeste.h"
#include "Medicao.h"
#include "Rodadas.h"
#include "TSQLConnection.h"
#include "untTransacoesBancoDados.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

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
        {"isql-fb, one transaction", [&] {
             limpa();
             return korva::bench::Cronometra([&] {
                 banco.isql(isql);
                 return true;
             });
         }}};
    std::printf("%d inserts, connection included in both; load before: %s\n", kLinhas,
                qPrintable(korva::bench::Carga()));
    const auto tempos = korva::bench::Intercala(5, lados);
    if (!tempos)
        return 1;
    const std::vector<double> razoes = korva::bench::ImprimeRazoes(lados, *tempos);
    std::printf("load after: %s\n", qPrintable(korva::bench::Carga()));
    std::printf("median ratio executor / isql-fb: %.2f (goal <= 1.0: %s)\n", razoes.front(),
                razoes.front() <= 1.0 ? "met" : "MISSED");
    return 0;
}
