#pragma once

#include <QByteArray>

namespace korva::teste {

// A text of the shared allocator owned by a test: made from bytes (NUL bytes included),
// usable as an input text or as a result variable, released at the end.
class TextoMM {
public:
    TextoMM() = default;
    explicit TextoMM(const QByteArray &bytes);
    ~TextoMM();
    TextoMM(const TextoMM &) = delete;
    TextoMM &operator=(const TextoMM &) = delete;

    const char *get() const { return texto; }
    char **endereco() { return &texto; }
    QByteArray bytes() const;

private:
    char *texto = nullptr;
};

// The text result of an export called with `argumentos` and a fresh result variable.
template <typename Funcao, typename... Argumentos>
QByteArray Resultado(Funcao funcao, Argumentos... argumentos) {
    TextoMM resultado;
    funcao(argumentos..., resultado.endereco());
    return resultado.bytes();
}

} // namespace korva::teste
