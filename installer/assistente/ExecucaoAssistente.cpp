#include "installer/assistente/ExecucaoAssistente.h"

#include "installer/assistente/VerificaUnidades.h"
#include "installer/assistente/ufrmPrincipal.h"
#include "installer/escolhas/EscolhasInstalacao.h"
#include "installer/execucao/Execucao.h"
#include "installer/log/LogInstalacao.h"
#include "installer/log/LogInstalador.h"

#include "shared/ui/Informacao.h"

#include "platform/Aplicacao.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace korva::instalador {

namespace {

// Records the confirmed choices to the answer file; a failure is shown and logged, the
// installation goes on.
void GravaEscolhas(const korva::CaminhoWindows &arquivo, const RespostasInstalacao &escolhas) {
    korva::ExecutaEvento([&] {
        GravaArquivoRespostas(arquivo, escolhas);
        qCInfo(korvaInstalador).noquote() << "Arquivo de respostas gravado:" << arquivo.texto();
    });
}

// The end of the window's run: its exit code said on standard error when not a success, the
// run's result and record written, the log closed.
int Encerra(CodigoSaida codigo) {
    if (codigo != CodigoSaida::Instalado)
        std::fprintf(stderr, "KORVA_INSTALL: código de saída %d. Registro da instalação: %s\n",
                     Numero(codigo), LogInstalacao::Local().toLocal8Bit().constData());
    return Numero(EncerraExecucao(codigo));
}

} // namespace

int ExecutaAssistente(const QStringList &argumentos) {
    IniciaLog(false);
    if (!VerificaTabelaUnidades())
        return Numero(EncerraExecucao(CodigoSaida::OpcoesInvalidas));
    LinhaComando linha;
    RespostasInstalacao respostas;
    try {
        linha = InterpretaLinhaComando(argumentos);
        DefineSaidas(linha);
        respostas = RespostasDaExecucao(linha);
        VerificaRegrasSelecao(respostas);
    } catch (const ErroRespostas &erro) {
        qCCritical(korvaInstalador).noquote() << erro.mensagem();
        korva::Application().MessageBox(erro.mensagem() +
                                            "\r\nUse KORVA_INSTALL --help para ver as opções.",
                                        korva::TituloPrograma, korva::MB_OK | korva::MB_ICONERROR);
        std::fputs((erro.mensagem() + '\n').toLocal8Bit().constData(), stderr);
        return Numero(EncerraExecucao(CodigoSaida::OpcoesInvalidas));
    }
    RegistraInicio("assistente", respostas);
    if (respostas.modulos || respostas.todosModulos)
        qCInfo(korvaInstalador).noquote()
            << "Com a janela, os módulos são escolhidos e extraídos na página de módulos.";

    TForm1 Form1;
    if (respostas != RespostasInstalacao())
        Form1.PreencheRespostas(respostas);
    if (!linha.arquivoGravaRespostas.vazio())
        QObject::connect(&Form1, &TForm1::Escolhas, [&](const RespostasInstalacao &escolhas) {
            GravaEscolhas(linha.arquivoGravaRespostas, escolhas);
        });
    // The connection's wait runs on in a thread that cannot be stopped: the program ends at once.
    QObject::connect(&Form1, &TForm1::FechadaNaEsperaDaConexao, [&Form1] {
        const int codigo = Encerra(Form1.CodigoSaidaAtual());
        std::fflush(nullptr);
        std::_Exit(codigo);
    });
    Form1.show();
    QApplication::exec();
    return Encerra(Form1.CodigoSaidaAtual());
}

} // namespace korva::instalador
