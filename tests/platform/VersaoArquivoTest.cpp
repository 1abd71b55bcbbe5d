#include "platform/VersaoArquivo.h"

#include "tests/support/PastaTemporaria.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace korva;

namespace {

// Little-endian bytes written at given offsets, the buffer growing as needed.
class Bytes {
public:
    Bytes &u16(qsizetype p, quint16 v) { return poe(p, &v, 2); }
    Bytes &u32(qsizetype p, quint32 v) { return poe(p, &v, 4); }
    Bytes &u64(qsizetype p, quint64 v) { return poe(p, &v, 8); }
    Bytes &texto(qsizetype p, const QByteArray &t) {
        cresce(p + t.size());
        dados.replace(p, t.size(), t);
        return *this;
    }
    QByteArray dados;

private:
    template <typename T> Bytes &poe(qsizetype p, const T *v, int n) {
        cresce(p + n);
        qToLittleEndian(*v, dados.data() + p);
        return *this;
    }
    void cresce(qsizetype tamanho) {
        if (dados.size() < tamanho)
            dados.append(tamanho - dados.size(), '\0');
    }
};

constexpr quint32 kAssinatura = 0xFEEF04BD;

// The 13 words of VS_FIXEDFILEINFO.
void InfoFixa(Bytes &b, qsizetype p, quint32 ms, quint32 ls, quint32 assinatura = kAssinatura) {
    b.u32(p, assinatura).u32(p + 4, 0x10000).u32(p + 8, ms).u32(p + 12, ls);
    b.u32(p + 16, ms).u32(p + 20, ls).u32(p + 24, 0x3F).u32(p + 32, 0x40004).u32(p + 36, 1);
    b.u32(p + 48, 0);
}

// Text as UTF-16 with its terminator.
QByteArray Utf16(const QString &texto) {
    QByteArray b;
    for (const QChar c : texto + QChar(0))
        b.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return b;
}

void Alinha(QByteArray &b) {
    b.append((4 - b.size() % 4) % 4, '\0');
}

// One block of a VS_VERSIONINFO tree: length, value length, type, key, value, children.
QByteArray BlocoVs(const QString &chave, bool texto, const QByteArray &valor, quint16 tamanhoValor,
                   const QList<QByteArray> &filhos = {}) {
    QByteArray b(6, '\0');
    b += Utf16(chave);
    Alinha(b);
    b += valor;
    for (const QByteArray &filho : filhos) {
        Alinha(b);
        b += filho;
    }
    qToLittleEndian(quint16(b.size()), b.data());
    qToLittleEndian(tamanhoValor, b.data() + 2);
    qToLittleEndian(quint16(texto ? 1 : 0), b.data() + 4);
    return b;
}

using Textos = QList<QPair<QString, QString>>;

// VS_VERSIONINFO with the fixed information and, when there are texts, a StringFileInfo with
// one table "041604E4" and a VarFileInfo.
QByteArray VsVersionInfo(quint32 ms, quint32 ls, quint32 assinatura, const Textos &textos) {
    Bytes fixa;
    InfoFixa(fixa, 0, ms, ls, assinatura);
    QList<QByteArray> filhos;
    if (!textos.isEmpty()) {
        QList<QByteArray> strings;
        for (const auto &[chave, valor] : textos)
            strings.append(BlocoVs(chave, true, Utf16(valor), quint16(valor.size() + 1)));
        filhos.append(
            BlocoVs("StringFileInfo", true, {}, 0, {BlocoVs("041604E4", true, {}, 0, strings)}));
        filhos.append(
            BlocoVs("VarFileInfo", true, {}, 0,
                    {BlocoVs("Translation", false, QByteArray("\x16\x04\xE4\x04", 4), 4)}));
    }
    return BlocoVs("VS_VERSION_INFO", false, fixa.dados, 52, filhos);
}

const Textos kTextos{{"CompanyName", "Empresa Ltda."},
                     {"FileDescription", "Descrição com acentos"},
                     {"ProductName", "Produto"},
                     {"ProductVersion", "5.1"},
                     {"Vazio", ""}};

struct OpcoesPe {
    bool pe32Mais = false;
    bool comRecursos = true;
    quint32 assinatura = kAssinatura;
    Textos textos = {};
};

// A Windows PE image with one section ".rsrc" whose resource tree holds an icon type (to be
// passed over) and the version type: name 1, language 0x0416, VS_VERSIONINFO with the fixed
// information of version 5.1.2600.1.
QByteArray MontaPe(const OpcoesPe &o) {
    Bytes b;
    constexpr qsizetype kPe = 0x40;
    b.texto(0, "MZ").u32(0x3C, kPe);
    const quint16 tamanhoOpcional = o.pe32Mais ? 240 : 224;
    b.texto(kPe, QByteArray("PE\0\0", 4)).u16(kPe + 4, o.pe32Mais ? 0x8664 : 0x14C);
    b.u16(kPe + 6, 1).u16(kPe + 20, tamanhoOpcional);
    const qsizetype opcional = kPe + 24;
    b.u16(opcional, o.pe32Mais ? 0x20B : 0x10B);
    const qsizetype diretorios = opcional + (o.pe32Mais ? 112 : 96);
    b.u32(diretorios - 4, 16);
    constexpr quint32 kRva = 0x1000;
    constexpr qsizetype kBruto = 0x200;
    constexpr quint32 kInfo = 0x60;
    const QByteArray info = VsVersionInfo((5 << 16) | 1, (2600 << 16) | 1, o.assinatura, o.textos);
    const quint32 tamanho = kInfo + quint32(info.size()); // the version information ends the file
    if (o.comRecursos)
        b.u32(diretorios + 2 * 8, kRva).u32(diretorios + 2 * 8 + 4, tamanho);
    const qsizetype secao = opcional + tamanhoOpcional;
    b.texto(secao, ".rsrc").u32(secao + 8, tamanho).u32(secao + 12, kRva);
    b.u32(secao + 16, tamanho).u32(secao + 20, kBruto);

    constexpr quint32 kDir = 0x80000000u;
    // Types: RT_ICON (3) and RT_VERSION (16), both leading to the same name directory.
    b.u16(kBruto + 14, 2).u32(kBruto + 16, 3).u32(kBruto + 20, kDir | 0x20);
    b.u32(kBruto + 24, 16).u32(kBruto + 28, kDir | 0x20);
    b.u16(kBruto + 0x20 + 14, 1).u32(kBruto + 0x30, 1).u32(kBruto + 0x34, kDir | 0x38);
    b.u16(kBruto + 0x38 + 14, 1).u32(kBruto + 0x48, 0x0416).u32(kBruto + 0x4C, 0x50);
    b.u32(kBruto + 0x50, kRva + kInfo).u32(kBruto + 0x54, quint32(info.size()));
    b.texto(kBruto + kInfo, info);
    return b.dados;
}

// An ELF file of the given class with the sections null, ".shstrtab" and ".korva_versao", which
// holds a VS_VERSIONINFO.
QByteArray MontaElf(bool e64, quint32 ms, quint32 ls, const Textos &textos = {}) {
    Bytes b;
    b.texto(0, "\x7F"
               "ELF")
        .texto(4, QByteArray(1, e64 ? 2 : 1))
        .texto(5, "\x01\x01");
    const QByteArray nomes("\0.shstrtab\0.korva_versao\0", 25);
    const QByteArray info = VsVersionInfo(ms, ls, kAssinatura, textos);
    const qsizetype posNomes = 0x80, posVersao = 0xA0;
    const qsizetype posTabela = (posVersao + info.size() + 7) & ~qsizetype(7);
    b.texto(posNomes, nomes);
    b.texto(posVersao, info);
    const qsizetype entrada = e64 ? 64 : 40;
    if (e64)
        b.u64(0x28, posTabela).u16(0x3A, 64).u16(0x3C, 3).u16(0x3E, 1);
    else
        b.u32(0x20, posTabela).u16(0x2E, 40).u16(0x30, 3).u16(0x32, 1);
    const auto secao = [&](int i, quint32 nome, quint32 tipo, quint64 pos, quint64 tam) {
        const qsizetype p = posTabela + i * entrada;
        b.u32(p, nome).u32(p + 4, tipo);
        if (e64)
            b.u64(p + 24, pos).u64(p + 32, tam).u64(p + 56, 0);
        else
            b.u32(p + 16, quint32(pos)).u32(p + 20, quint32(tam)).u32(p + 36, 0);
    };
    secao(0, 0, 0, 0, 0);
    secao(1, 1, 3, posNomes, nomes.size());
    secao(2, 11, 1, posVersao, info.size());
    return b.dados;
}

QMap<QString, QString> Mapa(const Textos &textos) {
    QMap<QString, QString> mapa;
    for (const auto &[chave, valor] : textos)
        mapa.insert(chave, valor);
    return mapa;
}

void ExpectVersao(const std::optional<VersaoArquivo> &v, quint16 a, quint16 b, quint16 c,
                  quint16 d) {
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->principal, a);
    EXPECT_EQ(v->secundaria, b);
    EXPECT_EQ(v->revisao, c);
    EXPECT_EQ(v->build, d);
}

} // namespace

