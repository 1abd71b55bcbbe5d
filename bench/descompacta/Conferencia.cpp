#include "bench/descompacta/Conferencia.h"

#include <QDir>
#include <QFile>

#include <zip.h>

#include <stdexcept>

#include <zlib.h>

std::vector<ArquivoEsperado> LeEsperados(const QString &arquivo) {
    int codigo = 0;
    zip_t *zip = zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, &codigo);
    if (!zip)
        throw std::runtime_error("cannot open " + arquivo.toStdString());
    std::vector<ArquivoEsperado> esperados;
    const zip_int64_t total = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < total; ++i) {
        zip_stat_t dados;
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &dados) != 0) {
            zip_discard(zip);
            throw std::runtime_error("cannot read entry " + std::to_string(i));
        }
        const QString nome = QString::fromUtf8(dados.name);
        esperados.push_back({nome.mid(nome.lastIndexOf(u'/') + 1), dados.size, dados.crc});
    }
    zip_discard(zip);
    return esperados;
}

namespace {

bool Crc(const QString &caminho, std::uint64_t &tamanho, std::uint32_t &crc) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return false;
    QByteArray bloco(1 << 20, Qt::Uninitialized);
    uLong valor = crc32(0, nullptr, 0);
    tamanho = 0;
    for (;;) {
        const qint64 lidos = arquivo.read(bloco.data(), bloco.size());
        if (lidos < 0)
            return false;
        if (lidos == 0)
            break;
        valor = crc32(valor, reinterpret_cast<const Bytef *>(bloco.constData()), uInt(lidos));
        tamanho += std::uint64_t(lidos);
    }
    crc = std::uint32_t(valor);
    return true;
}

} // namespace

QString ConferePasta(const QString &pasta, const std::vector<ArquivoEsperado> &esperados,
                     const QStringList &ignorados) {
    QStringList presentes =
        QDir(pasta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    presentes.removeIf([&](const QString &nome) { return ignorados.contains(nome); });
    if (presentes.size() != qsizetype(esperados.size()))
        return QStringLiteral("%1 files instead of %2").arg(presentes.size()).arg(esperados.size());
    for (const ArquivoEsperado &e : esperados) {
        std::uint64_t tamanho = 0;
        std::uint32_t crc = 0;
        if (!Crc(pasta + '/' + e.nome, tamanho, crc))
            return e.nome + QStringLiteral(" missing");
        if (tamanho != e.tamanho || crc != e.crc)
            return e.nome + QStringLiteral(" differs from the archive");
    }
    return {};
}
