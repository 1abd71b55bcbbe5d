#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

// What the fuzz targets share: their inputs as Qt bytes and fields, a folder of their own for
// the files a parser reads from disk, and the end of a run that broke a rule.
namespace korva::fuzz {

QByteArray Bytes(const std::uint8_t *dados, std::size_t tamanho);

// The input cut at its first `campos - 1` NUL bytes: always `campos` fields, the last one
// holding the rest (NUL bytes included); fields missing from a short input are empty.
QList<QByteArray> Campos(const QByteArray &entrada, int campos);

// A folder of this process for the files the targets write (under /dev/shm when there is
// one), made at first use and removed at exit.
const QString &PastaDoProcesso();

// Writes the bytes to the file `nome` of that folder, replacing it; answers its path.
QString GravaEntrada(const QString &nome, const QByteArray &bytes);

// A rule of the parser did not hold: prints the rule and the detail, then aborts, so the fuzzer
// keeps the input and the replay fails.
[[noreturn]] void Falha(const char *regra, const QString &detalhe = QString());
inline void Confere(bool condicao, const char *regra, const QString &detalhe = QString()) {
    if (!condicao)
        Falha(regra, detalhe);
}

} // namespace korva::fuzz
