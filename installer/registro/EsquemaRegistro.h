#pragma once

#include "installer/registro/RegistroInstalacao.h"

#include <QJsonObject>
#include <QString>

namespace korva::instalador {

// The record read from its JSON against its schema (docs/esquemas/instalacao.schema.json,
// versions 1 and 2): every key's type, the required keys, sizes within 0..2^53, and a path form
// per field (a file of the system folder, the program's own folder, a module's file inside the
// system folder, a launcher). Raises korva::Erro naming the record and the first field that
// breaks it: such a record is unreadable, and no run acts on it or overwrites it.
RegistroInstalacao RegistroDoJson(const QJsonObject &json,
                                  const korva::CaminhoWindows &pastaSistema);

} // namespace korva::instalador
