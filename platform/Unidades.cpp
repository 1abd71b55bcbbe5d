#include "Unidades.h"

#include <QDir>

#include <algorithm>

namespace korva {

namespace {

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

} // namespace

QList<Unidade> TabelaUnidades() {
    QList<Unidade> tabela;
    const QString definicao = qEnvironmentVariable("KORVA_UNIDADES");
    for (const QString &item : definicao.split(';', Qt::SkipEmptyParts)) {
        const qsizetype igual = item.indexOf('=');
        const QString letra = item.left(igual).trimmed();
        const QString pasta = item.mid(igual + 1).trimmed();
        if (igual < 0 || letra.size() != 1 || !ehLetraUnidade(letra[0]) || pasta.isEmpty())
            continue;
        const QChar maiuscula = letra[0].toUpper();
        const bool repetida = std::any_of(tabela.cbegin(), tabela.cend(),
                                          [&](const Unidade &u) { return u.letra == maiuscula; });
        if (!repetida)
            tabela.append({maiuscula, QDir::cleanPath(pasta)});
    }
    if (tabela.isEmpty())
        tabela.append({QChar('C'), pastaPadraoC()});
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
    return tabela.first().letra;
}

QString CaminhoHost(const QString &caminho) {
    QString resto = caminho;
    resto.replace('\\', '/');
    if (!temLetraUnidade(caminho))
        return resto;
    const QChar letra = caminho[0].toUpper();
    for (const Unidade &u : TabelaUnidades()) {
        if (u.letra != letra)
            continue;
        resto = resto.mid(2);
        while (resto.startsWith('/'))
            resto.remove(0, 1);
        return resto.isEmpty() ? u.pasta : u.pasta + '/' + resto;
    }
    throw ErroUnidade(QString("A unidade %1: não está disponível nesta estação.").arg(letra));
}

} // namespace korva
