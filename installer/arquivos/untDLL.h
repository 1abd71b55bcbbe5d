#pragma once

#include <QString>

namespace korva::instalador {

// Version of a file from its version information: three numbers joined by ".", four when the
// mode is "BUILD" in any letter case; "0.0.0" (or "0.0.0.0") when the file has none.
// The file name is a path text, mapped through the drive table.
QString ObtemVersaoArquivo(const QString &nomeArquivo, const QString &modo);

} // namespace korva::instalador
