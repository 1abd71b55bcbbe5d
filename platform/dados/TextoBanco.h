#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korva {

// Text in the product database's columns, ISO8859_1: one byte a character. Bytes 0x80-0x9F,
// which Windows-1252 clients have stored for the characters of that code page (€, curly
// quotes, dashes, ...), read back as those characters.
QString DecodificaTextoBanco(const char *dados, qsizetype tamanho);
QString DecodificaTextoBanco(const QByteArray &bytes);

// The bytes of a text for the database; false when a character has no byte there (those of
// Windows-1252 beyond Latin-1 included), with its index in posicaoInvalida.
bool CodificaTextoBanco(const QString &texto, QByteArray &bytes, qsizetype &posicaoInvalida);

// The first words of a statement in upper case, blanks and comments skipped, up to the first
// sign that is no part of a word.
QStringList PrimeirasPalavras(const QString &sql, int quantas);

// The column a character of a statement's text is written into: the name before "=" or the
// column of an INSERT's list matching the value's place; empty when the character lies outside
// a quoted value or the statement does not say.
QString CampoDoCaractere(const QString &sql, qsizetype posicao);

// Whether a character of a statement's text is written: a value of an INSERT, UPDATE or
// MERGE that comes before any WHERE; a value compared or selected is not.
bool CaractereGravado(const QString &sql, qsizetype posicao);

// The Portuguese message for a character that the database cannot hold, naming the field
// when known, as written there or as used with it.
QString MensagemCaractereInvalido(const QString &texto, qsizetype posicao, const QString &campo,
                                  bool gravado);

} // namespace korva
