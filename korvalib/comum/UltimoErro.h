#pragma once

#include "korvalib/comum/Texto.h"

#include <string>

namespace korvalib {

// The boundary's error policy: no exception leaves an export. An export that fails answers its
// neutral value, logs the detail under korva.lib and keeps the message as the calling thread's
// last error, which KorvaUltimoErro hands out; an export that succeeds empties it.

// The calling thread's last error, Windows-1252 bytes; empty after a call that succeeded.
const std::string &UltimoErro() noexcept;

// Records the exception being handled as the failure of the export `nome`. Call only inside a
// catch block.
void RegistraFalha(const char *nome) noexcept;

// The last call of this thread succeeded.
void LimpaUltimoErro() noexcept;

// Runs the body of an export: answers what it answers, or `neutro` when it fails.
template <typename Resultado, typename Corpo>
Resultado Exporta(const char *nome, Resultado neutro, Corpo &&corpo) noexcept {
    try {
        Resultado resultado = corpo();
        LimpaUltimoErro();
        return resultado;
    } catch (...) {
        RegistraFalha(nome);
        return neutro;
    }
}

// The same for an export without a result.
template <typename Corpo> void Exporta(const char *nome, Corpo &&corpo) noexcept {
    Exporta(nome, false, [&] {
        corpo();
        return true;
    });
}

// The same for an export with a text result: the text the body makes goes into the caller's
// variable; after a failure the variable holds the empty text.
template <typename Corpo>
void ExportaTexto(const char *nome, char **resultado, Corpo &&corpo) noexcept {
    if (!Exporta(nome, false, [&] {
            Entrega(resultado, corpo());
            return true;
        }))
        EntregaVazio(resultado);
}

} // namespace korvalib
