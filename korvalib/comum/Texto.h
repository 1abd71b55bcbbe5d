#pragma once

#include "platform/Caminho.h"

#include <QString>

#include <string_view>

namespace korvalib {

// Texts at the boundary: blocks of the shared allocator, a null pointer being the empty text.

// The bytes of an input text.
std::string_view Bytes(const char *texto);

// An input text decoded from Windows-1252.
QString Decodifica(const char *texto);

// An input text that names a host file, decoded from Windows-1252. Raises ErroExecucao when
// it holds a NUL byte: the system would read the name only up to there, another file.
korva::CaminhoLocal NomeDeArquivo(const char *texto);

// Stores a new text holding `valor` in the caller's variable and releases the variable's
// previous value, in that order, so the old value survives a failure. The empty value stores
// null; a null variable discards the value. Raises std::bad_alloc when no memory is left.
void Entrega(char **variavel, std::string_view valor);

// Releases the caller's variable and stores the empty text (null) there; a null variable is
// left alone.
void EntregaVazio(char **variavel) noexcept;

} // namespace korvalib
