#include "tests/support/ZipTeste.h"

#include <QFile>

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>

namespace korva::teste {

void GravaZip(const QString &caminho, const std::vector<EntradaZip> &entradas) {
    int erro = 0;
    zip_t *zip = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    ASSERT_NE(zip, nullptr) << erro;
    // The entries' data come from buffers that live until the archive is closed.
    for (const EntradaZip &e : entradas) {
        zip_int64_t indice = -1;
        if (e.tipo == TipoEntradaZip::Pasta) {
            indice = zip_dir_add(zip, e.nome, ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t *fonte = zip_source_buffer(zip, e.dados.constData(), e.dados.size(), 0);
            ASSERT_NE(fonte, nullptr);
            indice = zip_file_add(zip, e.nome, fonte, ZIP_FL_ENC_UTF_8);
        }
        ASSERT_GE(indice, 0) << e.nome << ": " << zip_strerror(zip);
        const zip_uint32_t tipoUnix = e.tipo == TipoEntradaZip::Link    ? S_IFLNK
                                      : e.tipo == TipoEntradaZip::Pasta ? S_IFDIR
                                                                        : S_IFREG;
        if (e.tipo == TipoEntradaZip::Link || e.modoUnix)
            zip_file_set_external_attributes(zip, zip_uint64_t(indice), 0, ZIP_OPSYS_UNIX,
                                             (tipoUnix | (e.modoUnix ? e.modoUnix : 0777)) << 16);
        if (e.armazenada || e.metodo >= 0) {
            ASSERT_EQ(zip_set_file_compression(zip, zip_uint64_t(indice),
                                               e.armazenada ? ZIP_CM_STORE : e.metodo, 0),
                      0)
                << zip_strerror(zip);
        }
        if (e.modificacao)
            zip_file_set_mtime(zip, zip_uint64_t(indice), e.modificacao, 0);
    }
    ASSERT_EQ(zip_close(zip), 0) << zip_strerror(zip);
}

} // namespace korva::teste
