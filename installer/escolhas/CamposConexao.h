#pragma once

#include <QString>

#include <optional>

namespace korva::instalador {

// The three values of a database connection as the connection page, the answer file and
// KORVA_CLIENTE.INI give them, and the check of the connection page before it connects.

struct ConfiguracaoCliente {
    QString apelido;
    QString servidor;
    QString banco;
};

// The connection fields, in the order they are checked.
enum class CampoConexao { Apelido, Servidor, Banco };

struct CampoVazio {
    CampoConexao campo;
    QString mensagem; // asks for the field; shown in a box captioned TituloVerificacaoCampos
};

inline constexpr char TituloVerificacaoCampos[] = "UFQ";

// The first field whose text is empty once leading and trailing blanks are removed; nothing
// when all three are filled.
std::optional<CampoVazio> PrimeiroCampoVazio(const ConfiguracaoCliente &configuracao);

} // namespace korva::instalador
