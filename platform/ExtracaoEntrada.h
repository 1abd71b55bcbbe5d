#pragma once

#include <QByteArray>
#include <QString>

#include <zip.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include <sys/types.h>

struct inflate_state;

namespace korva {

// What one archive entry becomes: read from the archive at `indice`, written to `destino`.
struct Tarefa {
    zip_uint64_t indice;
    QString nomeGuardado;
    QByteArray destino; // encoded host path
    mode_t modo;
    std::optional<time_t> modificacao;
    zip_uint64_t tamanho; // as the archive declares it; more is never written
    // The raw data are read here when the entry is stored or deflated, not encrypted, and its
    // CRC is known (deflated data are inflated and checked here, libzip checks the CRC of
    // stored data as they are read); any other entry goes through libzip's own reader.
    bool leituraDireta;
    zip_uint16_t metodo;
    std::uint32_t crc;
};

// Whether the entries' bytes go to their files or are only read, inflated and checked.
enum class ModoExtracao { Grava, SoConfere };

// Extracts entries of one open archive, one after the other, through buffers of a fixed size:
// each entry is written through the system's one writer (GravadorArquivo: a fresh file beside
// its target, renamed into place), so a failure never leaves a half-written file. Deflated data
// are inflated here, and the size and CRC of every entry are checked before the rename. Each
// thread has its own extractor and its own archive handle. With ModoExtracao::SoConfere every
// check is made and nothing is written.
class ExtratorEntradas {
public:
    ExtratorEntradas(zip_t *zip, ModoExtracao modo);
    ~ExtratorEntradas();
    ExtratorEntradas(const ExtratorEntradas &) = delete;
    ExtratorEntradas &operator=(const ExtratorEntradas &) = delete;

    // Raises ErroCompactacao naming the entry when it cannot be extracted whole.
    void extrai(const Tarefa &tarefa);

private:
    class Saida;
    // Answers the CRC of what it wrote.
    std::uint32_t infla(zip_file_t *entrada, Saida &saida);
    void copiaPelaBiblioteca(zip_file_t *entrada, Saida &saida);

    zip_t *zip;
    ModoExtracao modo;
    std::optional<mode_t> mascara; // the umask, when the system tells it
    std::vector<unsigned char> lidos;
    std::vector<unsigned char> inflados;
    std::unique_ptr<inflate_state> inflador;
};

} // namespace korva
