#include "platform/assinatura/AssinaturaModulo.h"

#include "platform/assinatura/ArquivoLimitado.h"

#include <QList>

#include <algorithm>

namespace korva {

namespace {

constexpr char kCabecalho[] = "KORVA-ASSINATURA-MODULO 1";
constexpr qsizetype kTamanhoAssinatura = 64;

[[noreturn]] void Recusa(const QString &motivo) {
    throw ErroAssinatura(QStringLiteral("Arquivo de assinatura inválido: %1.").arg(motivo));
}

} // namespace

bool HexadecimalSha256(QStringView texto) {
    return texto.size() == 64 && std::all_of(texto.begin(), texto.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

QByteArray AssinaturaModulo::Mensagem() const {
    return QByteArray(kCabecalho) + '\n' + idChave.toLatin1() + '\n' + sha256.toLatin1() + '\n';
}

QByteArray AssinaturaModulo::Texto() const {
    return Mensagem() + assinatura.toBase64() + '\n';
}

AssinaturaModulo AssinaModulo(const ChaveEd25519 &privada, const QString &sha256) {
    AssinaturaModulo resultado{privada.Identificador(), sha256, {}};
    resultado.assinatura = privada.Assina(resultado.Mensagem());
    return resultado;
}

AssinaturaModulo LeAssinaturaModulo(QByteArrayView texto) {
    if (texto.size() > kTamanhoMaximoAssinatura)
        Recusa(QStringLiteral("maior que %1 bytes").arg(kTamanhoMaximoAssinatura));
    if (!texto.endsWith('\n'))
        Recusa(QStringLiteral("a última linha não termina"));
    const QList<QByteArray> linhas = texto.chopped(1).toByteArray().split('\n');
    if (linhas.size() != 4)
        Recusa(QStringLiteral("tem %1 linhas em vez de 4").arg(linhas.size()));
    if (linhas[0] != kCabecalho)
        Recusa(QStringLiteral("a primeira linha não é \"%1\"").arg(QLatin1String(kCabecalho)));
    AssinaturaModulo resultado{QString::fromLatin1(linhas[1]), QString::fromLatin1(linhas[2]), {}};
    if (!HexadecimalSha256(resultado.idChave))
        Recusa(QStringLiteral("o identificador da chave não tem 64 dígitos hexadecimais"));
    if (!HexadecimalSha256(resultado.sha256))
        Recusa(QStringLiteral("o SHA-256 do arquivo não tem 64 dígitos hexadecimais"));
    const auto decodificada =
        QByteArray::fromBase64Encoding(linhas[3], QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificada || decodificada.decoded.size() != kTamanhoAssinatura ||
        decodificada.decoded.toBase64() != linhas[3])
        Recusa(QStringLiteral("a assinatura não é um base64 de %1 bytes").arg(kTamanhoAssinatura));
    resultado.assinatura = decodificada.decoded;
    return resultado;
}

AssinaturaModulo LeArquivoAssinatura(const CaminhoLocal &arquivo) {
    try {
        return LeAssinaturaModulo(LeArquivoLimitado(arquivo, kTamanhoMaximoAssinatura));
    } catch (const ErroAssinatura &erro) {
        throw ErroAssinatura(QStringLiteral("%1: %2").arg(arquivo.exibido(), erro.mensagem()));
    }
}

} // namespace korva
