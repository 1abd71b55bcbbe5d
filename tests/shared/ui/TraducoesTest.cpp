// The application object makes Qt's own windows Portuguese and the locale Brazilian.

#include <QDate>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(Traducoes, TextosDoQtEmPortuguesEDatasENumerosDoBrasil) {
    QFileDialog dialogo;
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    auto *botoes = dialogo.findChild<QDialogButtonBox *>();
    ASSERT_NE(botoes, nullptr);
    EXPECT_EQ(botoes->button(QDialogButtonBox::Cancel)->text().remove('&'), "Cancelar");

    const QLocale local;
    EXPECT_EQ(local.toString(QDate(2026, 12, 13), QLocale::ShortFormat), "13/12/2026");
    EXPECT_EQ(local.toString(20.5, 'f', 1), "20,5");
    EXPECT_EQ(QString("%L1").arg(1234.5, 0, 'f', 1), "1.234,5");
}
