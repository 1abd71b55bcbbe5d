#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace korva::instalador {

// The date as year, separator, month, separator, day ("2021/12/25" for 25/12/2021 and "/");
// empty for a date not after the date-time zero point (30 December 1899) or no date.
QString DataFormatoBanco(const QString &separador, const QDate &data);
// The system's long time text: "14:05:09".
QString HoraLonga(const QTime &hora);
// The date-time as "2021/12/25 14:05:09".
QString DataHoraFormatoBanco(const QDateTime &dataHora);

} // namespace korva::instalador