TEST(VersaoArquivo, LeORecursoDeVersaoDeArquivosPe) {
    teste::PastaTemporaria pasta;
    ExpectVersao(LeVersaoArquivo(CaminhoLocal(pasta.grava("pe32.dll", MontaPe({})))), 5, 1, 2600,
                 1);
    ExpectVersao(
        LeVersaoArquivo(CaminhoLocal(pasta.grava("pe64.exe", MontaPe({.pe32Mais = true})))), 5, 1,
        2600, 1);
}

TEST(VersaoArquivo, LeOsTextosDeVersaoDePeEDeElf) {
    teste::PastaTemporaria pasta;
    for (const QByteArray &arquivo :
         {MontaPe({.textos = kTextos}), MontaPe({.pe32Mais = true, .textos = kTextos}),
          MontaElf(false, (5 << 16) | 1, (2600 << 16) | 1, kTextos),
          MontaElf(true, (5 << 16) | 1, (2600 << 16) | 1, kTextos)}) {
        const std::optional<InformacaoVersao> info =
            LeInformacaoVersao(CaminhoLocal(pasta.grava("arquivo", arquivo)));
        ASSERT_TRUE(info.has_value());
        ExpectVersao(info->numeros, 5, 1, 2600, 1);
        EXPECT_EQ(info->tabela, "041604E4");
        EXPECT_EQ(info->textos, Mapa(kTextos));
    }
    const std::optional<InformacaoVersao> semTextos =
        LeInformacaoVersao(CaminhoLocal(pasta.grava("sem-textos.dll", MontaPe({}))));
    ASSERT_TRUE(semTextos.has_value());
    ExpectVersao(semTextos->numeros, 5, 1, 2600, 1);
    EXPECT_TRUE(semTextos->tabela.isEmpty());
    EXPECT_TRUE(semTextos->textos.isEmpty());
}

