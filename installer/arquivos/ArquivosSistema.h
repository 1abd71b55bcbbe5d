#pragma once

#include "installer/escolhas/Edicoes.h"

#include "platform/Caminho.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace korva::instalador {

// The folder tree of an edition on a drive, in creation order: <drive>:\KORVA, the system
// folder <drive>:\KORVA\<folder word>, and its UPDATE, LOG and TEMP folders.
QList<korva::CaminhoWindows> PastasDoSistema(QChar unidade, Edicao edicao);
// The system folder <drive>:\KORVA\<folder word>, the second of them.
korva::CaminhoWindows PastaDoSistema(QChar unidade, Edicao edicao);

// Adjusts the older-generation connection files that the runtime archive unpacked into the
// system folder for the edition; a file that does not exist is skipped.
// Tondéra with Firebird 1.5 empties ServerCharSet; Falcira renames the section of
// dbxconnections.ini, points it at servidor:caminhoBanco (both trimmed) and at
// C:\KORVA\FALCIRA, and points CONEXOES.INI at C:\KORVA\FALCIRA; the rest changes nothing.
// Raises korva::Erro when a file cannot be rewritten.
void AjustaConexoesEdicao(const korva::CaminhoWindows &pastaSistema, Edicao edicao,
                          GeracaoFirebird firebird, const QString &servidor,
                          const QString &caminhoBanco);

} // namespace korva::instalador
