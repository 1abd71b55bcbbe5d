/*
 * Updates a recorded installation in two passes inside ExecutaNaInstalacao: first the runtime
 * files this program carries whose recorded hash differs, then each recorded module against the
 * version the database lists. Files changed on disk since they were written are kept and reported
 * instead of overwritten, and a module newer than the database's is taken back only when the
 * command line allows it. Everything accumulates in ResultadoManutencao, whose alterado flag
 * decides both whether the record's program version moves and which closing message is given.
 */
#include "installer/manutencao/Atualizacao.h"

#include "installer/arquivos/untDLL.h"
#include "installer/database/ufrmDMServer.h"
#include "installer/log/LogInstalador.h"
#include "installer/modulo/InstalacaoBanco.h"
#include "installer/registro/ArquivosDivergentes.h"

#include <QCoreApplication>

namespace korva::instalador {

namespace {

const QString kAtualizaPrograma = "Atualizar os arquivos do programa";

// Rewrites each recorded runtime file whose recorded hash differs from the file this program
// carries for it, unless it was changed after it was written.
void AtualizaArquivosDoPrograma(InstalacaoRegistrada &instalacao, ResultadoManutencao &resultado) {
    const ArquivosDoPrograma programa(instalacao);
    const LocaisRegistrados locais(instalacao.pasta);
    // Iterates a copy, so the loop is unaffected if Grava updates the record it receives.
    const QList<ArquivoRegistrado> arquivos = instalacao.registro.arquivos;
    for (const ArquivoRegistrado &registrado : arquivos) {
        const korva::CaminhoWindows caminho(registrado.caminho);
        const auto origem = programa.Origem(caminho);
        // Skipped: files this program has no source for, configuration files, and files whose
        // carried content already has the recorded hash.
        if (!origem || ArquivoConfiguracao(registrado.caminho) ||
            programa.Sha256(caminho) == registrado.sha256)
            continue;
        // A missing file is written again; an Alterado file is kept with the fixed text below; any
        // other divergence is kept with its own reason.
        if (const auto divergente = ConfereArquivo(locais, registrado);
            divergente && divergente->estado != ArquivoDivergente::Estado::Ausente) {
            resultado.Mantido(caminho,
                              divergente->estado != ArquivoDivergente::Estado::Alterado
                                  ? divergente->motivo
                                  : "foi alterado depois da instalação e não foi substituído "
                                    "pela versão deste programa");
            continue;
        }
        programa.Grava(caminho, kAtualizaPrograma, instalacao, resultado);
    }
    // The record takes this executable's BUILD version only when something was written.
    if (resultado.alterado)
        instalacao.registro.versaoPrograma =
            ObtemVersaoArquivo(QCoreApplication::applicationFilePath(), "BUILD");
}

void AtualizaModulos(const RespostasInstalacao &respostas, bool permiteVersaoAnterior,
                     InstalacaoRegistrada &instalacao, ResultadoManutencao &resultado) {
    TDMServer servidor;
    // Without a list from the database no module is touched.
    const auto lista = ModulosDoBanco(servidor, respostas, instalacao, resultado);
    if (!lista)
        return;
    const QList<ModuloRegistrado> modulos = instalacao.registro.modulos;
    for (const ModuloRegistrado &instalado : modulos) {
        const auto recente = ModuloDaLista(instalado.programa, *lista);
        if (!recente) {
            qCWarning(korvaInstalador).noquote()
                << QString("O módulo %1 não está no banco de dados: a versão instalada %2 fica.")
                       .arg(instalado.programa, instalado.versao);
            continue;
        }
        // volta is true when the database's version is older than the installed one; when neither
        // is older they are equal and the module is skipped, e.g. installed 2.1 and listed 2.1.
        const bool volta = VersaoAnterior(recente->versao, instalado.versao);
        if (!volta && !VersaoAnterior(instalado.versao, recente->versao)) {
            qCInfo(korvaInstalador).noquote()
                << QString("O módulo %1 já está na versão mais recente, %2.")
                       .arg(instalado.programa, instalado.versao);
            continue;
        }
        // A refused downgrade marks the failure but the loop goes on with the other modules; a
        // later refusal overwrites the message.
        if (volta && !permiteVersaoAnterior) {
            resultado.Falha(CodigoSaida::VersaoAnterior);
            resultado.mensagem =
                QString("O módulo %1 está instalado na versão %2, mais nova que a versão mais "
                        "recente no banco de dados (%3): a volta a uma versão anterior foi "
                        "recusada. Use --permite-versao-anterior para aceitá-la.")
                    .arg(instalado.programa, instalado.versao, recente->versao);
            qCCritical(korvaInstalador).noquote() << resultado.mensagem;
            continue;
        }
        const QString operacao = QString("Atualizar o módulo %1 da versão %2 para a versão %3")
                                     .arg(instalado.programa, instalado.versao, recente->versao);
        qCInfo(korvaInstalador).noquote() << operacao;
        // Only a successful extraction lists the module, with its new and old versions.
        if (ExtraiEAnotaModulo(servidor, *recente, operacao, instalacao, resultado))
            resultado.modulos << ModuloAlterado{recente->executavel, recente->versao,
                                                instalado.versao};
    }
}

} // namespace

// Modules are checked only when the record lists any, so otherwise no database connection is made.
void Atualiza(const RespostasInstalacao &respostas, const LinhaComando &linha,
              ResultadoManutencao &resultado) {
    ExecutaNaInstalacao(respostas, "atualiza", resultado, [&](InstalacaoRegistrada &instalacao) {
        AtualizaArquivosDoPrograma(instalacao, resultado);
        if (!instalacao.registro.modulos.isEmpty())
            AtualizaModulos(respostas, linha.permiteVersaoAnterior, instalacao, resultado);
    });
    // The closing text depends only on alterado, counting the listed modules and written files.
    resultado.Conclui(resultado.alterado
                          ? QString("Atualização concluída: %1 módulo(s) atualizado(s), %2 "
                                    "arquivo(s) gravado(s).")
                                .arg(resultado.modulos.size())
                                .arg(resultado.gravados.size())
                          : QString("Nada a atualizar: os módulos e os arquivos do programa já "
                                    "estão nas versões mais recentes."));
}

} // namespace korva::instalador
