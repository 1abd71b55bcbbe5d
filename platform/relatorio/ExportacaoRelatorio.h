#pragma once

#include "platform/Caminho.h"
#include "platform/relatorio/Relatorio.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace korva {

enum class FormatoRelatorio { PDF, HTML, RTF, Planilha, JPEG, BMP, PNG, SVG };

struct DescricaoFormato {
    FormatoRelatorio formato;
    const char *nome;     // shown in menus: "PDF", "Planilha (CSV)", ...
    const char *extensao; // without the dot
};

// Every export format, in menu order.
const QList<DescricaoFormato> &FormatosRelatorio();
const DescricaoFormato &DescricaoDoFormato(FormatoRelatorio formato);

// The bytes of the report in a format. Images are the page at 96 dots per inch (scale 1.0);
// JPEG is progressive; PDF carries the text with embedded fonts; the spreadsheet is UTF-8 CSV
// with one row per non-blank line of text; HTML and RTF hold the texts in page order.
QByteArray RelatorioEm(const Relatorio &relatorio, FormatoRelatorio formato);

// Writes the report to a file (GravaArquivo: a fresh file renamed over the name). Raises Erro
// naming the file and the reason when it cannot be written.
void ExportaRelatorio(const Relatorio &relatorio, FormatoRelatorio formato,
                      const CaminhoLocal &caminho);

} // namespace korva
