#include "platform/Caminho.h"

#include <QFile>

namespace korva {

namespace {

void RecusaNulo(const QString &caminho) {
    if (caminho.contains(QChar(0)))
        throw ErroUnidade(QStringLiteral("O caminho \"%1\" contém um caractere nulo.")
                              .arg(caminho.left(caminho.indexOf(QChar(0)))));
}

bool EhSeparador(QChar c, bool windows) {
    return c == '/' || (windows && c == '\\');
}

// base, one separator, nome: separators at the seam are not doubled.
QString Junta(const QString &base, QString nome, QChar separador, bool windows) {
    RecusaNulo(nome);
    qsizetype inicio = 0;
    while (inicio < nome.size() && EhSeparador(nome[inicio], windows))
        ++inicio;
    nome.remove(0, inicio);
    if (base.isEmpty())
        return nome;
    if (nome.isEmpty() || EhSeparador(base.back(), windows))
        return base + nome;
    return base + separador + nome;
}

} // namespace

CaminhoWindows::CaminhoWindows(QString texto) : caminho(std::move(texto)) {
    RecusaNulo(caminho);
}

CaminhoWindows CaminhoWindows::operator/(const QString &nome) const {
    return CaminhoWindows(Junta(caminho, nome, '\\', true));
}

QString CaminhoWindows::chave() const {
    QString chave = caminho.toCaseFolded();
    chave.replace('/', '\\');
    return chave;
}

CaminhoLocal::CaminhoLocal(QString host) : host(std::move(host)) {
    RecusaNulo(this->host);
    comoUsuario = this->host;
}

CaminhoLocal::CaminhoLocal(QString host, QString comoUsuario)
    : host(std::move(host)), comoUsuario(std::move(comoUsuario)) {}

QByteArray CaminhoLocal::nativo() const {
    return QFile::encodeName(host);
}

CaminhoLocal CaminhoLocal::operator/(const QString &nome) const {
    if (comoUsuario == host)
        return CaminhoLocal(Junta(host, nome, '/', false));
    return CaminhoLocal(Junta(host, nome, '/', false),
                        Junta(comoUsuario, QString(nome).replace('/', '\\'), '\\', true));
}

} // namespace korva
