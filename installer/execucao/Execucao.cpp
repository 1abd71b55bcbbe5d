/*
 * Drives a run without windows from its argument list to its exit code. ExecutaSemJanela handles
 * help and version first, installs the logging silent application object, and starts the log and
 * the run's outputs. It then hands over to ExecutaPelosArgumentos, which gathers the answers and
 * runs a maintenance mode, the preflight check or the silent installation. EncerraExecucao writes
 * the result and closes the log. The two file-level variables are reset by IniciaLog, set by
 * DefineSaidas and read by EncerraExecucao, so DefineSaidas must follow IniciaLog.
 */
#include "installer/execucao/Execucao.h"

#include "installer/arquivos/untDLL.h"
#include "installer/execucao/AplicacaoSilenciosa.h"
#include "installer/execucao/ModosExecucao.h"
#include "installer/instalacao/InstalacaoSemJanela.h"
#include "installer/instalacao/VerificacaoInstalacao.h"
#include "installer/log/LogInstalacao.h"
#include "installer/log/LogInstalador.h"
#include "installer/operacoes/ObservadorRegistro.h"
#include "installer/operacoes/OperacoesArquivo.h"
#include "installer/registro/ResumoExecucao.h"

#include "platform/AreaTrabalho.h"
#include "platform/Unidades.h"
#include "platform/assinatura/AssinaturaEstacao.h"
#include "platform/dados/TSQLConnection.h"

#include <QCoreApplication>

#include <cstdio>
#include <optional>

