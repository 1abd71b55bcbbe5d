#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// What an archive says each extracted file must be.
struct ArquivoEsperado {
    QString nome; // last name of the entry
    std::uint64_t tamanho;
    std::uint32_t crc;
};

// The files of an archive (host path) as its central directory describes them; raises
// std::runtime_error when it cannot be read.
std::vector<ArquivoEsperado> LeEsperados(const QString &arquivo);

// Checks a folder by content: it holds exactly the expected files (besides the `ignorados`
// names), each with the size and the CRC-32 (computed here with zlib) that the archive gives.
// Answers an empty text when it does, else what differs.
QString ConferePasta(const QString &pasta, const std::vector<ArquivoEsperado> &esperados,
                     const QStringList &ignorados);
