#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <optional>

namespace korva {

// SHA-256 digests in lower-case hexadecimal, through OpenSSL: about ten times Qt's where the
// processor has SHA instructions, and a module's archive and its files add up to gigabytes.

// Of everything `origem` has left to read, in blocks of 1 MiB; nothing when reading fails (the
// device's errorString() tells why).
std::optional<QString> Sha256(QIODevice &origem);
QString Sha256(QByteArrayView bytes);

} // namespace korva