namespace korva::instalador {

using namespace resposta;

namespace {

korva::CaminhoWindows gv_DestinoResultado; // --resumo-json of the run: where its result goes
LinhaComando::Modo gv_Modo = LinhaComando::Modo::Instala; // what the run does

// The answers with the selection as resolved: what the run's result and record name.
RespostasInstalacao ComSelecao(RespostasInstalacao respostas, const SelecaoSistema &selecao) {
    // The four resolved fields replace whatever the answers held, given or absent; the other
    // answers are kept.
    respostas.sistema = selecao.edicao;
    respostas.firebird = selecao.firebird;
    respostas.unidade = selecao.unidade;
    respostas.dllsAntigas = selecao.dllsAntigas;
    return respostas;
}

// Only the given answers are listed, in a fixed order, with text values in quotes and the programs
// joined by ";". For example, a system and drive C alone give "sistema <legenda>, unidade C". With
// nothing given the text is "nenhuma". The signature policy is not listed.
QString TextoResposta(const RespostasInstalacao &r) {
    QStringList partes;
    if (r.sistema)
        partes << Sistema + ' ' + DadosDaEdicao(*r.sistema).legenda;
    if (r.firebird)
        partes << Firebird + ' ' + TextoFirebird(*r.firebird);
    if (r.unidade)
        partes << Unidade + ' ' + *r.unidade;
    if (r.dllsAntigas)
        partes << DllsAntigas + ' ' + (*r.dllsAntigas ? "sim" : "nao");
    if (r.apelido)
        partes << Apelido + " \"" + *r.apelido + '"';
    if (r.servidor)
        partes << Servidor + " \"" + *r.servidor + '"';
    if (r.banco)
        partes << Banco + " \"" + *r.banco + '"';
    if (r.modulos)
        partes << Modulos + ' ' + r.modulos->join(';');
    if (r.todosModulos)
        partes << TodosModulos + ' ' + (*r.todosModulos ? "sim" : "nao");
    return partes.isEmpty() ? QString("nenhuma") : partes.join(", ");
}

// Linear search of the exit-code table; a code without a row gives an empty text.
QString DescricaoDoCodigo(CodigoSaida codigo) {
    for (const DescricaoSaida &d : CodigosDeSaida())
        if (d.codigo == codigo)
            return d.texto;
    return QString();
}

// The text is written in the local 8-bit encoding, and no newline is added.
void Escreve(std::FILE *saida, const QString &texto) {
    std::fputs(texto.toLocal8Bit().constData(), saida);
}

// A result file that could not be written at the end is refused before anything changes.
void ConfereDestinoResultado(const korva::CaminhoWindows &destino) {
    // An empty destination or "-" is not checked here.
    if (destino.vazio() || destino.texto() == "-")
        return;
    // Only the write operation's check is run, with empty content; a failure text it returns goes
    // into the message, and ErroRespostas makes the run end as invalid options.
    if (const auto falha = OpGravaArquivo(destino, QByteArray(), false).verifica())
        throw ErroRespostas(
            QString("O resultado da execução (--resumo-json) não pode ser gravado em %1: %2.")
                .arg(destino.texto(), *falha));
}

// The run without windows that the arguments ask for, from the command line to the last step:
// the preflight check, else the silent installation.
CodigoSaida ExecutaPelosArgumentos(const QStringList &argumentos) {
    // Only ErroRespostas is caught here and turned into OpcoesInvalidas; any other exception goes
    // up to ExecutaSemJanela. Parsing again inside this try is what lets a bad command line,
    // ignored earlier, be logged with this advice.
    try {
        const LinhaComando linha = InterpretaLinhaComando(argumentos);
        const RespostasInstalacao respostas = RespostasDaExecucao(linha);
        const ModoExecucao &modo = DescricaoDoModo(linha.modo);
        // Maintenance modes have a function in the mode table; they take the answers as given and
        // never resolve a selection.
        if (modo.manutencao) {
            RegistraInicio("manutenção sem janela", respostas);
            ResumoExecucao::DefineEscolhas(respostas);
            const ResultadoManutencao resultado = ExecutaManutencao(respostas, linha);
            ResumoExecucao::RegistraManutencao(resultado.alterado, resultado.gravados,
                                               resultado.modulos);
            return resultado.codigo;
        }
        const bool verifica = linha.modo == LinhaComando::Modo::Verifica;
        RegistraInicio(verifica ? "verificação sem gravar nada" : "instalação sem janela",
                       respostas);
        // The given answers are recorded before resolving, so they are kept even when
        // ResolveEscolhas raises; the resolved selection then replaces them.
        ResumoExecucao::DefineEscolhas(respostas);
        const EscolhasInstalacao escolhas = ResolveEscolhas(respostas);
        ResumoExecucao::DefineEscolhas(ComSelecao(respostas, escolhas.selecao));
        return verifica ? VerificaInstalacao(escolhas) : InstalaSemJanela(escolhas);
    } catch (const ErroRespostas &erro) {
        qCCritical(korvaInstalador).noquote()
            << erro.mensagem() << "Use --help para ver as opções.";
        return CodigoSaida::OpcoesInvalidas;
    }
}

} // namespace

RespostasInstalacao RespostasDaExecucao(const LinhaComando &linha) {
    try {
        korva::TabelaUnidades(); // a malformed drive table is refused before any step
        korva::DefineUsuarioAtalhos(linha.usuarioAtalhos);
    } catch (const korva::Erro &erro) {
        // Any korva::Erro from the drive table or the launchers' user becomes ErroRespostas, so
        // the run ends as invalid options.
        throw ErroRespostas(erro.mensagem());
    }
    ConfereDestinoResultado(linha.resumoJson); // so is a result that could not be written
    // With no answer file the base is empty, and only the command line counts; the command line
    // wins over the file answer by answer.
    const RespostasInstalacao doArquivo = linha.arquivoRespostas.vazio()
                                              ? RespostasInstalacao()
                                              : LeArquivoRespostas(linha.arquivoRespostas);
    const RespostasInstalacao respostas = Sobrepoe(doArquivo, linha.respostas);
    // The signature policy is set for the whole run before any step, defaulting to Avisa when
    // neither source gives one.
    korva::DefinePoliticaAssinatura(
        respostas.assinatura.value_or(korva::PoliticaAssinatura::Avisa));
    return respostas;
}

// The result mode is reset to Instala and the result destination to empty, so a run whose command
// line could not be read ends as an installation with no result file.
void IniciaLog(bool ecoNaSaidaDeErros) {
    LogInstalacao::Inicia(ecoNaSaidaDeErros);
    LogInstalacao::RegistraSegredo(TSQLConnection::SenhaAdministrador());
    ResumoExecucao::Inicia(DescricaoDoModo(LinhaComando::Modo::Instala).nome);
    RegistraExecucoes();
    gv_DestinoResultado = {};
    gv_Modo = LinhaComando::Modo::Instala;
}

// The result is started again under the mode's real name, replacing the one IniciaLog began.
void DefineSaidas(const LinhaComando &linha) {
    ResumoExecucao::Inicia(DescricaoDoModo(linha.modo).nome);
    gv_DestinoResultado = linha.resumoJson;
    gv_Modo = linha.modo;
    if (!linha.arquivoLog.vazio())
        LogInstalacao::DefineArquivo(linha.arquivoLog);
}

// The version is the BUILD value of this program's own executable file.
void RegistraInicio(const QString &modo, const RespostasInstalacao &respostas) {
    qCInfo(korvaInstalador).noquote()
        << QString("KORVA_INSTALL %1, %2; escolhas dadas: %3.")
               .arg(ObtemVersaoArquivo(QCoreApplication::applicationFilePath(), "BUILD"), modo,
                    TextoResposta(respostas));
}

// Only Instalado takes the success line; any other code fills the failure template, %1 with its
// number and %2 with its description, which is empty for a code without a row. The log's location
// is read before the log is closed.
CodigoSaida EncerraExecucao(CodigoSaida codigo) {
    const ModoExecucao &modo = DescricaoDoModo(gv_Modo);
    const QString mensagem =
        codigo == CodigoSaida::Instalado
            ? QString(modo.sucesso)
            : QString(modo.falha).arg(Numero(codigo)).arg(DescricaoDoCodigo(codigo));
    ResumoExecucao::Encerra(codigo, mensagem, LogInstalacao::Local(), gv_DestinoResultado);
    const QString linha = mensagem + " Registro da instalação: " + LogInstalacao::Local();
    if (codigo == CodigoSaida::Instalado)
        qCInfo(korvaInstalador).noquote() << linha;
    else
        qCCritical(korvaInstalador).noquote() << linha;
    LogInstalacao::Encerra();
    return codigo;
}

// The command line is parsed here only for help and version, which write to standard output and
// return Instalado's number before any application object or log exists. A parse error leaves
// linha empty and is reported later by the second parse.
int ExecutaSemJanela(const QStringList &argumentos) {
    std::optional<LinhaComando> linha;
    try {
        linha = InterpretaLinhaComando(argumentos);
        if (linha->ajuda) {
            Escreve(stdout, TextoAjuda());
            return Numero(CodigoSaida::Instalado);
        }
        if (linha->versao) {
            Escreve(stdout,
                    ObtemVersaoArquivo(QCoreApplication::applicationFilePath(), "BUILD") + '\n');
            return Numero(CodigoSaida::Instalado);
        }
    } catch (const ErroRespostas &) {
        // reported below, through the log
    }
    // The logging silent object is installed before the log starts, so every message box of the
    // run is answered at once and logged.
    korva::InstalaAplicacao(
        std::make_unique<AplicacaoRegistrada>(std::make_unique<AplicacaoSilenciosa>()));
    IniciaLog(true);
    if (linha)
        DefineSaidas(*linha);
    // The code stays ErroInesperado when a std::exception escapes the run.
    CodigoSaida codigo = CodigoSaida::ErroInesperado;
    try {
        codigo = ExecutaPelosArgumentos(argumentos);
    } catch (const std::exception &erro) {
        qCCritical(korvaInstalador).noquote()
            << "Erro inesperado:" << QString::fromUtf8(erro.what());
    }
    return Numero(EncerraExecucao(codigo));
}

} // namespace korva::instalador
