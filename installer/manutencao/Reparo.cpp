#include "installer/manutencao/Reparo.h"

#include "installer/arquivos/ConfiguracaoCliente.h"
#include "installer/database/ufrmDMServer.h"
#include "installer/log/LogInstalador.h"
#include "installer/modulo/InstalacaoBanco.h"
#include "installer/registro/ArquivosDivergentes.h"

#include "platform/Unidades.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <optional>

namespace korva::instalador {

namespace {

const QString kRepara = "Reparar a instalação";

// Which recorded modules hold each file (their archives', or their launcher), in the record's
// order, keyed by the file's Windows path as Windows compares it: built once, asked per file.
class DonosDosArquivos {
public:
    explicit DonosDosArquivos(const InstalacaoRegistrada &instalacao) {
        const QList<ModuloRegistrado> &modulos = instalacao.registro.modulos;
        for (qsizetype i = 0; i < modulos.size(); ++i) {
            const auto anota = [&](const QString &arquivo) {
                QList<qsizetype> &donos = indice[CaminhoDoModulo(instalacao.pasta, arquivo)];
                if (donos.isEmpty() || donos.last() != i)
                    donos << i;
            };
            for (const QString &arquivo : modulos[i].arquivos)
                anota(arquivo);
            if (!modulos[i].atalho.isEmpty())
                anota(modulos[i].atalho);
        }
    }

    // The positions in the record of the modules that hold the file (a file that several
    // archives hold, such as LEIAME.TXT, is what the last of them left); none for a file of no
    // module.
    QList<qsizetype> De(const korva::CaminhoWindows &caminho) const {
        return indice.value(caminho);
    }

private:
    QHash<korva::CaminhoWindows, QList<qsizetype>> indice;
};

// The module's recorded version, extracted again from the database.
void ReparaModulos(const RespostasInstalacao &respostas, const QList<ModuloRegistrado> &modulos,
                   InstalacaoRegistrada &instalacao, ResultadoManutencao &resultado) {
    TDMServer servidor;
    const auto lista = ModulosDoBanco(servidor, respostas, instalacao, resultado);
    if (!lista)
        return;
    for (const ModuloRegistrado &modulo : modulos) {
        const auto linha = ModuloDaLista(modulo.programa + '=' + modulo.versao, *lista);
        if (!linha) {
            resultado.Falha(CodigoSaida::FalhaModulo);
            resultado.mensagem = QString("O módulo %1 versão %2 não está no banco de dados: seus "
                                         "arquivos não foram reparados.")
                                     .arg(modulo.programa, modulo.versao);
            qCCritical(korvaInstalador).noquote() << resultado.mensagem;
            continue;
        }
        ExtraiEAnotaModulo(
            servidor, *linha,
            QString("Reparar o módulo %1 versão %2").arg(modulo.programa, modulo.versao),
            instalacao, resultado);
    }
}

void ReparaInstalacao(const RespostasInstalacao &respostas, InstalacaoRegistrada &instalacao,
                      ResultadoManutencao &resultado) {
    const korva::CaminhoWindows conexao = ArquivoConfiguracaoCliente(instalacao.pasta);
    GravaConexaoDada(respostas, instalacao, resultado);
    // The program's files take room and time to unpack: only once a file needs them.
    std::optional<ArquivosDoPrograma> programa;
    const DonosDosArquivos donosDosArquivos(instalacao);
    QSet<qsizetype> modulos; // positions in the record of the modules to extract again
    for (const ArquivoDivergente &divergente :
         ArquivosDivergentes(instalacao.pasta, instalacao.registro)) {
        const korva::CaminhoWindows caminho(divergente.caminho);
        if (caminho == conexao)
            continue; // GravaConexaoDada wrote it when missing, or said why not
        if (divergente.estado == ArquivoDivergente::Estado::Ilegivel ||
            divergente.estado == ArquivoDivergente::Estado::NaoComum) {
            resultado.Mantido(caminho, divergente.motivo);
            continue;
        }
        qCInfo(korvaInstalador).noquote()
            << (divergente.estado == ArquivoDivergente::Estado::Ausente ? "Arquivo ausente:"
                                                                        : "Arquivo alterado:")
            << caminho.texto();
        // The file is as the last module holding it left it; the modules after that one that
        // share its files come with it below.
        if (const QList<qsizetype> donos = donosDosArquivos.De(caminho); !donos.isEmpty()) {
            modulos.insert(donos.last());
            continue;
        }
        if (!programa)
            programa.emplace(instalacao);
        if (programa->Origem(caminho))
            programa->Grava(caminho, kRepara, instalacao, resultado);
        else
            resultado.Mantido(caminho, divergente.estado == ArquivoDivergente::Estado::Ausente
                                           ? "está ausente e não há de onde restaurá-lo"
                                           : "foi alterado e não há de onde restaurá-lo");
    }
    // A module extracted again rewrites the files it shares with modules after it in the
    // record (LEIAME.TXT): those are extracted again too.
    const QList<ModuloRegistrado> &registrados = instalacao.registro.modulos;
    for (QList<qsizetype> pendentes(modulos.cbegin(), modulos.cend()); !pendentes.isEmpty();) {
        const qsizetype posicao = pendentes.takeLast();
        for (const QString &arquivo : registrados[posicao].arquivos)
            for (const qsizetype dono :
                 donosDosArquivos.De(CaminhoDoModulo(instalacao.pasta, arquivo)))
                if (dono > posicao && !modulos.contains(dono)) {
                    modulos.insert(dono);
                    pendentes << dono;
                }
    }
    // Extracted again in the record's order, as the installation extracted them: a file that
    // several of them hold ends as the last one leaves it.
    QList<ModuloRegistrado> emOrdem;
    for (qsizetype i = 0; i < registrados.size(); ++i)
        if (modulos.contains(i))
            emOrdem << registrados[i];
    if (!emOrdem.isEmpty())
        ReparaModulos(respostas, emOrdem, instalacao, resultado);
}

} // namespace

void Repara(const RespostasInstalacao &respostas, const LinhaComando &,
            ResultadoManutencao &resultado) {
    ExecutaNaInstalacao(respostas, "repara", resultado, [&](InstalacaoRegistrada &instalacao) {
        ReparaInstalacao(respostas, instalacao, resultado);
    });
    if (resultado.alterado) {
        QStringList gravados;
        for (const korva::CaminhoWindows &caminho : std::as_const(resultado.gravados))
            gravados << caminho.texto();
        resultado.Conclui(QString("Reparo concluído: %1 arquivo(s) gravado(s): %2.")
                              .arg(gravados.size())
                              .arg(gravados.join(", ")));
    } else if (!resultado.mantidos.isEmpty())
        resultado.Conclui("Nenhum arquivo foi reparado: os arquivos abaixo diferem do registro e "
                          "ficaram como estão.");
    else
        resultado.Conclui("Nada a reparar: os arquivos registrados estão íntegros.");
}

} // namespace korva::instalador
