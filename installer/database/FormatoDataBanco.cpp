/*
 * Builds the year-first date and date-time texts sent in statements, by reordering the
 * fixed-position day/month/year text.
 */
#include "installer/database/FormatoDataBanco.h"

namespace korva::instalador {

namespace {

// The system's short date text (day, month, four-digit year) and long time text.
QString DataCurta(const QDate &data) {
    return data.toString("dd/MM/yyyy");
}

QString AnoMesDia(const QString &dataCurta, const QString &separador) {
    // Relies on the fixed positions of "dd/MM/yyyy": "25/12/2021" gives "2021", "12" and "25", so
    // with "/" the result is "2021/12/25".
    return dataCurta.mid(6, 4) + separador + dataCurta.mid(3, 2) + separador + dataCurta.mid(0, 2);
}

} // namespace

QString DataFormatoBanco(const QString &separador, const QDate &data) {
    if (!data.isValid() || data <= QDate(1899, 12, 30))
        return QString();
    return AnoMesDia(DataCurta(data), separador);
}

QString HoraLonga(const QTime &hora) {
    return hora.toString("HH:mm:ss");
}

QString DataHoraFormatoBanco(const QDateTime &dataHora) {
    return AnoMesDia(DataCurta(dataHora.date()), "/") + ' ' + HoraLonga(dataHora.time());
}

} // namespace korva::instalador
