#pragma once

namespace korva::instalador {

// Checks the drive table (KORVA_UNIDADES) before any window opens: a malformed table is shown
// in a "KORVA" error box naming the wrong item and the expected form, and answers false (the
// program then ends). True when the table is sound.
bool VerificaTabelaUnidades();

} // namespace korva::instalador
