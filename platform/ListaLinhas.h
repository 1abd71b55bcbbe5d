#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace korva {

// A text file as a list of lines, bytes kept as they are on disk (no re-encoding).
// Loading splits at CR LF, at CR and at LF; a last line without a line end counts.
// Raises Erro when the file cannot be read.
QList<QByteArray> CarregaLinhas(const QString &caminhoHost);
// Saves every line followed by CR LF, through a temporary file that then replaces the target.
// Raises Erro when the file cannot be written.
void SalvaLinhas(const QString &caminhoHost, const QList<QByteArray> &linhas);

} // namespace korva
