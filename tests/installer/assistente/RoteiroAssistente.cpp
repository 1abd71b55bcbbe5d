/*
 * Each scripted step finds the form's widget by object name and sends it real mouse and key events
 * through QTest, so the form's own handlers run. Lookups go through componente, which throws on a
 * missing name; the typed overload's qobject_cast gives null for a widget of another type.
 */
#include "tests/installer/assistente/RoteiroAssistente.h"

#include "installer/assistente/ufrmPrincipal.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <stdexcept>

using namespace korva::instalador;

QWidget *RoteiroAssistente::componente(const char *nome) const {
    auto *w = form.findChild<QWidget *>(nome);
    if (!w)
        throw std::runtime_error(std::string("componente ausente: ") + nome);
    return w;
}

QString RoteiroAssistente::paginaAtual() const {
    return componente<QStackedWidget>("PgCntrlPrincipal")->currentWidget()->objectName();
}

void RoteiroAssistente::clicaItem(const char *grupo, int item) {
    QRadioButton *botao = componente(grupo)->findChildren<QRadioButton *>().at(item);
    // The point (6, half the height) hits the round indicator, not the caption, e.g. (6, 10) for a
    // 20-pixel button.
    QTest::mouseClick(botao, Qt::LeftButton, {}, QPoint(6, botao->height() / 2));
}

void RoteiroAssistente::escolheUnidade(QChar letra) {
    auto *unidades = componente<QComboBox>("JvDrive");
    // findData returns -1 for a letter no item holds, leaving no drive chosen.
    unidades->setCurrentIndex(unidades->findData(letra));
}

void RoteiroAssistente::clica(const char *botao) {
    QTest::mouseClick(componente<QPushButton>(botao), Qt::LeftButton);
}

void RoteiroAssistente::digita(const char *campo, const QString &texto) {
    auto *edit = componente<QLineEdit>(campo);
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : texto)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void RoteiroAssistente::clicaLinhaModulo(int linha) {
    auto *grade = componente<QTableView>("DbGrdModulos");
    const QRect celula = grade->visualRect(grade->model()->index(linha, 0));
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
}
