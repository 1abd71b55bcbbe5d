#pragma once

// The version information of a binary (a VS_VERSIONINFO block, laid out as in a Windows
// version resource), assembled at compile time. korva_secao_versao (KorvaVersao.cmake) puts
// it into the section ".korva_versao", where the version reader finds it.
//
// VS_VERSIONINFO       fixed information (VS_FIXEDFILEINFO)
//   StringFileInfo
//     <idioma>         one String a version text: CompanyName, FileDescription, ...
//   VarFileInfo
//     Translation      language and code page of the string table
//
// Each block is: length, value length, type (0 binary, 1 text), its key in UTF-16 with a
// terminator, padding to 32 bits, its value, then its children, each starting on 32 bits.
// Lengths are in bytes, except the value length of a text, in UTF-16 units with the
// terminator.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korva::versao {

struct Numeros {
    std::uint16_t principal, secundaria, revisao, build;
    std::uint32_t tipoArquivo; // 1 program, 2 library
};

struct Texto {
    std::u16string_view chave;
    std::u16string_view valor;
};

// Portuguese (Brazil), Windows-1252.
constexpr std::uint16_t kIdioma = 0x0416;
constexpr std::uint16_t kPaginaCodigo = 1252;

// Writes the block's bytes through `saida` (`byte(posicao, valor)`), answering its size; a
// counter that writes nothing gives the size first.
template <typename Saida> class Montagem {
public:
    explicit constexpr Montagem(Saida &saida) : saida(saida) {}

    constexpr std::size_t monta(const Numeros &n, const Texto *textos, std::size_t quantos) {
        bloco(
            u"VS_VERSION_INFO", 0, 52, [&] { fixa(n); },
            [&] {
                bloco(
                    u"StringFileInfo", 1, 0, [] {},
                    [&] {
                        bloco(
                            u"041604E4", 1, 0, [] {},
                            [&] {
                                for (std::size_t i = 0; i < quantos; ++i)
                                    bloco(
                                        textos[i].chave, 1, textos[i].valor.size() + 1,
                                        [&] { utf16(textos[i].valor); }, [] {});
                            });
                    });
                bloco(
                    u"VarFileInfo", 1, 0, [] {},
                    [&] {
                        bloco(
                            u"Translation", 0, 4,
                            [&] {
                                u16(kIdioma);
                                u16(kPaginaCodigo);
                            },
                            [] {});
                    });
            });
        return posicao;
    }

private:
    constexpr void u16(std::uint16_t v) {
        saida.byte(posicao++, std::uint8_t(v & 0xFF));
        saida.byte(posicao++, std::uint8_t(v >> 8));
    }
    constexpr void u32(std::uint32_t v) {
        u16(std::uint16_t(v & 0xFFFF));
        u16(std::uint16_t(v >> 16));
    }
    constexpr void utf16(std::u16string_view texto) {
        for (const char16_t c : texto)
            u16(std::uint16_t(c));
        u16(0);
    }
    constexpr void alinha() {
        while (posicao % 4 != 0)
            saida.byte(posicao++, 0);
    }

    template <typename Valor, typename Filhos>
    constexpr void bloco(std::u16string_view chave, std::uint16_t tipo, std::size_t tamanhoValor,
                         Valor valor, Filhos filhos) {
        alinha();
        const std::size_t inicio = posicao;
        u16(0); // the length, written at the end
        u16(std::uint16_t(tamanhoValor));
        u16(tipo);
        utf16(chave);
        alinha();
        valor();
        filhos();
        const std::size_t fim = posicao;
        posicao = inicio;
        u16(std::uint16_t(fim - inicio));
        posicao = fim;
    }

    constexpr void fixa(const Numeros &n) {
        const std::uint32_t ms = std::uint32_t(n.principal) << 16 | n.secundaria;
        const std::uint32_t ls = std::uint32_t(n.revisao) << 16 | n.build;
        for (const std::uint32_t palavra : {0xFEEF04BDu, 0x00010000u, ms, ls, ms, ls, 0x3Fu, 0u,
                                            0x40004u, n.tipoArquivo, 0u, 0u, 0u})
            u32(palavra);
    }

    Saida &saida;
    std::size_t posicao = 0;
};

struct Contador {
    constexpr void byte(std::size_t, std::uint8_t) {}
};

template <std::size_t N> struct Bytes {
    std::array<std::uint8_t, N> bytes{};
    constexpr void byte(std::size_t posicao, std::uint8_t valor) { bytes[posicao] = valor; }
};

template <std::size_t Quantos>
constexpr std::size_t Tamanho(const Numeros &n, const std::array<Texto, Quantos> &textos) {
    Contador contador;
    return Montagem<Contador>(contador).monta(n, textos.data(), Quantos);
}

template <std::size_t N, std::size_t Quantos>
constexpr std::array<std::uint8_t, N> Monta(const Numeros &n,
                                            const std::array<Texto, Quantos> &textos) {
    Bytes<N> saida;
    Montagem<Bytes<N>>(saida).monta(n, textos.data(), Quantos);
    return saida.bytes;
}

} // namespace korva::versao
