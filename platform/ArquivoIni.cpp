#include "platform/ArquivoIni.h"

#include "platform/Cp1252.h"
#include "platform/Erro.h"
#include "platform/ListaLinhas.h"

#include <QFileInfo>

namespace korva {

namespace {

// "[name]" of a section line, trimmed; null when the line is not a section line.
QString NomeSecao(const QString &linha) {
    const QString limpa = linha.trimmed();
    if (!limpa.startsWith('['))
        return QString();
    const qsizetype fim = limpa.indexOf(']');
    return (fim < 0 ? limpa.mid(1) : limpa.mid(1, fim - 1)).trimmed();
}

// The key name of a "key=value" line, trimmed; null when the line has no "=".
QString NomeChave(const QString &linha) {
    const qsizetype igual = linha.indexOf('=');
    return igual < 0 ? QString() : linha.left(igual).trimmed();
}

// Names are read trimmed: a name asked or written with blanks at its ends is the same name.
bool MesmoNome(const QString &a, const QString &b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

QString ValorLido(const QString &linha) {
    QString valor = linha.mid(linha.indexOf('=') + 1).trimmed();
    if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') &&
        valor.back() == valor.front())
        valor = valor.mid(1, valor.size() - 2);
    return valor;
}

QList<QString> CarregaTexto(const CaminhoLocal &caminho) {
    QList<QString> linhas;
    if (!QFileInfo::exists(caminho.texto()))
        return linhas;
    for (const QByteArray &bytes : CarregaLinhas(caminho))
        linhas.append(DeCp1252(bytes));
    return linhas;
}

void Salva(const CaminhoLocal &caminho, const QList<QString> &linhas) {
    QList<QByteArray> bytes;
    bytes.reserve(linhas.size());
    for (const QString &linha : linhas)
        bytes.append(ParaCp1252(linha));
    SalvaLinhas(caminho, bytes);
}

bool TemQuebraLinha(const QString &texto) {
    return texto.contains('\r') || texto.contains('\n');
}

// Why the line of a key, or of a new section, would not read back as written; null when it
// would. A line break would start new lines or sections; a "]" ends a section name, a "=" ends
// a key name, and a key line starting with "[" reads as a section.
QString MotivoRecusa(const QString &secao, const QString &chave, const QString &valor) {
    if (TemQuebraLinha(secao) || TemQuebraLinha(chave) || TemQuebraLinha(valor))
        return QStringLiteral("a seção, a chave ou o valor contém uma quebra de linha");
    if (secao.contains(']'))
        return QStringLiteral("o nome da seção contém \"]\"");
    if (chave.contains('='))
        return QStringLiteral("o nome da chave contém \"=\"");
    if (chave.trimmed().startsWith('['))
        return QStringLiteral("o nome da chave começa com \"[\"");
    return QString();
}

} // namespace

ArquivoIni::ArquivoIni(CaminhoLocal caminho) : caminhoArquivo(std::move(caminho)) {}

QString ArquivoIni::LeTexto(const QString &secao, const QString &chave,
                            const QString &padrao) const {
    QList<QString> linhas;
    try {
        linhas = CarregaTexto(caminhoArquivo);
    } catch (const Erro &) {
        return padrao;
    }
    bool naSecao = false;
    for (const QString &linha : linhas) {
        const QString secaoLinha = NomeSecao(linha);
        if (!secaoLinha.isNull())
            naSecao = MesmoNome(secaoLinha, secao);
        else if (naSecao && !NomeChave(linha).isNull() && MesmoNome(NomeChave(linha), chave))
            return ValorLido(linha);
    }
    return padrao;
}

QStringList ArquivoIni::Secoes() const {
    QStringList secoes;
    for (const QString &linha : CarregaTexto(caminhoArquivo)) {
        const QString secao = NomeSecao(linha);
        if (!secao.isNull() && !secoes.contains(secao, Qt::CaseInsensitive))
            secoes << secao;
    }
    return secoes;
}

QStringList ArquivoIni::Chaves(const QString &secao) const {
    QStringList chaves;
    bool naSecao = false;
    for (const QString &linha : CarregaTexto(caminhoArquivo)) {
        const QString secaoLinha = NomeSecao(linha);
        if (!secaoLinha.isNull())
            naSecao = MesmoNome(secaoLinha, secao);
        else if (naSecao && !NomeChave(linha).isNull() &&
                 !chaves.contains(NomeChave(linha), Qt::CaseInsensitive))
            chaves << NomeChave(linha);
    }
    return chaves;
}

void ArquivoIni::GravaTexto(const QString &secao, const QString &chave, const QString &valor) {
    if (const QString motivo = MotivoRecusa(secao, chave, valor); !motivo.isNull())
        throw Erro(QStringLiteral("Não foi possível gravar a chave \"%1\" no arquivo %2: %3.")
                       .arg(QString(chave).replace('\r', ' ').replace('\n', ' '),
                            caminhoArquivo.exibido(), motivo));
    QList<QString> linhas = CarregaTexto(caminhoArquivo);
    const QString novaLinha = chave.trimmed() + '=' + valor;
    qsizetype posicaoNova = -1; // a missing key goes after the last key of its section
    bool naSecao = false;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString secaoLinha = NomeSecao(linhas[i]);
        if (!secaoLinha.isNull()) {
            if (naSecao)
                break;
            naSecao = MesmoNome(secaoLinha, secao);
            if (naSecao)
                posicaoNova = i + 1;
        } else if (naSecao && !NomeChave(linhas[i]).isNull()) {
            if (MesmoNome(NomeChave(linhas[i]), chave)) {
                linhas[i] = novaLinha;
                Salva(caminhoArquivo, linhas);
                return;
            }
            posicaoNova = i + 1;
        }
    }
    if (posicaoNova < 0)
        linhas << '[' + secao.trimmed() + ']' << novaLinha;
    else
        linhas.insert(posicaoNova, novaLinha);
    Salva(caminhoArquivo, linhas);
}

} // namespace korva
