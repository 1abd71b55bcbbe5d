#pragma once

#include "platform/assinatura/SituacaoAssinatura.h"

#include <QString>

#include <optional>

namespace korva {

// What a workstation does with a module version that is not validly signed.
enum class PoliticaAssinatura {
    Exige,  // refuses it before any of its files is written
    Avisa,  // installs it, with a warning logged, shown and recorded
    Ignora, // installs it; its state is still recorded
};

// "exige", "avisa", "ignora" as the option, the answer file and the record write them; nothing
// for another text.
std::optional<PoliticaAssinatura> LePoliticaAssinatura(const QString &texto);
QString NomePoliticaAssinatura(PoliticaAssinatura politica);

// Whether the policy refuses, or warns about, a version in that state.
bool RecusaPelaAssinatura(PoliticaAssinatura politica, const SituacaoAssinatura &situacao);
bool AvisaPelaAssinatura(PoliticaAssinatura politica, const SituacaoAssinatura &situacao);

// The message that names the module, the version and why: "O módulo ESTOQUE.EXE versão 2.4
// foi recusado: ..." or "O módulo ... não tem assinatura válida: ...".
QString MensagemAssinatura(PoliticaAssinatura politica, const QString &programa,
                           const QString &versao, const SituacaoAssinatura &situacao);

} // namespace korva
