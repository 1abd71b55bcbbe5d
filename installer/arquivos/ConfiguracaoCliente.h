#pragma once

#include "installer/escolhas/CamposConexao.h"

#include "platform/Caminho.h"

#include <QString>

#include <optional>

namespace korva::instalador {

class TDMServer;

// The client configuration file KORVA_CLIENTE.INI of a system folder: the connection alias,
// the database server and the path of the database on that server, under the sections
// "CLIENTE" and "CLIENTE1", with the login name that the product's applications keep there.

// <pastaSistema>\KORVA_CLIENTE.INI
korva::CaminhoWindows ArquivoConfiguracaoCliente(const korva::CaminhoWindows &pastaSistema);

// Section "CLIENTE" of the file, a missing key read as empty; nothing when there is no file.
std::optional<ConfiguracaoCliente> LeConfiguracaoCliente(const korva::CaminhoWindows &pastaSistema);

// Replaces the file with eight entries, "CLIENTE" then "CLIENTE1", each with APELIDO,
// SERVIDOR, BANCO (the texts as given, blanks kept) and NOME_LOGIN (the login name the
// previous file held in "CLIENTE", empty without one); every other section is dropped. The new
// file is written beside the old one and renamed over it, so a failure leaves the previous
// file whole; the file written is logged. Raises korva::Erro naming the file's Windows path when it
// cannot be written, and for a text holding a line break (nothing is written then).
void GravaArquivoConfiguracaoCliente(const korva::CaminhoWindows &pastaSistema,
                                     const ConfiguracaoCliente &configuracao);

// Connects the server module to the database that the file names: closes the module's
// connection first when its connection point reports itself connected, asks the connection
// factory to read the location again from the file, and opens the connection with the
// character set ISO8859_1. True when it is open; a failure has already been shown by the
// factory. The connection or its failure is logged with the database's location.
bool ConectaBancoCliente(TDMServer &modulo, const korva::CaminhoWindows &pastaSistema);

} // namespace korva::instalador
