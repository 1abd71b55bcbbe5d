#include "platform/VersaoArquivo.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <vector>

namespace korva {

namespace {

// No single piece of the structures read here comes near this; a larger request means a
// damaged header, answered like a truncated file instead of with a huge allocation.
constexpr quint64 kMaiorLeitura = quint64(16) << 20;

// Offsets beyond any real file; rejecting them keeps offset arithmetic free of overflow.
constexpr quint64 kMaiorPosicao = quint64(1) << 62;

constexpr quint32 kAssinaturaInfoFixa = 0xFEEF04BD;
constexpr qsizetype kTamanhoInfoFixa = 13 * 4;

// Reads pieces of a file at given offsets; a piece that is not wholly inside the file is
// answered with nothing, so every offset taken from the file is checked before use.
class Leitor {
public:
    explicit Leitor(const QString &caminho) : arquivo(caminho) {
        // Only regular files: opening a FIFO would block and a device may never end.
        if (QFileInfo(caminho).isFile() && arquivo.open(QIODevice::ReadOnly))
            tamanho = quint64(arquivo.size());
    }

    std::optional<QByteArray> le(quint64 posicao, quint64 quantidade) {
        if (quantidade > kMaiorLeitura || quantidade > tamanho || posicao > tamanho - quantidade)
            return std::nullopt;
        if (!arquivo.seek(qint64(posicao)))
            return std::nullopt;
        QByteArray dados = arquivo.read(qint64(quantidade));
        if (quint64(dados.size()) != quantidade)
            return std::nullopt;
        return dados;
    }

private:
    QFile arquivo;
    quint64 tamanho = 0;
};

// Little-endian numbers inside a piece already read; callers read pieces of known size and
// index within them.
quint16 U16(const QByteArray &b, qsizetype p) {
    return qFromLittleEndian<quint16>(b.constData() + p);
}
quint32 U32(const QByteArray &b, qsizetype p) {
    return qFromLittleEndian<quint32>(b.constData() + p);
}
quint64 U64(const QByteArray &b, qsizetype p) {
    return qFromLittleEndian<quint64>(b.constData() + p);
}

// VS_FIXEDFILEINFO at the start of the piece: signature, structure version, then the file
// version as two 32-bit words (most significant first).
std::optional<VersaoArquivo> InfoFixa(const QByteArray &info) {
    if (info.size() < kTamanhoInfoFixa || U32(info, 0) != kAssinaturaInfoFixa)
        return std::nullopt;
    const quint32 ms = U32(info, 8);
    const quint32 ls = U32(info, 12);
    return VersaoArquivo{quint16(ms >> 16), quint16(ms & 0xFFFF), quint16(ls >> 16),
                         quint16(ls & 0xFFFF)};
}

// ---- VS_VERSIONINFO: the same block in a PE version resource and in our ELF section --------

// Blocks start on 32-bit boundaries, counted from the start of VS_VERSIONINFO.
qsizetype Alinha(qsizetype posicao) {
    return (posicao + 3) & ~qsizetype(3);
}

// One block of the tree: length, value length, type (1: text), key in UTF-16 with its
// terminator, padding, value, padding, children up to its end.
struct Bloco {
    QString chave;
    quint16 tamanhoValor;
    bool texto;
    qsizetype valor;  // where the value starts
    qsizetype filhos; // where the first child starts
    qsizetype fim;
};

// UTF-16 text from `inicio` up to its terminator or to `fim`, whichever comes first.
QString TextoUtf16(const QByteArray &b, qsizetype inicio, qsizetype fim) {
    QString texto;
    for (qsizetype p = inicio; fim - p >= 2 && U16(b, p) != 0; p += 2)
        texto.append(QChar(U16(b, p)));
    return texto;
}

// The block at `inicio`, which must end by `limite`; nothing when it does not fit.
std::optional<Bloco> LeBloco(const QByteArray &b, qsizetype inicio, qsizetype limite) {
    if (limite - inicio < 6)
        return std::nullopt;
    const quint16 tamanho = U16(b, inicio);
    if (tamanho < 6 || tamanho > limite - inicio)
        return std::nullopt;
    Bloco bloco{TextoUtf16(b, inicio + 6, inicio + tamanho),
                U16(b, inicio + 2),
                U16(b, inicio + 4) == 1,
                0,
                0,
                inicio + tamanho};
    const qsizetype fimChave = inicio + 6 + 2 * (bloco.chave.size() + 1);
    if (fimChave > bloco.fim)
        return std::nullopt; // a key without its terminator
    bloco.valor = Alinha(fimChave);
    bloco.filhos = Alinha(bloco.valor + bloco.tamanhoValor * (bloco.texto ? 2 : 1));
    return bloco;
}

// The children of a block, in order, as far as they are whole.
std::vector<Bloco> Filhos(const QByteArray &b, const Bloco &pai) {
    std::vector<Bloco> filhos;
    for (qsizetype p = pai.filhos; p < pai.fim;) {
        const std::optional<Bloco> filho = LeBloco(b, p, pai.fim);
        if (!filho)
            break;
        filhos.push_back(*filho);
        p = Alinha(filho->fim);
    }
    return filhos;
}

// VS_VERSIONINFO at the start of `b`: its fixed information, and the texts of the first
// string table of StringFileInfo.
std::optional<InformacaoVersao> InformacaoEmVsVersionInfo(const QByteArray &b) {
    const std::optional<Bloco> raiz = LeBloco(b, 0, b.size());
    if (!raiz || raiz->chave != QLatin1String("VS_VERSION_INFO") ||
        raiz->tamanhoValor < kTamanhoInfoFixa || raiz->valor + kTamanhoInfoFixa > raiz->fim)
        return std::nullopt;
    const std::optional<VersaoArquivo> numeros = InfoFixa(b.mid(raiz->valor, kTamanhoInfoFixa));
    if (!numeros)
        return std::nullopt;
    InformacaoVersao informacao{*numeros, {}, {}};
    for (const Bloco &filho : Filhos(b, *raiz)) {
        if (filho.chave != QLatin1String("StringFileInfo"))
            continue;
        const std::vector<Bloco> tabelas = Filhos(b, filho);
        if (tabelas.empty())
            break;
        informacao.tabela = tabelas.front().chave;
        for (const Bloco &texto : Filhos(b, tabelas.front()))
            informacao.textos.insert(texto.chave, TextoUtf16(b, texto.valor, texto.fim));
        break;
    }
    return informacao;
}

// ---- Windows PE: version resource -------------------------------------------------------

struct SecaoPe {
    quint32 enderecoVirtual;
    quint32 tamanhoBruto;
    quint32 posicaoBruta;
};

class ImagemPe {
public:
    explicit ImagemPe(Leitor &leitor) : leitor(leitor) {}

