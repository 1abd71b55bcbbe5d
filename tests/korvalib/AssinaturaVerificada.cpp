#include "AssinaturaVerificada.h"

#include <QCryptographicHash>
#include <QProcess>

namespace korva::teste {

std::optional<QByteArray> Openssl(const QStringList &argumentos, const QByteArray &entrada) {
    QProcess openssl;
    openssl.start(QStringLiteral(KORVA_OPENSSL), argumentos);
    openssl.write(entrada);
    openssl.closeWriteChannel();
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0)
        return std::nullopt;
    return openssl.readAllStandardOutput();
}

QByteArray RecuperaBloco(const QByteArray &assinaturaHex, const QString &chavePublica) {
    return Openssl({"pkeyutl", "-verifyrecover", "-pubin", "-inkey", chavePublica, "-pkeyopt",
                    "rsa_padding_mode:none"},
                   QByteArray::fromHex(assinaturaHex))
        .value_or(QByteArray());
}

QByteArray BlocoEsperado(const QByteArray &conteudo) {
    QByteArray bloco(1, char(16));
    bloco += QCryptographicHash::hash(conteudo, QCryptographicHash::Md5);
    bloco.append(111, '\0');
    return bloco;
}

} // namespace korva::teste
