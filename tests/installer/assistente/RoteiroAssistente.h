#pragma once

#include <QString>
#include <QWidget>

namespace korva::instalador {
class TForm1;
} // namespace korva::instalador

// Drives the wizard as an operator does: clicks on radio items, buttons and grid rows, a drive
// picked from the list, text typed key by key into the connection fields.
class RoteiroAssistente {
public:
    explicit RoteiroAssistente(korva::instalador::TForm1 &form) : form(form) {}

    // The component of that name; a missing one is an error of the script.
    QWidget *componente(const char *nome) const;
    template <typename T> T *componente(const char *nome) const {
        return qobject_cast<T *>(componente(nome));
    }

    QString paginaAtual() const;
    void clicaItem(const char *grupo, int item);
    void escolheUnidade(QChar letra);
    void clica(const char *botao);
    // Empties the field and types the text, one key a character.
    void digita(const char *campo, const QString &texto);
    // Clicks a row of the module grid.
    void clicaLinhaModulo(int linha);

private:
    korva::instalador::TForm1 &form;
};
