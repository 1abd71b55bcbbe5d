#include "shared/ui/AplicacaoGravadora.h"
#include "shared/ui/AplicacaoQt.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

// Test main: Qt offscreen (also when gtest_discover_tests runs the program without ctest's
// environment), a private runtime folder, and a recorder as application object so that no
// message box or pause ever waits.
int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir execucao(QDir::tempPath() + "/korva-teste-XXXXXX");
    setenv("XDG_RUNTIME_DIR", QFile::encodeName(execucao.path()).constData(), 0);
    korva::QApplicationKorva app(argc, argv);
    korva::InstalaGravadora();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
