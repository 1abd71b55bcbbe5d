#include "installer/assistente/ExecucaoAssistente.h"

#include "platform/Aplicacao.h"
#include "installer/escolhas/EscolhasInstalacao.h"
#include "installer/execucao/Execucao.h"
#include "shared/ui/Informacao.h"
#include "installer/log/LogInstalacao.h"
#include "installer/log/LogInstalador.h"
#include "installer/registro/ResumoExecucao.h"
#include "installer/assistente/VerificaUnidades.h"
#include "installer/assistente/ufrmPrincipal.h"

#include <QApplication>

#include <cstdio>

namespace {

// Records the confirmed choices to the answer file; a failure is shown and logged, the
// installation goes on.
void GravaEscolhas(const QString &arquivo, const RespostasInstalacao &escolhas) {
    korva::ExecutaEvento([&] {
        GravaArquivoRespostas(arquivo, escolhas);
        qCInfo(korvaInstalador).noquote() << "Arquivo de respostas gravado:" << arquivo;
    });
}

} // namespace

int ExecutaAssistente(const QStringList &argumentos) {
    IniciaLog(false);
    if (!VerificaTabelaUnidades())
        return EncerraExecucao(csOpcoesInvalidas);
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
        return EncerraExecucao(csOpcoesInvalidas);
    }
    RegistraInicio("assistente", respostas);
    if (respostas.modulos || respostas.todosModulos)
        qCInfo(korvaInstalador).noquote()
            << "Com a janela, os módulos são escolhidos e extraídos na página de módulos.";

    TForm1 Form1;
    QObject::connect(&Form1, &TForm1::Escolhas, &ResumoExecucao::DefineEscolhas);
    if (respostas != RespostasInstalacao())
        Form1.PreencheRespostas(respostas);
    if (!linha.arquivoGravaRespostas.isEmpty())
        QObject::connect(&Form1, &TForm1::Escolhas, [&](const RespostasInstalacao &escolhas) {
            GravaEscolhas(linha.arquivoGravaRespostas, escolhas);
        });
    Form1.show();
    QApplication::exec();

    const CodigoSaida codigo = Form1.CodigoSaidaAtual();
    if (codigo != csInstalado)
        std::fprintf(stderr, "KORVA_INSTALL: código de saída %d. Registro da instalação: %s\n",
                     int(codigo), LogInstalacao::Local().toLocal8Bit().constData());
    return EncerraExecucao(codigo);
}
