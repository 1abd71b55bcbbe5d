#include "platform/ExtracaoParalela.h"

#include "platform/ArquivoZip.h"
#include "platform/Compactador.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

namespace korva {

namespace {

// Below this many bytes to write a second thread costs about what it saves.
constexpr zip_uint64_t kMinimoParalelo = zip_uint64_t(4) << 20;
// Extraction also waits on the file system: more threads than this gain nothing.
constexpr unsigned kMaximoThreads = 4;

// The entries shared out among the threads, and the first failure in archive order.
class Fila {
public:
    Fila(const std::vector<Tarefa> &tarefas, ModoExtracao modo)
        : tarefas(tarefas), modo(modo), ordem(tarefas.size()) {
        std::iota(ordem.begin(), ordem.end(), std::size_t(0));
        std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) {
            return tarefas[a].tamanho > tarefas[b].tamanho;
        });
    }

    // Extracts entries until none is left. After a failure only the entries before it in
    // archive order are still worth extracting.
    void trabalha(zip_t *zip) {
        ExtratorEntradas extrator(zip, modo);
        for (std::size_t i = proxima++; i < ordem.size(); i = proxima++) {
            const Tarefa &t = tarefas[ordem[i]];
            if (t.indice >= limite)
                continue;
            try {
                extrator.extrai(t);
            } catch (const std::exception &e) {
                anota(t.indice, QString::fromUtf8(e.what()));
            }
        }
    }

    void relancaPrimeiraFalha() const {
        if (falha)
            throw ErroCompactacao(falha->second);
    }

private:
    void anota(zip_uint64_t indice, const QString &mensagem) {
        const std::lock_guard trava(mutex);
        if (!falha || indice < falha->first) {
            falha.emplace(indice, mensagem);
            limite = indice;
        }
    }

    const std::vector<Tarefa> &tarefas;
    ModoExtracao modo;
    std::vector<std::size_t> ordem; // largest first: the threads end together
    std::atomic<std::size_t> proxima{0};
    std::atomic<zip_uint64_t> limite{std::numeric_limits<zip_uint64_t>::max()};
    std::mutex mutex;
    std::optional<std::pair<zip_uint64_t, QString>> falha;
};

unsigned Threads(const std::vector<Tarefa> &tarefas) {
    zip_uint64_t bytes = 0;
    for (const Tarefa &t : tarefas)
        bytes += t.tamanho;
    if (bytes < kMinimoParalelo)
        return 1;
    const unsigned nucleos = std::max(1u, std::thread::hardware_concurrency());
    return unsigned(std::min<std::size_t>({nucleos, kMaximoThreads, tarefas.size()}));
}

} // namespace

void ExtraiTarefas(const CaminhoLocal &arquivo, zip_t *zip, const std::vector<Tarefa> &tarefas,
                   ModoExtracao modo) {
    Fila fila(tarefas, modo);
    std::vector<std::jthread> ajudantes;
    for (unsigned i = 1; i < Threads(tarefas); ++i)
        ajudantes.emplace_back([&] {
            // A helper that cannot open the archive or set itself up leaves its share to the
            // calling thread, which extracts every entry left.
            try {
                const Zip proprio = AbreZip(arquivo);
                fila.trabalha(proprio.get());
            } catch (const std::exception &) {
            }
        });
    fila.trabalha(zip);
    ajudantes.clear(); // joins
    fila.relancaPrimeiraFalha();
}

} // namespace korva
