#pragma once

#include "ExportacaoRelatorio.h"

class QWidget;

namespace korva {

// The print preview of the report, shown modally through the application object: maximised,
// at 100 %, with the preview's own printing and page controls plus an "Exportar" menu of every
// export format.
void VisualizaRelatorio(const Relatorio &relatorio, QWidget *pai = nullptr);

// Export as the preview's menu does it: asks for the file name in a save dialog shown through
// the application object, writes the file and opens it through the application object. A
// cancelled dialog does nothing; a failure is shown in a message box ("KORVA - Erro").
void ExportaComEscolha(const Relatorio &relatorio, FormatoRelatorio formato, QWidget *pai);

} // namespace korva