// The version texts that korva_secao_versao writes; the maker fills three of them.
QMap<QString, QString> TextosDoBuild(const QString &descricao, const QString &versao,
                                     const QString &nomeInterno, const QString &nomeOriginal,
                                     const QString &produto, const QString &versaoProduto) {
    const QString empresa = QStringLiteral("MONTREL Vazevideder");
    return Mapa({{"CompanyName", empresa},
                 {"FileDescription", descricao},
                 {"FileVersion", versao},
                 {"InternalName", nomeInterno},
                 {"LegalCopyright", empresa},
                 {"LegalTrademarks", empresa},
                 {"OriginalFilename", nomeOriginal},
                 {"ProductName", produto},
                 {"ProductVersion", versaoProduto}});
}

// The build's version sections, as korva_secao_versao writes them: this program's (defaults)
// and the library's.
TEST(VersaoArquivo, BinariosDoBuildTrazemOsTextosDeVersao) {
    const std::optional<InformacaoVersao> programa =
        LeInformacaoVersao(CaminhoLocal(QCoreApplication::applicationFilePath()));
    const std::optional<InformacaoVersao> biblioteca =
        LeInformacaoVersao(CaminhoLocal(KORVALIB_ARQUIVO));
    ASSERT_TRUE(programa.has_value());
    ASSERT_TRUE(biblioteca.has_value());

    EXPECT_EQ(programa->tabela, "041604E4");
    EXPECT_EQ(programa->textos,
              TextosDoBuild("teste_platform_arquivos", "5.1.2600.1", "teste_platform_arquivos",
                            "teste_platform_arquivos", "KORVA", "5.1.2600"));
    ExpectVersao(biblioteca->numeros, 3, 1, 2, 4);
    EXPECT_EQ(biblioteca->tabela, "041604E4");
    EXPECT_EQ(biblioteca->textos, TextosDoBuild("KORVA Lib", "3.1.2.4", "KORVALIB.DLL", "KORVALIB",
                                                "KORVA Lib", "3.1.2"));
    EXPECT_EQ(TextoVersaoArquivo(CaminhoLocal(KORVALIB_ARQUIVO), "BUILD"), "3.1.2.4");
}

TEST(VersaoArquivo, PeSemRecursoOuComAssinaturaErradaNaoTemVersao) {
    teste::PastaTemporaria pasta;
    EXPECT_FALSE(
        LeVersaoArquivo(CaminhoLocal(pasta.grava("a.exe", MontaPe({.comRecursos = false})))));
    EXPECT_FALSE(
        LeVersaoArquivo(CaminhoLocal(pasta.grava("b.exe", MontaPe({.assinatura = 0xFEEF04BC})))));
}

