#pragma once

#include "installer/arquivos/ConfiguracaoCliente.h"
#include "installer/escolhas/Edicoes.h"
#include "installer/operacoes/OperacoesArquivo.h"

namespace korva::instalador {

class TDMServer;

// The operations of the system folder that follow the runtime archives.

// Rewrites the entries of the older-generation connection files for the edition, as
// AjustaConexoesEdicao does; the files rewritten are logged.
class OpAjustaConexoes : public OperacaoArquivos {
public:
    OpAjustaConexoes(korva::CaminhoWindows pastaSistema, Edicao edicao, GeracaoFirebird firebird,
                     QString servidor, QString caminhoBanco);
    QString Descricao() const override;
    void executa() override;
    std::optional<QString> verifica() const override;

private:
    QList<korva::CaminhoWindows> Arquivos() const;
    korva::CaminhoWindows pastaSistema;
    Edicao edicao;
    GeracaoFirebird firebird;
    QString servidor;
    QString caminhoBanco;
};

// Copies the database driver from the system folder beside the program when neither the
// program's folder nor its library folder holds it. A copy that fails leaves the driver in the
// system folder and is logged, not a failure: the program folder may be one the operator
// cannot write.
class OpCopiaDriver : public OperacaoArquivos {
public:
    explicit OpCopiaDriver(korva::CaminhoWindows pastaSistema);
    QString Descricao() const override;
    void executa() override;
    std::optional<QString> verifica() const override;

private:
    korva::CaminhoLocal Destino() const;
    korva::CaminhoWindows pastaSistema;
};

// Writes KORVA_CLIENTE.INI, as GravaArquivoConfiguracaoCliente does.
class OpGravaConfiguracaoCliente : public OperacaoArquivos {
public:
    OpGravaConfiguracaoCliente(korva::CaminhoWindows pastaSistema,
                               ConfiguracaoCliente configuracao);
    QString Descricao() const override;
    void executa() override;
    std::optional<QString> verifica() const override;

private:
    korva::CaminhoWindows pastaSistema;
    ConfiguracaoCliente configuracao;
};

// Connects the server module to the database KORVA_CLIENTE.INI names (ConectaBancoCliente).
// It writes nothing; its check looks at nothing local: the database's own checks belong to a
// preflight of the connection.
class OpConecta : public Operacao {
public:
    OpConecta(TDMServer &servidor, korva::CaminhoWindows pastaSistema);
    QString Descricao() const override;
    void executa() override;
    void desfaz() override {}
    std::optional<QString> verifica() const override { return std::nullopt; }

private:
    TDMServer &servidor;
    korva::CaminhoWindows pastaSistema;
};

} // namespace korva::instalador
