#include "ZipTeste.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace korva::teste {

QByteArray CriaZip(const QList<EntradaZip> &entradas) {
    zip_error_t erro;
    zip_error_init(&erro);
    zip_source_t *fonte = zip_source_buffer_create(nullptr, 0, 0, &erro);
    zip_t *zip = zip_open_from_source(fonte, ZIP_TRUNCATE, &erro);
    if (!zip)
        throw std::runtime_error("zip_open_from_source");
    zip_source_keep(fonte);
    for (const EntradaZip &e : entradas) {
        const QByteArray nome = e.nome.toUtf8();
        void *copia = std::malloc(std::size_t(e.conteudo.size()) + 1);
        std::memcpy(copia, e.conteudo.constData(), std::size_t(e.conteudo.size()));
        zip_source_t *dados = zip_source_buffer(zip, copia, zip_uint64_t(e.conteudo.size()), 1);
        const zip_int64_t indice = zip_file_add(zip, nome.constData(), dados, ZIP_FL_ENC_UTF_8);
        if (indice < 0)
            throw std::runtime_error(zip_strerror(zip));
        if (e.link)
            zip_file_set_external_attributes(zip, zip_uint64_t(indice), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    if (zip_close(zip) < 0)
        throw std::runtime_error("zip_close");
    zip_source_open(fonte);
    zip_source_seek(fonte, 0, SEEK_END);
    const zip_int64_t tamanho = zip_source_tell(fonte);
    zip_source_seek(fonte, 0, SEEK_SET);
    QByteArray bytes(tamanho, Qt::Uninitialized);
    zip_source_read(fonte, bytes.data(), zip_uint64_t(tamanho));
    zip_source_close(fonte);
    zip_source_free(fonte);
    return bytes;
}

} // namespace korva::teste
