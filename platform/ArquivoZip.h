#pragma once

#include "platform/Caminho.h"

#include <QString>

#include <zip.h>

#include <memory>

// The libzip handles and texts that the archiver's parts share.
namespace korva {

struct DescartaZip {
    void operator()(zip_t *zip) const { zip_discard(zip); }
};
using Zip = std::unique_ptr<zip_t, DescartaZip>;

struct FechaEntradaZip {
    void operator()(zip_file_t *entrada) const { zip_fclose(entrada); }
};
using EntradaZip = std::unique_ptr<zip_file_t, FechaEntradaZip>;

// A libzip error record, released on every path.
struct ErroZip {
    zip_error_t erro;
    ErroZip() { zip_error_init(&erro); }
    ~ErroZip() { zip_error_fini(&erro); }
    ErroZip(const ErroZip &) = delete;
    ErroZip &operator=(const ErroZip &) = delete;
};

// Opens an archive (host path) for reading; raises ErroCompactacao when it cannot.
Zip AbreZip(const CaminhoLocal &arquivo);

// A Portuguese description of a libzip error, for the archiver's messages.
QString DescreveErroZip(zip_error_t *erro);

} // namespace korva
