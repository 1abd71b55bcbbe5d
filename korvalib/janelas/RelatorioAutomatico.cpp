#include "korvalib/janelas/RelatorioAutomatico.h"

#include "korvalib/janelas/CaixaDeSaida.h"
#include "korvalib/janelas/Fabricante.h"
#include "korvalib/janelas/JanelaEnvio.h"
#include "korvalib/janelas/Mail.h"

#include "platform/relatorio/Relatorio.h"
#include "platform/smtp/ClienteSMTP.h"

#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>

#include <memory>

namespace korvalib {

namespace {

Q_LOGGING_CATEGORY(lcRelatorio, "korva.lib")

// Sends the kept reports, oldest first, to the library's own recipients with the account of a
// report that just went out, stopping at the first that fails, when the deadline passes or
// when the user closes the progress window. Nothing when another program is sending them now.
void EnviaPendentes(const korva::ContaSMTP &conta, QDeadlineTimer prazo) {
    const std::unique_ptr<CaixaDeSaida::Envio> envio = CaixaDeSaida().iniciaEnvio();
    if (!envio || envio->pendentes().isEmpty())
        return;
    const Fabricante fabricante = DadosFabricante();
    TFrmEnvioRelatorio janela;
    janela.show();
    for (RelatorioPendente relatorio : envio->pendentes()) {
        if (prazo.hasExpired() || janela.cancelado())
            return;
        if (!envio->reserva(relatorio))
            continue; // dropped meanwhile by a program keeping a report
        relatorio.mensagem.remetente = conta.usuario;
        relatorio.mensagem.destinatarios = {fabricante.emailSuporte};
        relatorio.mensagem.copiaOculta = korva::EnderecosDaLista(fabricante.emailCopia);
        try {
            korva::EnviaEmail(conta, relatorio.mensagem, janela.eventos(), prazo);
        } catch (const std::exception &erro) {
            envio->devolve(relatorio);
            qCWarning(lcRelatorio).noquote()
                << QStringLiteral("Relatório da caixa de saída não enviado:")
                << QString::fromUtf8(erro.what());
            return;
        }
        envio->enviado(relatorio);
        qCInfo(lcRelatorio).noquote()
            << QStringLiteral("Relatório da caixa de saída enviado:") << relatorio.arquivo;
    }
}

// Keeps a report that could not go out; a failure to keep it is only logged.
void GuardaNaCaixaDeSaida(const korva::MensagemEmail &mensagem) {
    try {
        CaixaDeSaida().guarda(mensagem);
    } catch (const std::exception &erro) {
        qCWarning(lcRelatorio).noquote()
            << QStringLiteral("Relatório perdido:") << QString::fromUtf8(erro.what());
    }
}

} // namespace

bool EnviaRelatorioAutomatico(TFrmMail &composer, const RelatorioAutomatico &relatorio) {
    const Fabricante fabricante = DadosFabricante();
    Mail::FrmMail = &composer;
    Mail::ModoRelatorioErro = true;
    Mail::ServidorSMTP = relatorio.conta.servidor;
    Mail::CopiaOculta = fabricante.emailCopia;
    QStringList linhas = korva::LinhasMemo(relatorio.texto);
    for (const QString &linha : relatorio.linhasFinais)
        linhas += korva::LinhasMemo(linha);
    composer.PreencheRelatorio(relatorio.conta.usuario, relatorio.conta.senha,
                               fabricante.emailSuporte, relatorio.assunto, linhas.join('\n'));
    // A check that stops this send must not leave the result of an earlier one.
    Mail::EmailEnviado = false;
    composer.setPrazo(QDeadlineTimer(std::chrono::seconds(korva::EsperaSMTP())));
    composer.FlatSpBtEnviarEmailClick();
    Mail::FrmMail = nullptr;
    // The kept reports have what was left of the deadline when the send ended: the time the
    // user took to read the notice is not the server's.
    if (Mail::EmailEnviado)
        EnviaPendentes(relatorio.conta, QDeadlineTimer(composer.restanteDoPrazo()));
    else if (composer.falhouNoEnvio())
        GuardaNaCaixaDeSaida(composer.MontaMensagem());
    return Mail::EmailEnviado;
}

QString AvisoRelatorioEnviado() {
    return QStringLiteral("Ocorreu um erro inesperado na execução do sistema KORVA !\rUm E-mail "
                          "contendo o Relatório de Erro foi enviado ao Suporte MONTREL.");
}

QString TextoExibido(const QString &texto) {
    return korva::LinhasMemo(texto).join('\n');
}

} // namespace korvalib
