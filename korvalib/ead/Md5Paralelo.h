#pragma once

#include "korvalib/ead/Md5.h"

#include "platform/Caminho.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvalib {

// MD5 worked out on a thread of its own while the caller goes on producing data: pieces are
// handed over in order and digested in that order. At most a few pieces wait at a time.
class Md5Paralelo {
public:
    Md5Paralelo();
    ~Md5Paralelo();
    Md5Paralelo(const Md5Paralelo &) = delete;
    Md5Paralelo &operator=(const Md5Paralelo &) = delete;

    // Takes a piece to digest and answers an empty buffer for the next one (one whose
    // digest is done, so its memory is used again).
    std::string adiciona(std::string pedaco);
    // Waits for every piece and answers the digest; raises what the digest raised.
    DigestMd5 finaliza();

private:
    void trabalha();
    void encerra();

    Md5 md5;
    std::mutex trava;
    std::condition_variable mudou;
    std::deque<std::string> fila;
    std::vector<std::string> livres;
    bool semMaisPedacos = false;
    std::exception_ptr erro;
    std::thread trabalhador; // last: starts once everything above exists
};

// The MD5 of a whole host file, read under an exclusive lock while the chunks read before are
// digested. Raises ErroExecucao when the file cannot be opened or read.
DigestMd5 Md5Arquivo(const korva::CaminhoLocal &caminhoHost);

} // namespace korvalib
