// The data grid inside a fixed window: a long text narrows its column so that every column
// stays in sight, the cut text whole in its tooltip.

#include "installer/assistente/GradeDados.h"

#include <QHeaderView>
#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace korva::instalador;

TEST(GradeDados, TextoLongoEstreitaASuaColunaEMostraOTextoNaDica) {
    const QString longo = QString("Módulo de nome muito comprido ").repeated(2).trimmed();
    QStandardItemModel modelo(1, 4);
    modelo.setHorizontalHeaderLabels({"ID", "MODULO", "VERSAO", "INSTALADA"});
    const QStringList linha{"1", longo, "2.4.0.0", "2.3.0.0"};
    for (int c = 0; c < linha.size(); ++c)
        modelo.setItem(0, c, new QStandardItem(linha[c]));
    GradeDados grade;
    grade.setModel(&modelo);
    grade.resize(300, 120);
    grade.show();
    grade.AjustaColunas();

    EXPECT_LE(grade.horizontalHeader()->length(), grade.viewport()->width())
        << "every column in sight";
    const int versao = grade.columnWidth(2);
    grade.resizeColumnToContents(2);
    EXPECT_EQ(grade.columnWidth(2), versao) << "a short column keeps its width";

    EXPECT_EQ(grade.DicaDaCelula(modelo.index(0, 1)), longo);
    EXPECT_EQ(grade.DicaDaCelula(modelo.index(0, 2)), QString()) << "a text that fits";
}
