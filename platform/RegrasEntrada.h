#pragma once

#include <QString>

#include <cstdint>
#include <ctime>

#include <sys/types.h>

// The rules by which the archiver turns an archive entry into a file, shared by the extraction
// of a complete archive and the one that follows an archive as it arrives.
namespace korva {

// The last name of a stored path; "/" and "\" both separate.
QString UltimoNome(const QString &nomeGuardado);

enum class TipoEntrada { Arquivo, Pasta, Link, Especial };

// What an entry is, from the system that made it and its external attributes: the Unix mode
// (upper half) or the DOS attributes. Archives made elsewhere carry no Unix mode: those
// entries are plain files. `permissoes` gets the Unix permission bits (0 when there are none).
TipoEntrada TipoPorAtributos(std::uint8_t sistema, std::uint32_t atributos, mode_t &permissoes);

// The mode of an extracted file: the entry's permission bits without write permission for
// group and others; rw-r--r-- when the entry has none.
mode_t ModoExtraido(mode_t permissoes);

// Space a file of this size takes on disk, counted in whole blocks of the usual 4 KiB.
std::uint64_t Ocupacao(std::uint64_t tamanho);

// The local time that an entry's DOS date and time stand for, as a moment.
time_t MomentoDos(std::uint16_t data, std::uint16_t hora);

// Makes the C library read the local time zone once for the process instead of looking at
// /etc/localtime again on every conversion (the archive's reader converts the time of every
// entry). A time zone the environment already names is kept.
void FixaFusoHorario();

} // namespace korva
