#pragma once

#include <QString>
#include <QtGlobal>

namespace korva {

// The server's status codes that the system reacts to (besides showing their text).
inline constexpr qint64 kIscLogin = 335544472;           // login refused
inline constexpr qint64 kIscErroES = 335544344;          // the database file cannot be opened
inline constexpr qint64 kIscConexaoRecusada = 335544421; // the link was refused
inline constexpr qint64 kIscErroDeRede = 335544721;      // the server cannot be reached
inline constexpr qint64 kIscLeituraDeRede = 335544726;   // the link broke while reading
inline constexpr qint64 kIscTabelaDesconhecida = 335544580;
inline constexpr int kSqlcodeObjetoDesconhecido = -204;
// The codes of a link to the server that could not be made or gave no answer.
inline constexpr qint64 kIscSemConexao[] = {kIscConexaoRecusada, kIscErroDeRede, kIscLeituraDeRede};

// Where an attach string ("servidor[/porta]:caminho") points: a path alone, or one that starts
// with a drive letter, is on this computer ("local"); without a port, the server's default.
struct EnderecoBanco {
    QString servidor;
    QString porta;
    QString caminho;
};
EnderecoBanco EnderecoDoBanco(const QString &database);

} // namespace korva
