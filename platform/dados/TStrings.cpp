/*
 * Reads and sets "name=value" lines by name through one search that compares each line's part
 * before its first "=" without regard to case.
 */
#include "platform/dados/TStrings.h"

namespace korva {

namespace {

qsizetype IndiceNome(const QStringList &linhas, const QString &nome) {
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        // A line without "=" never matches; for "a=b=c" the name is "a" and the value is "b=c".
        const qsizetype igual = linhas[i].indexOf('=');
        if (igual >= 0 && linhas[i].left(igual).compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

QString TStrings::Values(const QString &nome) const {
    const qsizetype i = IndiceNome(linhas, nome);
    return i < 0 ? QString() : linhas[i].mid(linhas[i].indexOf('=') + 1);
}

void TStrings::SetValue(const QString &nome, const QString &valor) {
    const qsizetype i = IndiceNome(linhas, nome);
    if (i < 0)
        linhas.append(nome + '=' + valor);
    else
        linhas[i] = nome + '=' + valor;
}

} // namespace korva
