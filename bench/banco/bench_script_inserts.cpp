// 10,000 single-row inserts as one script through the script executor, against the same
// statements run by isql-fb in one transaction, in the same run. Goal: time ratio <= 1.0.

#include "BancoTeste.h"
#include "Medicao.h"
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

    double nosso = 1e9, referencia = 1e9;
    for (int rodada = 0; rodada < 3; ++rodada) {
        limpa();
        nosso = std::min(nosso, korva::bench::MelhorTempo(1, [&] {
                             TSQLConnection conexao;
                             conexao.Params.Add("Database=" + banco.local());
                             conexao.Params.Add("ServerCharSet=ISO8859_1");
                             conexao.Open();
                             return TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(script, conexao,
                                                                                    true) == "OK";
                         }));
        limpa();
        referencia = std::min(referencia, korva::bench::MelhorTempo(1, [&] {
                                  banco.isql(isql);
                                  return true;
                              }));
    }
    std::printf("%d inserts, best of 3 (connection included in both)\n", kLinhas);
    std::printf("  TDB_ExecutaScriptNoBanco: %.3f s\n", nosso);
    std::printf("  isql-fb, one transaction: %.3f s\n", referencia);
    std::printf("  ratio executor / isql-fb: %.2f (goal <= 1.0)\n", nosso / referencia);
    return nosso > 0 && referencia > 0 ? 0 : 1;
}
