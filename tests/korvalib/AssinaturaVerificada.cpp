#include "tests/korvalib/AssinaturaVerificada.h"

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

QByteArray MuitasLinhas(const QByteArray &fimDeLinha) {
    QByteArray texto;
    for (int i = 0; i < 60000; ++i)
        texto += QByteArray(i % 100, char('a' + i % 26)) + fimDeLinha;
    return texto;
}

std::optional<ParDeChaves> GeraParDeChaves(const QString &pasta, const QByteArray &senha) {
    const ParDeChaves par{pasta + "/privada.pem", pasta + "/publica.pem"};
    const QString passe = "pass:" + QString::fromUtf8(senha);
    if (!Openssl({"genrsa", "-traditional", "-aes256", "-passout", passe, "-out", par.privada,
                  "1024"}) ||
        !Openssl({"rsa", "-in", par.privada, "-passin", passe, "-pubout", "-out", par.publica}))
        return std::nullopt;
    return par;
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
