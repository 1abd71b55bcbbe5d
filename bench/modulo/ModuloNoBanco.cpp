#include "bench/modulo/ModuloNoBanco.h"

#include "tests/database/BancoTeste.h"

#include "platform/Caminho.h"
#include "platform/dados/TSQLConnection.h"
#include "platform/dados/TSQLDataSet.h"

using namespace korva;

void GuardaModuloNoBanco(const BancoTeste &banco, int numero, const QString &nome,
                         const QString &programa, const QString &arquivo) {
    banco.isql(
        QString("INSERT INTO UC_MODULOS VALUES (%1, '%2', '%3');").arg(numero).arg(nome, programa));
    TSQLConnection conexao;
    conexao.Params.Add("Database=" + banco.local());
    conexao.Params.Add("ServerCharSet=ISO8859_1");
    conexao.Open();
    TSQLDataSet insere;
    insere.SQLConnection = &conexao;
    insere.setCommandText(QString("INSERT INTO UC_VERSAO (UC_IDVERSAO, UC_IDMODULO, VERSAO, "
                                  "ARQUIVO) VALUES (%1, %1, '1.0', :ARQUIVO)")
                              .arg(numero));
    insere.Params.Add("ARQUIVO", TFieldType::ftBlob).LoadFromFile(korva::CaminhoLocal(arquivo));
    insere.ExecSQL();
    conexao.Close();
}
