#include "platform/Unidades.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace korva {

namespace {

const QString kFormaTabela = QStringLiteral("LETRA=/pasta/absoluta, itens separados por \";\" "
                                            "(por exemplo C=/srv/korva/c;D=/mnt/dados)");

QString pastaPadraoC() {
    QString dados = qEnvironmentVariable("XDG_DATA_HOME");
    if (dados.isEmpty())
        dados = QDir::homePath() + "/.local/share";
    const QString pasta = dados + "/korva/drive_c";
    QDir().mkpath(pasta);
    return pasta;
}

bool ehLetraUnidade(QChar c) {
    return c.isLetter() && c.unicode() < 0x80;
}

// "C:" at the start of a path text.
bool temLetraUnidade(const QString &caminho) {
    return caminho.size() >= 2 && ehLetraUnidade(caminho[0]) && caminho[1] == ':';
}

[[noreturn]] void recusaItem(const QString &item, const QString &motivo) {
    throw ErroUnidade(
        QStringLiteral("A tabela de unidades KORVA_UNIDADES não é válida: o item \"%1\" %2. "
                       "A forma esperada é %3.")
            .arg(item, motivo, kFormaTabela));
}

Unidade leItem(const QString &item) {
    const qsizetype igual = item.indexOf('=');
    if (igual < 0)
        recusaItem(item, QStringLiteral("não tem \"=\""));
    const QString letra = item.left(igual).trimmed();
    const QString pasta = item.mid(igual + 1).trimmed();
    if (letra.size() != 1 || !ehLetraUnidade(letra[0]))
        recusaItem(item, QStringLiteral("não começa por uma letra de unidade"));
    if (pasta.isEmpty())
        recusaItem(item, QStringLiteral("não indica a pasta"));
    if (!QDir::isAbsolutePath(pasta))
        recusaItem(item, QStringLiteral("indica uma pasta relativa"));
    if (pasta.contains(QChar(0)))
        recusaItem(item, QStringLiteral("tem um caractere nulo"));
    const QString limpa = QDir::cleanPath(pasta);
    return {letra[0].toUpper(), limpa, QFileInfo(limpa).isDir()};
}

} // namespace

QList<Unidade> TabelaUnidades() {
    QList<Unidade> tabela;
    const QString definicao = qEnvironmentVariable("KORVA_UNIDADES");
    // A ";" at the end (or doubled) separates nothing: empty items are passed over.
    for (const QString &item : definicao.split(';', Qt::SkipEmptyParts)) {
        if (item.trimmed().isEmpty())
            continue;
        const Unidade unidade = leItem(item.trimmed());
        if (std::any_of(tabela.cbegin(), tabela.cend(),
                        [&](const Unidade &u) { return u.letra == unidade.letra; }))
            recusaItem(item.trimmed(), QStringLiteral("repete a unidade %1:").arg(unidade.letra));
        tabela.append(unidade);
    }
    if (tabela.isEmpty())
        tabela.append({QChar('C'), pastaPadraoC(), true});
    std::sort(tabela.begin(), tabela.end(),
              [](const Unidade &a, const Unidade &b) { return a.letra < b.letra; });
    return tabela;
}

QChar UnidadeInicial() {
    const QList<Unidade> tabela = TabelaUnidades();
    const QString atual = QDir::current().canonicalPath();
    for (const Unidade &u : tabela) {
        const QString pasta = QDir(u.pasta).canonicalPath();
        if (!pasta.isEmpty() && (atual == pasta || atual.startsWith(pasta + '/')))
            return u.letra;
    }
    const auto disponivel =
        std::find_if(tabela.cbegin(), tabela.cend(), [](const Unidade &u) { return u.disponivel; });
    return (disponivel != tabela.cend() ? *disponivel : tabela.first()).letra;
}

CaminhoLocal NoHost(const CaminhoWindows &windows) {
    const QString &caminho = windows.texto();
    QString resto = caminho;
    resto.replace('\\', '/');
    if (!temLetraUnidade(caminho))
        return CaminhoLocal(resto, caminho);
    const QChar letra = caminho[0].toUpper();
    const QList<Unidade> tabela = TabelaUnidades();
    const auto unidade = std::find_if(tabela.cbegin(), tabela.cend(),
                                      [&](const Unidade &u) { return u.letra == letra; });
    if (unidade == tabela.cend())
        throw ErroUnidade(QString("A unidade %1: não está disponível nesta estação.").arg(letra));

    // Every path text with a drive letter is taken from the drive's root.
    QStringList nomes;
    for (const QString &nome : resto.mid(2).split('/', Qt::SkipEmptyParts)) {
        if (nome == u".")
            continue;
        if (nome != u"..") {
            nomes.append(nome);
            continue;
        }
        if (nomes.isEmpty())
            throw ErroUnidade(
                QStringLiteral("O caminho \"%1\" sai da raiz da unidade %2:.").arg(caminho, letra));
        nomes.removeLast();
    }
    if (nomes.isEmpty())
        return CaminhoLocal(unidade->pasta, caminho);
    const QString raiz = unidade->pasta.endsWith('/') ? unidade->pasta : unidade->pasta + '/';
    return CaminhoLocal(raiz + nomes.join('/') + (resto.endsWith('/') ? "/" : ""), caminho);
}

} // namespace korva