    std::optional<InformacaoVersao> informacao() {
        if (!leCabecalhos())
            return std::nullopt;
        // Resource tree: type RT_VERSION, then its first name, then its first language.
        constexpr quint32 kRtVersion = 16;
        const auto nomes = subdiretorio(0, kRtVersion);
        const auto idiomas = nomes ? subdiretorio(*nomes, std::nullopt) : std::nullopt;
        const auto folha = idiomas ? primeiraEntrada(*idiomas) : std::nullopt;
        if (!folha || (*folha & kSubdiretorio))
            return std::nullopt;
        const auto dados = leRva(quint64(rvaRecursos) + *folha, 16);
        if (!dados)
            return std::nullopt;
        const auto bloco = leRva(U32(*dados, 0), U32(*dados, 4));
        return bloco ? InformacaoEmVsVersionInfo(*bloco) : std::nullopt;
    }

private:
    static constexpr quint32 kSubdiretorio = 0x80000000u;

    bool leCabecalhos() {
        const auto dos = leitor.le(0, 64);
        if (!dos || U16(*dos, 0) != 0x5A4D) // "MZ"
            return false;
        const quint64 pe = U32(*dos, 0x3C);
        const auto coff = leitor.le(pe, 24);
        if (!coff || U32(*coff, 0) != 0x00004550) // "PE\0\0"
            return false;
        const quint16 quantasSecoes = U16(*coff, 6);
        const quint16 tamanhoOpcional = U16(*coff, 20);
        const auto opcional = leitor.le(pe + 24, tamanhoOpcional);
        if (!opcional || opcional->size() < 2)
            return false;
        // The data directories follow the fixed part, whose size depends on PE32 / PE32+.
        qsizetype posicaoQuantidade = 0;
        switch (U16(*opcional, 0)) {
        case 0x10B:
            posicaoQuantidade = 92;
            break;
        case 0x20B:
            posicaoQuantidade = 108;
            break;
        default:
            return false;
        }
        constexpr quint32 kDiretorioRecursos = 2;
        const qsizetype posicaoRecursos = posicaoQuantidade + 4 + kDiretorioRecursos * 8;
        if (opcional->size() < posicaoRecursos + 8 ||
            U32(*opcional, posicaoQuantidade) <= kDiretorioRecursos)
            return false;
        rvaRecursos = U32(*opcional, posicaoRecursos);
        if (rvaRecursos == 0)
            return false;
        const auto tabela = leitor.le(pe + 24 + tamanhoOpcional, quint64(quantasSecoes) * 40);
        if (!tabela)
            return false;
        for (qsizetype s = 0; s < quantasSecoes; ++s)
            secoes.push_back(
                {U32(*tabela, s * 40 + 12), U32(*tabela, s * 40 + 16), U32(*tabela, s * 40 + 20)});
        return true;
    }

