/*
 * Turns a database failure into a line telling the person what to check, testing the error's codes
 * in a fixed order where the first match decides the text. EnderecoDoBanco splits the attach
 * string once, to name the server, port or path. ComDica joins such a hint under a message.
 */
#include "installer/database/DicaFalhaBanco.h"

#include "platform/dados/EDatabaseError.h"
#include "platform/dados/EnderecoBanco.h"

#include <algorithm>

namespace korva::instalador {

QString DicaFalhaBanco(const EDatabaseError &erro, const QString &database) {
    const EnderecoBanco destino = EnderecoDoBanco(database);
    if (erro.temCodigo(kIscLogin))
        return "Verifique o usuário e a senha do administrador do Firebird, dados nas variáveis "
               "KORVA_DB_USUARIO e KORVA_DB_SENHA.";
    if (erro.temCodigo(kIscErroES))
        return QString("Verifique se o arquivo %1 existe no servidor %2 e se o Firebird pode "
                       "abri-lo.")
            .arg(destino.caminho, destino.servidor);
    if (std::any_of(std::begin(kIscSemConexao), std::end(kIscSemConexao),
                    [&](qint64 codigo) { return erro.temCodigo(codigo); }))
        return QString("Verifique se o servidor %1 está ligado e acessível e se o Firebird atende "
                       "na porta %2.")
            .arg(destino.servidor, destino.porta);
    // The missing-table case matches either an error code or the statement's sqlcode, so a failure
    // that carries only one of the two still gets the hint.
    if (erro.temCodigo(kIscTabelaDesconhecida) || erro.sqlcode() == kSqlcodeObjetoDesconhecido)
        return QString("Verifique se %1 é o banco de dados do sistema: faltam nele as tabelas que "
                       "o instalador lê.")
            .arg(destino.caminho);
    return QString();
}

QString ComDica(const QString &texto, const QString &dica) {
    return dica.isEmpty() ? texto : texto + "\r\n" + dica;
}

} // namespace korva::instalador
