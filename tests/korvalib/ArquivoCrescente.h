#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

namespace korva::teste {

// Another program that keeps appending to a file: from the moment someone first reads the file,
// a thread of its own appends `bloco` again and again, until stopped or until `limite` bytes
// were added.
class ArquivoCrescente {
public:
    ArquivoCrescente(const QString &caminho, QByteArray bloco, qint64 limite);
    ~ArquivoCrescente();
    ArquivoCrescente(const ArquivoCrescente &) = delete;
    ArquivoCrescente &operator=(const ArquivoCrescente &) = delete;

    // Stops the appending and answers how many bytes were added.
    qint64 para();

private:
    void cresce();

    QByteArray caminho;
    QByteArray bloco;
    qint64 limite;
    int observador; // inotify, watching for the first read
    std::atomic<bool> parar = false;
    std::atomic<qint64> acrescentados = 0;
    std::thread escritor; // last: starts once everything above exists
};

} // namespace korva::teste
