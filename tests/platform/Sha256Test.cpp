#include "platform/Sha256.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

using korva::Sha256;

namespace {

QString DeReferencia(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Streams of every size around the 1 MiB block give the digest of their whole content, the
// same from memory and from a device.
TEST(Sha256Test, DispositivoEMemoriaDaoOResumoDoConteudoTodo) {
    constexpr qsizetype kBloco = qsizetype(1) << 20;
    for (qsizetype tamanho :
         {qsizetype(0), qsizetype(3), kBloco - 1, kBloco, kBloco + 1, 3 * kBloco + 17}) {
        SCOPED_TRACE(tamanho);
        QByteArray bytes(tamanho, Qt::Uninitialized);
        for (qsizetype i = 0; i < tamanho; ++i)
            bytes[i] = char(i * 131 + i / 7);
        QBuffer dispositivo(&bytes);
        ASSERT_TRUE(dispositivo.open(QIODevice::ReadOnly));
        EXPECT_EQ(Sha256(dispositivo), DeReferencia(bytes));
        EXPECT_EQ(Sha256(bytes), DeReferencia(bytes));
    }
    EXPECT_EQ(Sha256(QByteArrayView("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256Test, LeituraQueFalhaNaoDaResumo) {
    QFile fechado(QStringLiteral("/nao-existe/arquivo"));
    EXPECT_EQ(Sha256(fechado), std::nullopt);
}

} // namespace
