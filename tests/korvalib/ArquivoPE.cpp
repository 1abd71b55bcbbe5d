#include "tests/korvalib/ArquivoPE.h"

#include <QtEndian>

namespace korva::teste {

namespace {

constexpr quint32 kAlinhamentoArquivo = 0x200;
constexpr quint32 kRvaRecursos = 0x1000;
constexpr quint32 kDirecaoPE = 0x40; // e_lfanew
constexpr quint16 kTamanhoOpcional = 0xE0;
constexpr quint32 kRecursoVersao = 16;
constexpr quint32 kIdiomaPortuguesBrasil = 1046;
constexpr quint32 kSubdiretorio = 0x80000000u;

// Little-endian writer over a growing byte array.
class Escrita {
public:
    QByteArray bytes;

    void u16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        bytes.append(b, 2);
    }
    void u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    }
    void zeros(qsizetype n) { bytes.append(n, '\0'); }
    void completaAte(qsizetype tamanho) { zeros(tamanho - bytes.size()); }
    void u32Em(qsizetype posicao, quint32 v) { qToLittleEndian(v, bytes.data() + posicao); }
};

// A resource directory with one entry by number.
void Diretorio(Escrita &e, quint32 id, quint32 deslocamento) {
    e.zeros(12); // characteristics, date, version
    e.u16(0);    // named entries
    e.u16(1);    // entries by number
    e.u32(id);
    e.u32(deslocamento);
}

QByteArray InfoVersao(const NumerosVersao &v) {
    Escrita e;
    e.u16(0);  // wLength, filled in below
    e.u16(52); // wValueLength: VS_FIXEDFILEINFO
    e.u16(0);  // wType: binary
    for (char c : QByteArray("VS_VERSION_INFO"))
        e.u16(quint16(c));
    e.u16(0);
    e.completaAte(40); // value aligned to 32 bits
    e.u32(0xFEEF04BD);
    e.u32(0x00010000);
    const quint32 ms = quint32(v.principal) << 16 | v.secundaria;
    const quint32 ls = quint32(v.revisao) << 16 | v.build;
    e.u32(ms);
    e.u32(ls);
    e.u32(ms); // product version
    e.u32(ls);
    e.u32(0x3F);    // flags mask
    e.u32(0);       // flags
    e.u32(0x40004); // NT, 32-bit Windows
    e.u32(2);       // DLL
    e.zeros(12);    // subtype, date
    qToLittleEndian(quint16(e.bytes.size()), e.bytes.data());
    return e.bytes;
}

QByteArray SecaoRecursos(const std::optional<NumerosVersao> &versao) {
    Escrita e;
    if (!versao)
        return QByteArray(16, '\0'); // an empty directory that nothing points at
    Diretorio(e, kRecursoVersao, kSubdiretorio | 0x18);
    Diretorio(e, 1, kSubdiretorio | 0x30);
    Diretorio(e, kIdiomaPortuguesBrasil, 0x48);
    const QByteArray info = InfoVersao(*versao);
    e.u32(kRvaRecursos + 0x58); // data entry: address, size, code page, reserved
    e.u32(quint32(info.size()));
    e.zeros(8);
    e.completaAte(0x58);
    e.bytes += info;
    return e.bytes;
}

} // namespace

QByteArray MontaPE(std::optional<NumerosVersao> versao) {
    const QByteArray recursos = SecaoRecursos(versao);
    const quint32 tamanhoBruto = (quint32(recursos.size()) + kAlinhamentoArquivo - 1) /
                                 kAlinhamentoArquivo * kAlinhamentoArquivo;
    Escrita e;
    e.u16(0x5A4D); // "MZ"
    e.completaAte(0x3C);
    e.u32(kDirecaoPE);
    e.bytes += QByteArray("PE\0\0", 4);
    e.u16(0x14C); // i386
    e.u16(1);     // sections
    e.zeros(12);  // date, symbols
    e.u16(kTamanhoOpcional);
    e.u16(0x2102); // executable image, 32-bit, DLL
    const qsizetype opcional = e.bytes.size();
    e.u16(0x10B);      // PE32
    e.zeros(26);       // linker version, sizes, entry point, code and data bases
    e.u32(0x10000000); // image base
    e.u32(0x1000);     // section alignment
    e.u32(kAlinhamentoArquivo);
    e.u16(4); // operating system version 4.0
    e.zeros(6);
    e.u16(4); // subsystem version 4.0
    e.zeros(6);
    e.u32(kRvaRecursos + 0x1000); // image size
    e.u32(kAlinhamentoArquivo);   // header size
    e.u32(0);                     // checksum
    e.u16(2);                     // Windows GUI
    e.u16(0);
    e.zeros(20); // stack and heap sizes, loader flags
    e.u32(16);   // data directories
    e.completaAte(opcional + kTamanhoOpcional);
    if (versao) {
        const qsizetype diretorioRecursos = opcional + 96 + 2 * 8;
        e.u32Em(diretorioRecursos, kRvaRecursos);
        e.u32Em(diretorioRecursos + 4, quint32(recursos.size()));
    }
    e.bytes += QByteArray(".rsrc\0\0\0", 8);
    e.u32(quint32(recursos.size()));
    e.u32(kRvaRecursos);
    e.u32(tamanhoBruto);
    e.u32(kAlinhamentoArquivo);
    e.zeros(12);
    e.u32(0x40000040); // initialised data, readable
    e.completaAte(kAlinhamentoArquivo);
    e.bytes += recursos;
    e.completaAte(kAlinhamentoArquivo + tamanhoBruto);
    return e.bytes;
}

} // namespace korva::teste
