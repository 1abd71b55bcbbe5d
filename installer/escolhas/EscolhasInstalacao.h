#pragma once

#include "installer/escolhas/RespostasInstalacao.h"
#include "installer/escolhas/SelecaoSistema.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

namespace korva::instalador {

// Everything an installation without windows needs, complete.
struct EscolhasInstalacao {
    SelecaoSistema selecao;
    // The connection and module pages (Firebird 2.5 only).
    std::optional<QString> apelido; // absent: the alias of the file found there, else the edition
    QString servidor;
    QString banco;
    QStringList modulos;
    bool todosModulos = false;
};

// Checks the answers against the rules of the selection page, as an operator could not break
// them: the drive is one of the drive table; Falcira and JOQ use the 2.5 client; JOQ never
// extracts the old files; with the 1.5 client the old files are always extracted and there is
// no connection nor module page; modules are named or all taken, not both. Raises
// ErroRespostas naming the first broken rule.
void VerificaRegrasSelecao(const RespostasInstalacao &respostas);

// The rules checked, then the selection page as the wizard shows it for every answer not given:
// Tondéra, client 2.5, the drive the wizard starts on, the old files extracted as the check box
// is laid out (JOQ: never). Raises ErroRespostas.
SelecaoSistema ResolveSelecao(const RespostasInstalacao &respostas);

// The selection resolved, then the connection and module pages. The connection alias stays absent
// when not given: the installation takes the one of an existing KORVA_CLIENTE.INI, else the
// edition's name, as the connection page would show it. The server and the database path have no
// default with the 2.5 client; a blank alias, server or path is refused as the connection page
// refuses it. Raises ErroRespostas.
EscolhasInstalacao ResolveEscolhas(const RespostasInstalacao &respostas);

} // namespace korva::instalador
