#include "ArquivoZip.h"

#include "Compactador.h"
#include "ErroSistema.h"

#include <QFile>

namespace korva {

Zip AbreZip(const QString &arquivo) {
    ErroZip erro;
    zip_source_t *fonte =
        zip_source_file_create(QFile::encodeName(arquivo).constData(), 0, -1, &erro.erro);
    zip_t *zip = fonte ? zip_open_from_source(fonte, ZIP_RDONLY, &erro.erro) : nullptr;
    if (!zip) {
        if (fonte)
            zip_source_free(fonte);
        throw ErroCompactacao(
            QStringLiteral("Não foi possível abrir o arquivo compactado \"%1\": %2.")
                .arg(arquivo, DescreveErroZip(&erro.erro)));
    }
    return Zip(zip);
}

QString DescreveErroZip(zip_error_t *erro) {
    const int sistema = zip_error_code_system(erro);
    const bool temSistema = zip_error_system_type(erro) == ZIP_ET_SYS && sistema != 0;
    switch (zip_error_code_zip(erro)) {
    case ZIP_ER_NOENT:
        return QStringLiteral("o arquivo não existe");
    case ZIP_ER_OPEN:
        return QStringLiteral("não foi possível abri-lo (%1)").arg(MotivoErroSistema(sistema));
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return temSistema ? QStringLiteral("erro de leitura (%1)").arg(MotivoErroSistema(sistema))
                          : QStringLiteral("erro de leitura");
    case ZIP_ER_NOZIP:
        return QStringLiteral("não é um arquivo ZIP ou está incompleto");
    case ZIP_ER_INCONS:
        return QStringLiteral("o arquivo está inconsistente ou danificado");
    case ZIP_ER_CRC:
        return QStringLiteral("os dados estão danificados (CRC não confere)");
    case ZIP_ER_ZLIB:
        return QStringLiteral("os dados comprimidos estão danificados");
    case ZIP_ER_EOF:
        return QStringLiteral("fim inesperado dos dados");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("método de compressão não suportado");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("entradas criptografadas não são suportadas");
    case ZIP_ER_MEMORY:
        return QStringLiteral("memória insuficiente");
    default:
        return QString::fromUtf8(zip_error_strerror(erro));
    }
}

} // namespace korva
