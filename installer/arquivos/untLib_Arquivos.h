#pragma once

#include <QString>

namespace korva::instalador {

// File and shell helpers of the wizard. Paths are path texts of the Windows world
// ("C:\KORVA\TONDERA"), mapped to host paths through the drive table.

// True when the folder exists afterwards; makes only the last folder of the path.
bool CriaPasta(const QString &pasta);

// Unpacks the archive pasta/arquivo into pasta, entries chosen by mascara, stored paths
// ignored, existing files replaced. A mask that names one existing file first moves that file
// aside to the same name with the extension ".Old". Shows its own "KORVA Update" messages and
// logs the archiver's own description of a failure (korva.instalador); true when the
// extraction ran without error.
bool DescompactaArquivo(const QString &pasta, const QString &mascara, const QString &arquivo);

// Puts a launcher named nome on the user's desktop that starts alvo in pastaTrabalho. Raises
// korva::Erro when the launcher cannot be written (also for a drive without mapping).
void CriaAtalhoAreaTrabalho(const QString &alvo, const QString &pastaTrabalho, const QString &nome);

} // namespace korva::instalador
