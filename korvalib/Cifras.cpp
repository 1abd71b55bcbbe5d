#include "korvalib/Cifras.h"

#include "korvalib/comum/Hexadecimal.h"

namespace korvalib {

namespace {

// The running key of the hexadecimal cipher.
class ChaveCorrente {
public:
    ChaveCorrente(std::uint32_t chave, std::uint32_t multiplicador, std::uint32_t incremento)
        : valor(chave), multiplicador(multiplicador), incremento(incremento) {}

    unsigned char mascara() const { return static_cast<unsigned char>(valor >> 8); }
    // Moves on with the code of the first hex digit of the pair just handled.
    void avanca(char primeiroDigito) {
        valor = (valor + static_cast<unsigned char>(primeiroDigito)) * multiplicador + incremento;
    }

private:
    std::uint32_t valor;
    std::uint32_t multiplicador;
    std::uint32_t incremento;
};

unsigned char ValorDigito(char digito) {
    const auto codigo = static_cast<unsigned char>(digito);
    return static_cast<unsigned char>(digito >= '0' && digito <= '9' ? codigo - 48 : codigo - 55);
}

enum class Sentido { Avanca, Recua };

std::string Desloca(std::string_view texto, std::uint16_t chave, Sentido sentido) {
    std::string resultado(texto);
    for (std::size_t i = 0; i < resultado.size(); ++i) {
        const auto passo = static_cast<unsigned char>((chave & 0xFFu) + i + 1);
        const auto byte = static_cast<unsigned char>(resultado[i]);
        resultado[i] = static_cast<char>(sentido == Sentido::Avanca ? byte + passo : byte - passo);
    }
    return resultado;
}

} // namespace

std::string EncriptaHex(std::string_view texto, std::uint32_t chave, std::uint32_t multiplicador,
                        std::uint32_t incremento) {
    ChaveCorrente k(chave, multiplicador, incremento);
    std::string resultado;
    resultado.reserve(texto.size() * 2);
    for (char c : texto) {
        AcrescentaHex(resultado, static_cast<unsigned char>(c) ^ k.mascara());
        k.avanca(resultado[resultado.size() - 2]);
    }
    return resultado;
}

std::string DecriptaHex(std::string_view texto, std::uint32_t chave, std::uint32_t multiplicador,
                        std::uint32_t incremento) {
    ChaveCorrente k(chave, multiplicador, incremento);
    std::string resultado;
    resultado.reserve(texto.size() / 2);
    for (std::size_t p = 0; p + 1 < texto.size(); p += 2) {
        const auto byte =
            static_cast<unsigned char>(16 * ValorDigito(texto[p]) + ValorDigito(texto[p + 1]));
        resultado += static_cast<char>(byte ^ k.mascara());
        k.avanca(texto[p]);
    }
    return resultado;
}

std::string DeslocaPosicional(std::string_view texto, std::uint16_t chave) {
    return Desloca(texto, chave, Sentido::Avanca);
}

std::string DesfazDeslocamentoPosicional(std::string_view texto, std::uint16_t chave) {
    return Desloca(texto, chave, Sentido::Recua);
}

} // namespace korvalib
