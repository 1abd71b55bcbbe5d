#pragma once

#include <QString>

class QWidget;

namespace korva {

// Creates a form of the shared interface by its class name ("TFrmMensagem",
// "TfrmProcessando"), owned by dono (none: a window of its own). Raises Erro for a name that
// is not registered.
QWidget *CriaFormulario(const QString &nomeClasse, QWidget *dono);

} // namespace korva
