#pragma once

#include "platform/relatorio/ExportacaoRelatorio.h"

#include <functional>

class QWidget;

namespace korva {

// A step of the caller's after a file was exported and opened: the format and the file's path.
using AposExportar = std::function<void(FormatoRelatorio formato, const QString &caminho)>;

// The print preview of the report, shown modally through the application object: maximised,
// at 100 %, with the preview's own printing and page controls plus an "Exportar" menu of every
// export format; `apos` follows each export that succeeded.
void VisualizaRelatorio(const Relatorio &relatorio, QWidget *pai = nullptr,
                        const AposExportar &apos = {});

// Export as the preview's menu does it: asks for the file name in a save dialog shown through
// the application object, writes the file, opens it through the application object, then runs
// `apos`. A cancelled dialog does nothing; a failure is shown in a message box ("KORVA - Erro").
void ExportaComEscolha(const Relatorio &relatorio, FormatoRelatorio formato, QWidget *pai,
                       const AposExportar &apos = {});

} // namespace korva
