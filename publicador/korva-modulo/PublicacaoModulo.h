#pragma once

#include "platform/Caminho.h"
#include "platform/Erro.h"
#include "platform/assinatura/AssinaturaModulo.h"
#include "platform/assinatura/ChavesConfiaveis.h"
#include "platform/assinatura/SituacaoAssinatura.h"

#include <QList>
#include <QString>

#include <optional>

class TSQLConnection;

namespace korva {

// The version asked for is already in the database and --substitui was not given.
class ErroVersaoExistente : public Erro {
public:
    using Erro::Erro;
};

// Opens a connection to "SERVIDOR:CAMINHO" as the installer connects: the administrator
// account of KORVA_DB_USUARIO / KORVA_DB_SENHA, ISO8859_1, dialect 3. Raises EDatabaseError.
void AbreBancoModulos(TSQLConnection &conexao, const QString &banco);

struct PedidoPublicacao {
    QString programa; // NOMEEXECUTAVEL, kept in upper case
    QString nome;     // NOMEMODULO of a new module
    QString versao;
    CaminhoLocal arquivo;
    std::optional<AssinaturaModulo> assinatura;
    bool substitui = false;
};

struct ResultadoPublicacao {
    int idModulo = 0;
    int idVersao = 0;
    bool moduloNovo = false;
    bool substituida = false;
    QString nomeExistente; // the stored name of a module that was already there
};

// Adds the module when it is new and the version with its archive (streamed from the file) and
// its signature, in one transaction; a version that exists is refused (ErroVersaoExistente)
// unless `substitui`, which replaces its archive and signature. The signatures table is made
// first when missing. Raises Erro for a program, name or version that the tables cannot hold,
// EDatabaseError when the server refuses; nothing is written then.
ResultadoPublicacao PublicaModulo(TSQLConnection &conexao, const PedidoPublicacao &pedido);

struct VersaoPublicada {
    QString programa;
    QString nome;
    QString versao;
    int idVersao = 0;
    qint64 tamanho = 0;
    QString sha256; // empty when the version has no archive
    SituacaoAssinatura assinatura;
};

// Every module version, in module and version order, each archive read from the server to
// take its size and SHA-256, its signature checked against the trusted keys.
QList<VersaoPublicada> ListaVersoes(TSQLConnection &conexao, const ChavesConfiaveis &chaves);

} // namespace korva
