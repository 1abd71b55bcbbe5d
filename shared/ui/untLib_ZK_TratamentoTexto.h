#pragma once

#include <QString>

namespace korva {

// Name-style capitalisation of personal names, addresses and places written in Portuguese:
// "JOÃO DA SILVA" gives "João da Silva", "pedro ii" gives "Pedro II", "rua br 101" gives
// "Rua BR 101".
QString CapitulaTexto(const QString &Texto);

// True when the text, upper-cased, occurs in the permitted letters (A to Z, the accented
// capitals of Portuguese and neighbours, and the hyphen). An empty text is not permitted.
bool LetraPermitida(const QString &Texto);

// True when every character is a permitted letter, a blank or an apostrophe. Otherwise, with
// MostraMensagem, tells the user first, naming the field and the whole text tested.
bool ValidaSomenteLetras(const QString &Texto, bool MostraMensagem, const QString &NomeCampo);

// The text with every character dropped that is neither a permitted letter, a blank nor an
// apostrophe; the kept characters keep their case.
QString RemoveNaoPermitidos(const QString &Texto);

} // namespace korva