    // Bytes at a relative virtual address, found through the section whose file data holds
    // them whole.
    std::optional<QByteArray> leRva(quint64 rva, quint64 quantidade) {
        for (const SecaoPe &s : secoes) {
            if (rva >= s.enderecoVirtual && quantidade <= s.tamanhoBruto &&
                rva - s.enderecoVirtual <= s.tamanhoBruto - quantidade)
                return leitor.le(quint64(s.posicaoBruta) + (rva - s.enderecoVirtual), quantidade);
        }
        return std::nullopt;
    }

    // The entries (8 bytes each: name or id, then offset) of the resource directory at an
    // offset inside the resource data.
    std::optional<QByteArray> entradas(quint32 deslocamento) {
        const auto cabecalho = leRva(quint64(rvaRecursos) + deslocamento, 16);
        if (!cabecalho)
            return std::nullopt;
        const quint64 quantas = quint64(U16(*cabecalho, 12)) + U16(*cabecalho, 14);
        return leRva(quint64(rvaRecursos) + deslocamento + 16, quantas * 8);
    }

    std::optional<quint32> primeiraEntrada(quint32 deslocamento) {
        const auto lista = entradas(deslocamento);
        if (!lista || lista->isEmpty())
            return std::nullopt;
        return U32(*lista, 4);
    }

    // The subdirectory of the first entry, or of the first entry with the numeric id asked.
    std::optional<quint32> subdiretorio(quint32 deslocamento, std::optional<quint32> id) {
        const auto lista = entradas(deslocamento);
        if (!lista)
            return std::nullopt;
        for (qsizetype p = 0; p < lista->size(); p += 8) {
            const quint32 nome = U32(*lista, p);
            const quint32 destino = U32(*lista, p + 4);
            if (id && ((nome & kSubdiretorio) || nome != *id))
                continue;
            if (!(destino & kSubdiretorio))
                return std::nullopt;
            return destino & ~kSubdiretorio;
        }
        return std::nullopt;
    }

    Leitor &leitor;
    quint32 rvaRecursos = 0;
    std::vector<SecaoPe> secoes;
};

// ---- ELF: the ".korva_versao" section that our build adds ---------------------------------

class ImagemElf {
public:
    explicit ImagemElf(Leitor &leitor) : leitor(leitor) {}

    std::optional<InformacaoVersao> informacao() {
        const auto ident = leitor.le(0, 16);
        constexpr char kClasse32 = 1, kClasse64 = 2, kLittleEndian = 1;
        if (!ident ||
            !ident->startsWith("\x7F"
                               "ELF") ||
            ident->at(5) != kLittleEndian ||
            (ident->at(4) != kClasse32 && ident->at(4) != kClasse64))
            return std::nullopt;
        e64 = ident->at(4) == kClasse64;
        const auto cabecalho = leitor.le(0, e64 ? 64 : 52);
        if (!cabecalho)
            return std::nullopt;
        const quint64 posicaoTabela = e64 ? U64(*cabecalho, 0x28) : U32(*cabecalho, 0x20);
        tamanhoEntrada = U16(*cabecalho, e64 ? 0x3A : 0x2E);
        quint64 quantas = U16(*cabecalho, e64 ? 0x3C : 0x30);
        quint32 indiceNomes = U16(*cabecalho, e64 ? 0x3E : 0x32);
        if (posicaoTabela == 0 || posicaoTabela > kMaiorPosicao || tamanhoEntrada < (e64 ? 64 : 40))
            return std::nullopt;
        // Extended numbering: the real count and name-table index live in section 0.
        const auto zero = secao(posicaoTabela, 0);
        if (!zero)
            return std::nullopt;
        if (quantas == 0)
            quantas = zero->tamanho;
        constexpr quint32 kSemIndice = 0xFFFF;
        if (indiceNomes == kSemIndice)
            indiceNomes = zero->ligacao;
        if (indiceNomes >= quantas || quantas > kMaiorLeitura / tamanhoEntrada)
            return std::nullopt;
        const auto nomes = secao(posicaoTabela, indiceNomes);
        if (!nomes)
            return std::nullopt;
        for (quint64 i = 1; i < quantas; ++i) {
            const auto s = secao(posicaoTabela, i);
            if (!s)
                return std::nullopt;
            if (temNome(*nomes, s->nome))
                return conteudo(*s);
        }
        return std::nullopt;
    }

private:
    struct Secao {
        quint32 nome;
        quint32 tipo;
        quint64 posicao;
        quint64 tamanho;
        quint32 ligacao;
    };

