/*
 * Runs one MD5 on a worker thread that the constructor starts. adiciona queues pieces under the
 * mutex. The worker digests them in order outside the lock and returns emptied buffers to livres
 * for reuse. encerra sets semMaisPedacos and joins the thread. The first digest error is stored
 * and rethrown by finaliza.
 */
#include "korvalib/ead/Md5Paralelo.h"

#include "korvalib/ead/LeituraArquivo.h"

namespace korvalib {

namespace {
constexpr std::size_t kMaximoNaFila = 4;
} // namespace

Md5Paralelo::Md5Paralelo() : trabalhador([this] { trabalha(); }) {}

Md5Paralelo::~Md5Paralelo() {
    encerra();
}

std::string Md5Paralelo::adiciona(std::string pedaco) {
    std::unique_lock guarda(trava);
    // This is the back-pressure point: the producer waits here while four pieces are queued.
    mudou.wait(guarda, [this] { return fila.size() < kMaximoNaFila; });
    fila.push_back(std::move(pedaco));
    std::string livre;
    // When no digested buffer has come back yet, the caller gets an empty, fresh string.
    if (!livres.empty()) {
        livre = std::move(livres.back());
        livres.pop_back();
    }
    mudou.notify_all();
    return livre;
}

DigestMd5 Md5Paralelo::finaliza() {
    encerra();
    if (erro)
        std::rethrow_exception(erro);
    return md5.finaliza();
}

void Md5Paralelo::encerra() {
    if (!trabalhador.joinable())
        return;
    {
        const std::lock_guard guarda(trava);
        semMaisPedacos = true;
        mudou.notify_all();
    }
    trabalhador.join();
}

void Md5Paralelo::trabalha() {
    std::unique_lock guarda(trava);
    for (;;) {
        mudou.wait(guarda, [this] { return !fila.empty() || semMaisPedacos; });
        // The worker ends only when the flag is set and the queue is empty, so every queued piece
        // is handled before the join returns.
        if (fila.empty())
            return;
        std::string pedaco = std::move(fila.front());
        fila.pop_front();
        guarda.unlock();
        try {
            // After the first failure, later pieces are skipped but their buffers are still
            // recycled.
            if (!erro)
                md5.adiciona(pedaco);
        } catch (...) {
            erro = std::current_exception();
        }
        // clear() keeps the capacity, which is the point of recycling the buffer.
        pedaco.clear();
        guarda.lock();
        livres.push_back(std::move(pedaco));
        mudou.notify_all();
    }
}

DigestMd5 Md5Arquivo(const korva::CaminhoLocal &caminhoHost) {
    Md5Paralelo md5;
    PercorreArquivo(caminhoHost, Acesso::Exclusivo,
                    [&md5](std::string bloco) { return md5.adiciona(std::move(bloco)); });
    return md5.finaliza();
}

} // namespace korvalib
