#include "installer/escolhas/CamposConexao.h"

namespace korva::instalador {

std::optional<CampoVazio> PrimeiroCampoVazio(const ConfiguracaoCliente &configuracao) {
    if (configuracao.apelido.trimmed().isEmpty())
        return CampoVazio{CampoConexao::Apelido, "Deve ser informado um Apelido para a conexão."};
    if (configuracao.servidor.trimmed().isEmpty())
        return CampoVazio{CampoConexao::Servidor,
                          "Deve ser informado o IP ou o nome do Servidor de Banco de Dados."};
    if (configuracao.banco.trimmed().isEmpty())
        return CampoVazio{CampoConexao::Banco,
                          "Deve ser informado o caminho e o nome do Banco de Dados."};
    return std::nullopt;
}

} // namespace korva::instalador
