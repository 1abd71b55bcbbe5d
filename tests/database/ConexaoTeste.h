#pragma once

#include "tests/database/BancoTeste.h"

#include "platform/dados/TSQLConnection.h"
#include "platform/dados/TSQLDataSet.h"

using namespace korva;

// A connection opened on the suite's database, and a one-value reader.
inline void AbreConexaoTeste(TSQLConnection &conexao, const BancoTeste &banco) {
    conexao.Params.Add("Database=" + banco.local());
    conexao.Params.Add("ServerCharSet=ISO8859_1");
    conexao.Open();
}

// The first column of the first row as text; "<nenhum>" without a row, "<NULL>" for NULL.
inline QString ValorUnico(TSQLConnection &conexao, const QString &sql) {
    TSQLDataSet consulta;
    consulta.SQLConnection = &conexao;
    consulta.setCommandText(sql);
    consulta.Open();
    const QString valor = consulta.IsEmpty()            ? QString("<nenhum>")
                          : consulta.Fields(0).IsNull() ? QString("<NULL>")
                                                        : consulta.Fields(0).AsString();
    consulta.Close();
    return valor;
}
