#pragma once

#include "tests/support/PastaTemporaria.h"

#include "shared/ui/AplicacaoGravadora.h"

#include <QDir>

#include <gtest/gtest.h>

// Fixture: drives C and D mapped to fresh folders, a fresh recorder as application object.
class UnidadesDeTeste : public ::testing::Test {
protected:
    void SetUp() override {
        anterior = qgetenv("KORVA_UNIDADES");
        QDir().mkpath(raiz.arquivo("c"));
        QDir().mkpath(raiz.arquivo("d"));
        qputenv("KORVA_UNIDADES",
                QString("C=%1;D=%2").arg(raiz.arquivo("c"), raiz.arquivo("d")).toUtf8());
        app = &korva::InstalaGravadora();
    }
    void TearDown() override { qputenv("KORVA_UNIDADES", anterior); }

    // Host path of a path inside the folder of drive C or D: host('D', "KORVA/JOQ").
    QString host(QChar unidade, const QString &caminho = QString()) const {
        const QString pasta = raiz.arquivo(unidade == 'C' ? "c" : "d");
        return caminho.isEmpty() ? pasta : pasta + '/' + caminho;
    }

    korva::teste::PastaTemporaria raiz;
    korva::AplicacaoGravadora *app = nullptr;

private:
    QByteArray anterior;
};
