#pragma once

#include <QList>
#include <QMap>
#include <QString>

// How KORVA_INSTALL ends, the same with and without windows: the program's exit code.
enum CodigoSaida {
    csInstalado = 0,            // installation complete
    csErroInesperado = 1,       // an error outside every step
    csOpcoesInvalidas = 2,      // bad command line, answer file or drive table
    csPastaNaoCriada = 3,       // a folder of the system tree could not be created
    csFalhaDescompactacao = 4,  // a runtime archive could not be written or unpacked
    csFalhaConexao = 5,         // the connection files or the database connection failed
    csFalhaModulo = 6,          // a module could not be found or extracted
    csCancelado = 7,            // the window was closed before the end
    csEmExecucao = 8,           // another run holds the system folder (its lock)
    csSemRegistro = 9,          // a maintenance mode found no record of an installation
    csVersaoAnterior = 10,      // an update would take a module back to an older version
    csArquivosMantidos = 11,    // changed files were kept instead of removed or replaced
    csPastaSemGravacao = 12,    // the system folder cannot be written (its journal)
    csCaminhoNaoConfiavel = 13, // the system folder's path or state cannot be trusted
};

struct DescricaoSaida {
    CodigoSaida codigo;
    QString texto;
};

// Every exit code with its meaning, in numeric order, as --help and the README list them.
const QList<DescricaoSaida> &CodigosDeSaida();

// The steps of an installation, as ResultadoEtapas names them; a module is a step of its own.
inline const QString kEtapaPastas = "pastas";
inline const QString kEtapaArquivos = "arquivos";
inline const QString kEtapaConexao = "conexão";
inline const QString kEtapaListaModulos = "lista de módulos";
QString EtapaModulo(const QString &programa);

// How an installation stands, step by step: each step's latest outcome counts, so a later
// success of a step clears its earlier failure. The steps are named by the caller ("pastas",
// "arquivos", "conexao", "lista de módulos", "módulo PAINEL.EXE", ...).
class ResultadoEtapas {
public:
    // The step's latest outcome: csInstalado when it succeeded, else the failure's code.
    void Registra(const QString &etapa, CodigoSaida resultado);
    // The installation reached its end: the last message of the 1.5 client, or the module page.
    void Conclui();
    // The exit code: the failure of the earliest step still failing (the codes follow the
    // order of the steps); without one, csInstalado once the end was reached, else
    // csCancelado.
    CodigoSaida Codigo() const;

private:
    QMap<QString, CodigoSaida> etapas;
    bool concluida = false;
};
