#pragma once

#include <QObject>

#include <gtest/gtest.h>

// The child widget (or action) that a window names `nome`, as the tests reach a window's parts;
// a failure of the test when the window has none of that name and type.
template <typename T> T *Filho(const QObject &janela, const char *nome) {
    T *filho = janela.findChild<T *>(QString::fromLatin1(nome));
    EXPECT_NE(filho, nullptr) << nome;
    return filho;
}
