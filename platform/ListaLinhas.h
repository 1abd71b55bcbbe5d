#pragma once

#include "platform/Caminho.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace korva {

// A text file as a list of lines, bytes kept as they are on disk (no re-encoding). Errors name
// the file as the user knows it.
// Loading splits at CR LF, at CR and at LF; a last line without a line end counts.
// Raises Erro when the file cannot be read.
QList<QByteArray> CarregaLinhas(const CaminhoLocal &caminho);
// Saves every line followed by CR LF, through a fresh file renamed over the target
// (GravaArquivo: never through a link). Raises Erro when the file cannot be written.
void SalvaLinhas(const CaminhoLocal &caminho, const QList<QByteArray> &linhas);

} // namespace korva