    std::optional<Secao> secao(quint64 posicaoTabela, quint64 indice) {
        const auto s = leitor.le(posicaoTabela + indice * tamanhoEntrada, tamanhoEntrada);
        if (!s)
            return std::nullopt;
        const Secao lida =
            e64 ? Secao{U32(*s, 0), U32(*s, 4), U64(*s, 24), U64(*s, 32), U32(*s, 40)}
                : Secao{U32(*s, 0), U32(*s, 4), U32(*s, 16), U32(*s, 20), U32(*s, 24)};
        if (lida.posicao > kMaiorPosicao)
            return std::nullopt;
        return lida;
    }

    bool temNome(const Secao &nomes, quint32 posicaoNome) {
        static const QByteArray procurado = QByteArrayLiteral(".korva_versao");
        const quint64 quantidade = quint64(procurado.size()) + 1; // with its terminator
        if (posicaoNome > nomes.tamanho || nomes.tamanho - posicaoNome < quantidade)
            return false;
        const auto nome = leitor.le(nomes.posicao + posicaoNome, quantidade);
        return nome && nome->startsWith(procurado) && nome->at(procurado.size()) == '\0';
    }

    std::optional<InformacaoVersao> conteudo(const Secao &s) {
        constexpr quint32 kShtNobits = 8;
        if (s.tipo == kShtNobits)
            return std::nullopt;
        const auto bloco = leitor.le(s.posicao, s.tamanho);
        return bloco ? InformacaoEmVsVersionInfo(*bloco) : std::nullopt;
    }

    Leitor &leitor;
    bool e64 = false;
    quint16 tamanhoEntrada = 0;
};

} // namespace

std::optional<InformacaoVersao> LeInformacaoVersao(const CaminhoLocal &caminho) {
    Leitor leitor(caminho.texto());
    const auto marca = leitor.le(0, 4);
    if (!marca)
        return std::nullopt;
    if (marca->startsWith("MZ"))
        return ImagemPe(leitor).informacao();
    if (marca->startsWith("\x7F"
                          "ELF"))
        return ImagemElf(leitor).informacao();
    return std::nullopt;
}

std::optional<VersaoArquivo> LeVersaoArquivo(const CaminhoLocal &caminho) {
    const std::optional<InformacaoVersao> informacao = LeInformacaoVersao(caminho);
    if (!informacao)
        return std::nullopt;
    return informacao->numeros;
}

namespace {

bool ModoBuild(const QString &modo) {
    const QString kBuild = QStringLiteral("BUILD");
    if (modo.size() != kBuild.size())
        return false;
    for (qsizetype i = 0; i < modo.size(); ++i) {
        const QChar c = modo[i];
        const QChar maiuscula = (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 'a' + 'A') : c;
        if (maiuscula != kBuild[i])
            return false;
    }
    return true;
}

} // namespace

QString TextoVersaoArquivo(const CaminhoLocal &caminho, const QString &modo) {
    const VersaoArquivo v = LeVersaoArquivo(caminho).value_or(VersaoArquivo{});
    QString texto = QString("%1.%2.%3").arg(v.principal).arg(v.secundaria).arg(v.revisao);
    if (ModoBuild(modo))
        texto += QString(".%1").arg(v.build);
    return texto;
}

} // namespace korva
