#include "platform/RegrasEntrada.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include <sys/stat.h>

namespace korva {

QString UltimoNome(const QString &nomeGuardado) {
    const qsizetype barra =
        std::max(nomeGuardado.lastIndexOf(u'/'), nomeGuardado.lastIndexOf(u'\\'));
    return nomeGuardado.mid(barra + 1);
}

TipoEntrada TipoPorAtributos(std::uint8_t sistema, std::uint32_t atributos, mode_t &permissoes) {
    constexpr std::uint8_t kSistemaUnix = 3;
    permissoes = 0;
    if (sistema != kSistemaUnix) {
        constexpr std::uint32_t kAtributoPastaDos = 0x10;
        return (atributos & kAtributoPastaDos) ? TipoEntrada::Pasta : TipoEntrada::Arquivo;
    }
    const mode_t modo = atributos >> 16;
    permissoes = modo & 07777;
    switch (modo & S_IFMT) {
    case 0:
    case S_IFREG:
        return TipoEntrada::Arquivo;
    case S_IFDIR:
        return TipoEntrada::Pasta;
    case S_IFLNK:
        return TipoEntrada::Link;
    default:
        return TipoEntrada::Especial;
    }
}

mode_t ModoExtraido(mode_t permissoes) {
    return permissoes ? mode_t(permissoes & 0755) : mode_t(0644);
}

std::uint64_t Ocupacao(std::uint64_t tamanho) {
    constexpr std::uint64_t kBloco = 4096;
    return (tamanho + kBloco - 1) / kBloco * kBloco;
}

time_t MomentoDos(std::uint16_t data, std::uint16_t hora) {
    std::tm tempo{};
    tempo.tm_isdst = -1; // daylight saving time as the zone had it on that day
    tempo.tm_year = ((data >> 9) & 127) + 1980 - 1900;
    tempo.tm_mon = ((data >> 5) & 15) - 1;
    tempo.tm_mday = data & 31;
    tempo.tm_hour = (hora >> 11) & 31;
    tempo.tm_min = (hora >> 5) & 63;
    tempo.tm_sec = (hora << 1) & 62;
    return std::mktime(&tempo);
}

void FixaFusoHorario() {
    static std::once_flag feito;
    std::call_once(feito, [] {
        // The same zone file, named: the library then reads it once and keeps it.
        if (!std::getenv("TZ"))
            ::setenv("TZ", ":/etc/localtime", 0);
        ::tzset();
    });
}

} // namespace korva
