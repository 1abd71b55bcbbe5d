#include "installer/database/DicaFalhaBanco.h"

#include "platform/dados/EDatabaseError.h"

#include <initializer_list>

namespace {

// The server's codes for the failures a technician meets most.
constexpr qint64 kIscLogin = 335544472;
constexpr qint64 kIscErroES = 335544344;
constexpr qint64 kIscErroDeRede = 335544721;
constexpr qint64 kIscConexaoRecusada = 335544421;
constexpr qint64 kIscLeituraDeRede = 335544726;
constexpr qint64 kIscTabelaDesconhecida = 335544580;
constexpr int kSqlcodeObjetoDesconhecido = -204;

bool TemAlgum(const EDatabaseError &erro, std::initializer_list<qint64> codigos) {
    for (const qint64 codigo : codigos)
        if (erro.temCodigo(codigo))
            return true;
    return false;
}

struct Destino {
    QString servidor;
    QString porta;
    QString caminho;
};

// "servidor/porta:caminho"; a path alone (or one that starts with a drive letter) is local.
Destino DestinoDoBanco(const QString &database) {
    const qsizetype doisPontos = database.indexOf(':');
    if (doisPontos <= 1)
        return {"local", "3050", database};
    const QString servidor = database.left(doisPontos);
    return {servidor.section('/', 0, 0),
            servidor.section('/', 1, 1).isEmpty() ? QString("3050") : servidor.section('/', 1, 1),
            database.mid(doisPontos + 1)};
}

} // namespace

QString DicaFalhaBanco(const EDatabaseError &erro, const QString &database) {
    const Destino destino = DestinoDoBanco(database);
    if (erro.temCodigo(kIscLogin))
        return "Verifique o usuário e a senha do administrador do Firebird, dados nas variáveis "
               "KORVA_DB_USUARIO e KORVA_DB_SENHA.";
    if (erro.temCodigo(kIscErroES))
        return QString("Verifique se o arquivo %1 existe no servidor %2 e se o Firebird pode "
                       "abri-lo.")
            .arg(destino.caminho, destino.servidor);
    if (TemAlgum(erro, {kIscErroDeRede, kIscConexaoRecusada, kIscLeituraDeRede}))
        return QString("Verifique se o servidor %1 está ligado e acessível e se o Firebird atende "
                       "na porta %2.")
            .arg(destino.servidor, destino.porta);
    if (erro.temCodigo(kIscTabelaDesconhecida) || erro.sqlcode() == kSqlcodeObjetoDesconhecido)
        return QString("Verifique se %1 é o banco de dados do sistema: faltam nele as tabelas que "
                       "o instalador lê.")
            .arg(destino.caminho);
    return QString();
}

QString ComDica(const QString &texto, const QString &dica) {
    return dica.isEmpty() ? texto : texto + "\r\n" + dica;
}
