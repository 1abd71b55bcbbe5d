#pragma once

#include "platform/Descritor.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

// Another run holding a system folder, as an installer run holds it: an exclusive lock on the
// folder itself, kept while the object lives.
class PastaTravada {
public:
    explicit PastaTravada(const QString &pastaHost)
        : pasta(::open(QFile::encodeName(pastaHost).constData(),
                       O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        EXPECT_TRUE(pasta.valido()) << pastaHost.toStdString();
        EXPECT_EQ(::flock(pasta.fd(), LOCK_EX), 0) << pastaHost.toStdString();
    }

private:
    korva::Descritor pasta;
};
