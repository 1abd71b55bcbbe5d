#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace korva::instalador {

// How KORVA_INSTALL ends, the same with and without windows: the program's exit code.
enum class CodigoSaida {
    Instalado = 0,            // installation complete
    ErroInesperado = 1,       // an error outside every step
    OpcoesInvalidas = 2,      // bad command line, answer file or drive table
    PastaNaoCriada = 3,       // a folder of the system tree could not be created
    FalhaDescompactacao = 4,  // a runtime archive could not be written or unpacked
    FalhaConexao = 5,         // the connection files or the database connection failed
    FalhaModulo = 6,          // a module could not be found or extracted
    Cancelado = 7,            // the window was closed before the end
    EmExecucao = 8,           // another run holds the system folder (its lock)
    SemRegistro = 9,          // a maintenance mode found no record of an installation
    VersaoAnterior = 10,      // an update would take a module back to an older version
    ArquivosMantidos = 11,    // changed files were kept instead of removed or replaced
    PastaSemGravacao = 12,    // the system folder cannot be written (its journal)
    CaminhoNaoConfiavel = 13, // the system folder's path or state cannot be trusted
};

// The code as a number: the process's exit status, the run summary's "codigo".
constexpr int Numero(CodigoSaida codigo) {
    return static_cast<int>(codigo);
}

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
    // The step's latest outcome: CodigoSaida::Instalado when it succeeded, else the failure's code.
    void Registra(const QString &etapa, CodigoSaida resultado);
    // The installation reached its end: the last message of the 1.5 client, or the module page.
    void Conclui();
    // The exit code: the failure of the earliest step still failing (the codes follow the
    // order of the steps); without one, CodigoSaida::Instalado once the end was reached, else
    // CodigoSaida::Cancelado.
    CodigoSaida Codigo() const;

private:
    QMap<QString, CodigoSaida> etapas;
    bool concluida = false;
};

} // namespace korva::instalador
