#pragma once

#include "installer/escolhas/CodigosSaida.h"
#include "installer/escolhas/Edicoes.h"
#include "installer/escolhas/LinhaComando.h"
#include "installer/escolhas/RespostasInstalacao.h"
#include "installer/registro/RegistroInstalacao.h"
#include "installer/registro/ResumoExecucao.h"

#include "platform/Caminho.h"
#include "platform/Erro.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace korva::instalador {

class TDMServer;
struct Modulo;

// The runs that work on an installed system folder without any window (--atualiza, --repara,
// --desinstala): what they share.

// How a maintenance run ended, for the exit code, the log and the JSON result.
struct ResultadoManutencao {
    CodigoSaida codigo = CodigoSaida::Instalado;
    bool alterado = false;                 // something on disk or in the record changed
    QList<korva::CaminhoWindows> gravados; // files written (rewritten, repaired, extracted)
    QStringList removidos;                 // files and folders removed
    QStringList mantidos;                  // "<path>: <why it was kept>"
    QList<ModuloAlterado> modulos;
    QString mensagem; // the run's outcome in one Portuguese sentence

    // A step failed with the code: the run ends with the lowest failing code met (the codes
    // follow the order of the steps).
    void Falha(CodigoSaida falha);
    // A file written by the run, logged.
    void Gravado(const korva::CaminhoWindows &caminho);
    // A file left as it is, logged with the reason; the run ends with
    // CodigoSaida::ArquivosMantidos.
    void Mantido(const korva::CaminhoWindows &caminho, const QString &motivo);
    // The run's message when no step set one: the text, then the files kept with the reason.
    void Conclui(const QString &texto);

private:
    QSet<korva::CaminhoWindows> listadosGravados; // gravados, as Windows compares paths
};

// The installation a maintenance run works on: the system folder that --sistema and --unidade
// name (resolved as an installation resolves them) and its record.
struct InstalacaoRegistrada {
    korva::CaminhoWindows pasta; // C:\KORVA\FALCIRA
    Edicao edicao = Edicao::Tondera;
    GeracaoFirebird firebird = GeracaoFirebird::Fb25;
    RegistroInstalacao registro;
    bool registroRemovido = false; // the run removed the record (an uninstall that kept nothing)
};

// Runs the work of a maintenance mode (named by its option, "atualiza") on the installation the
// answers name, then writes its record when the work changed it. Without a record in the system
// folder the result holds CodigoSaida::SemRegistro and a message naming the folder; a record that
// cannot be read, or an error the work raises, gives CodigoSaida::ErroInesperado with the reason
// (what was done until then is recorded). Raises ErroRespostas for answers an installation refuses.
// Without a record, terminaSemRegistro (given the folder and the edition; the lock held when the
// folder is there) may end what a killed run of the mode left: true when it did, and the run ends
// with CodigoSaida::Instalado.
void ExecutaNaInstalacao(
    const RespostasInstalacao &respostas, const QString &opcao, ResultadoManutencao &resultado,
    const std::function<void(InstalacaoRegistrada &)> &trabalho,
    const std::function<bool(const korva::CaminhoWindows &, Edicao)> &terminaSemRegistro = {});

// The connection the run uses: KORVA_CLIENTE.INI with the connection options given put over
// its values (a missing file takes the edition's name as alias, as an installation does). When
// an option changes it, or the file is missing and the options fill it, the file is written
// (and recorded) as an installation writes it. False when no complete connection results or the
// file cannot be written (CodigoSaida::FalhaConexao).
bool GravaConexaoDada(const RespostasInstalacao &respostas, InstalacaoRegistrada &instalacao,
                      ResultadoManutencao &resultado);
// GravaConexaoDada, then the server module connects through the file. False when that failed
// (CodigoSaida::FalhaConexao).
bool ConectaManutencao(TDMServer &servidor, const RespostasInstalacao &respostas,
                       InstalacaoRegistrada &instalacao, ResultadoManutencao &resultado);

// ConectaManutencao, then the module list (one row per stored version) read. Nothing when
// either failed (CodigoSaida::FalhaConexao, CodigoSaida::FalhaModulo).
std::optional<QList<Modulo>> ModulosDoBanco(TDMServer &servidor,
                                            const RespostasInstalacao &respostas,
                                            InstalacaoRegistrada &instalacao,
                                            ResultadoManutencao &resultado);

// Extracts the module's row into the system folder as an installation does (ExtraiModulo: the
// archive fetched, unpacked, the launcher made) and records the module with its version, its
// files (those of the version it replaces stay listed) and every file written with its hash.
// False, logged with the reason, when the module is not complete (CodigoSaida::FalhaModulo): its
// files, its launcher and the record are then as the module found them, as they are after a kill.
bool ExtraiEAnotaModulo(TDMServer &servidor, const Modulo &modulo, const QString &operacao,
                        InstalacaoRegistrada &instalacao, ResultadoManutencao &resultado);

// The program's files could not be unpacked or written (a full disk, a file that cannot be
// replaced): the run ends with CodigoSaida::FalhaDescompactacao, as an installation does.
class ErroArquivosDoPrograma : public korva::Erro {
public:
    using Erro::Erro;
};

// The files that this program version's runtime archives put into a system folder of the
// edition, as an installation leaves them (the older archive unpacked and its connection files
// adjusted for the edition, then the current archive over it), unpacked into a private folder
// under <system folder>\TEMP that goes away with the object. Raises ErroArquivosDoPrograma when
// they cannot be unpacked.
class ArquivosDoPrograma {
public:
    ArquivosDoPrograma(const InstalacaoRegistrada &instalacao);

    // The file that the archives put at the path (a file directly in the system folder, its
    // name compared without case); nothing for any other path.
    std::optional<korva::CaminhoLocal> Origem(const korva::CaminhoWindows &caminho) const;
    // The SHA-256 (lowercase hexadecimal) of the file at Origem(caminho).
    QString Sha256(const korva::CaminhoWindows &caminho) const;
    // Writes the file at Origem(caminho) to the path (through a fresh file renamed over the
    // name), logged, recorded with the operation. Raises ErroArquivosDoPrograma when it cannot.
    void Grava(const korva::CaminhoWindows &caminho, const QString &operacao,
               InstalacaoRegistrada &instalacao, ResultadoManutencao &resultado) const;

private:
    korva::CaminhoWindows pastaSistema;
    QTemporaryDir pasta;
    QHash<QString, QString> nomes; // lowercase name -> name in the private folder
};

} // namespace korva::instalador
