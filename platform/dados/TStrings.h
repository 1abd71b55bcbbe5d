#pragma once

#include <QString>
#include <QStringList>

namespace korva {

// A list of "name=value" lines, as the connection's parameter list keeps them.
class TStrings {
public:
    void BeginUpdate() { ++atualizando; }
    void EndUpdate() { --atualizando; }
    bool Atualizando() const { return atualizando > 0; }

    void Clear() { linhas.clear(); }
    void Add(const QString &linha) { linhas.append(linha); }
    int Count() const { return int(linhas.size()); }
    const QString &operator[](int indice) const { return linhas[indice]; }
    const QStringList &Linhas() const { return linhas; }

    // The value after the first "=" of the first line whose name matches, without regard to
    // case; empty when no line has that name.
    QString Values(const QString &nome) const;
    // Replaces the value of that line, or adds "nome=valor" when none has the name.
    void SetValue(const QString &nome, const QString &valor);

private:
    QStringList linhas;
    int atualizando = 0;
};

} // namespace korva