TEST(VersaoArquivo, LeASecaoDeVersaoDeBinariosElf) {
    teste::PastaTemporaria pasta;
    ExpectVersao(LeVersaoArquivo(CaminhoLocal(QCoreApplication::applicationFilePath())), 5, 1, 2600,
                 1);
    ExpectVersao(LeVersaoArquivo(CaminhoLocal(pasta.grava("elf32", MontaElf(false, 0x10000, 8)))),
                 1, 0, 0, 8);
    ExpectVersao(
        LeVersaoArquivo(CaminhoLocal(pasta.grava("elf64", MontaElf(true, 0x30001, 0x20004)))), 3, 1,
        2, 4);
}

TEST(VersaoArquivo, ArquivoSemVersaoInexistenteOuQueNaoEArquivo) {
    teste::PastaTemporaria pasta;
    EXPECT_FALSE(
        LeVersaoArquivo(CaminhoLocal(pasta.grava("leiame.txt", "MZ não é um programa\r\n"))));
    EXPECT_FALSE(LeVersaoArquivo(CaminhoLocal(pasta.grava("vazio", ""))));
    EXPECT_FALSE(LeVersaoArquivo(CaminhoLocal(pasta.arquivo("falta.exe"))));
    EXPECT_FALSE(LeVersaoArquivo(CaminhoLocal(pasta.caminho())));
    EXPECT_FALSE(LeVersaoArquivo(CaminhoLocal("/dev/zero")));
}

// Every prefix of a good file, and the file with any one byte spoiled, is read without a
// crash or a read past the end; a truncated file never has a version. A spoiled file has no
// version, or the numbers its version information now holds, never any other: spoiled magic
// bytes or a spoiled signature leave it without one, a spoiled number is read as it is.
TEST(VersaoArquivo, ArquivosTruncadosOuDanificadosNaoQuebramALeitura) {
    teste::PastaTemporaria pasta;
    const QByteArray programa = [] {
        QFile f(QCoreApplication::applicationFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(programa.isEmpty());
    for (const double fracao : {0.1, 0.5, 0.99})
        EXPECT_FALSE(LeVersaoArquivo(
            CaminhoLocal(pasta.grava("x", programa.left(qsizetype(programa.size() * fracao))))));
    struct Caso {
        QByteArray bom;
        QList<qsizetype> magicos; // offsets of the format's magic bytes
    };
    const QList<qsizetype> pe = {0, 1, 0x40, 0x41, 0x42, 0x43}, elf = {0, 1, 2, 3};
    for (const Caso &c :
         {Caso{MontaPe({}), pe}, Caso{MontaPe({.pe32Mais = true, .textos = kTextos}), pe},
          Caso{MontaElf(false, 1, 2), elf}, Caso{MontaElf(true, 1, 2, kTextos), elf}}) {
        const QByteArray &bom = c.bom;
        const qsizetype info = bom.indexOf(QByteArray("\xBD\x04\xEF\xFE", 4));
        ASSERT_GT(info, 0);
        for (qsizetype n = 0; n < bom.size(); ++n)
            EXPECT_FALSE(LeVersaoArquivo(CaminhoLocal(pasta.grava("x", bom.left(n))))) << n;
        for (qsizetype i = 0; i < bom.size(); ++i) {
            QByteArray danificado = bom;
            danificado[i] = char(0xFF);
            const auto lida = LeVersaoArquivo(CaminhoLocal(pasta.grava("x", danificado)));
            if (c.magicos.contains(i) || (i >= info && i < info + 4)) {
                EXPECT_FALSE(lida) << "byte " << i;
                continue;
            }
            // A spoiled version number is read as it now is.
            EXPECT_TRUE(lida || i < info + 8 || i >= info + 16) << "byte " << i;
            if (lida) {
                const auto palavra = [&](qsizetype p) {
                    quint32 valor = 0;
                    for (qsizetype k = 3; k >= 0; --k)
                        valor = (valor << 8) | quint8(danificado.at(p + k));
                    return valor;
                };
                const quint32 ms = palavra(info + 8), ls = palavra(info + 12);
                EXPECT_EQ(lida->principal, ms >> 16) << "byte " << i;
                EXPECT_EQ(lida->secundaria, ms & 0xFFFF) << "byte " << i;
                EXPECT_EQ(lida->revisao, ls >> 16) << "byte " << i;
                EXPECT_EQ(lida->build, ls & 0xFFFF) << "byte " << i;
            }
        }
    }
}
