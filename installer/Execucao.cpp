#include "Execucao.h"

#include "AplicacaoSilenciosa.h"
#include "AreaTrabalho.h"
#include "InstalacaoSemJanela.h"
#include "LogInstalacao.h"
#include "RegistroInstalador.h"
#include "TSQLConnection.h"
#include "Unidades.h"
#include "untDLL.h"
#include "untLib_Mensagem.h"

#include <QCoreApplication>

#include <cstdio>

using namespace resposta;

namespace {

QString TextoResposta(const RespostasInstalacao &r) {
    QStringList partes;
    if (r.sistema)
        partes << Sistema + ' ' + DadosDaEdicao(*r.sistema).legenda;
    if (r.firebird)
        partes << Firebird + ' ' + (*r.firebird == fb15 ? "1.5" : "2.5");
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

QString DescricaoDoCodigo(CodigoSaida codigo) {
    for (const DescricaoSaida &d : CodigosDeSaida())
        if (d.codigo == codigo)
            return d.texto;
    return QString();
}

void Escreve(std::FILE *saida, const QString &texto) {
    std::fputs(texto.toLocal8Bit().constData(), saida);
}

// The silent installation that the arguments ask for, from the command line to the last step.
CodigoSaida InstalaPelosArgumentos(const QStringList &argumentos) {
    try {
        const LinhaComando linha = InterpretaLinhaComando(argumentos);
        const RespostasInstalacao respostas = RespostasDaExecucao(linha);
        RegistraInicio("instalação sem janela", respostas);
        return InstalaSemJanela(ResolveEscolhas(respostas));
    } catch (const ErroRespostas &erro) {
        qCCritical(korvaInstalador).noquote()
            << erro.mensagem() << "Use --help para ver as opções.";
        return csOpcoesInvalidas;
    }
}

} // namespace

RespostasInstalacao RespostasDaExecucao(const LinhaComando &linha) {
    try {
        korva::TabelaUnidades(); // a malformed drive table is refused before any step
        korva::DefineUsuarioAtalhos(linha.usuarioAtalhos);
    } catch (const korva::Erro &erro) {
        throw ErroRespostas(erro.mensagem());
    }
    const RespostasInstalacao doArquivo = linha.arquivoRespostas.isEmpty()
                                              ? RespostasInstalacao()
                                              : LeArquivoRespostas(linha.arquivoRespostas);
    return Sobrepoe(doArquivo, linha.respostas);
}

void IniciaLog(bool ecoNaSaidaDeErros) {
    LogInstalacao::Inicia(ecoNaSaidaDeErros);
    LogInstalacao::RegistraSegredo(TSQLConnection::SenhaAdministrador());
}

void RegistraInicio(const QString &modo, const RespostasInstalacao &respostas) {
    qCInfo(korvaInstalador).noquote()
        << QString("KORVA_INSTALL %1, %2; escolhas dadas: %3.")
               .arg(ObtemVersaoArquivo(QCoreApplication::applicationFilePath(), "BUILD"), modo,
                    TextoResposta(respostas));
}

CodigoSaida EncerraExecucao(CodigoSaida codigo) {
    const QString local = LogInstalacao::Local();
    if (codigo == csInstalado)
        qCInfo(korvaInstalador).noquote()
            << QString("Instalação concluída. Registro da instalação: %1").arg(local);
    else
        qCCritical(korvaInstalador).noquote()
            << QString("A instalação não foi concluída (código %1: %2). Registro da instalação: "
                       "%3")
                   .arg(int(codigo))
                   .arg(DescricaoDoCodigo(codigo), local);
    LogInstalacao::Encerra();
    return codigo;
}

int ExecutaSemJanela(const QStringList &argumentos) {
    try {
        const LinhaComando linha = InterpretaLinhaComando(argumentos);
        if (linha.ajuda) {
            Escreve(stdout, TextoAjuda());
            return csInstalado;
        }
        if (linha.versao) {
            Escreve(stdout,
                    ObtemVersaoArquivo(QCoreApplication::applicationFilePath(), "BUILD") + '\n');
            return csInstalado;
        }
    } catch (const ErroRespostas &) {
        // reported below, through the log
    }
    korva::InstalaAplicacao(
        std::make_unique<AplicacaoRegistrada>(std::make_unique<AplicacaoSilenciosa>()));
    ExibeMensagensSemJanela(true);
    IniciaLog(true);
    CodigoSaida codigo = csErroInesperado;
    try {
        codigo = InstalaPelosArgumentos(argumentos);
    } catch (const std::exception &erro) {
        qCCritical(korvaInstalador).noquote()
            << "Erro inesperado:" << QString::fromUtf8(erro.what());
    }
    return EncerraExecucao(codigo);
}
