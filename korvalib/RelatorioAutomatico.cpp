#include "RelatorioAutomatico.h"

#include "Fabricante.h"
#include "Mail.h"

#include "Relatorio.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace korvalib {

bool EnviaRelatorio(const QString &servidor, const QString &remetente, const QString &senha) {
    return !servidor.isEmpty() && !remetente.isEmpty() && !senha.isEmpty();
}

bool EnviaRelatorioAutomatico(TFrmMail &composer, const RelatorioAutomatico &relatorio) {
    const Fabricante fabricante = DadosFabricante();
    Mail::FrmMail = &composer;
    Mail::ModoRelatorioErro = true;
    Mail::ServidorSMTP = relatorio.servidor;
    composer.FlatEdtRemetente->setText(relatorio.remetente);
    composer.FlatEdtSenha->setText(relatorio.senha);
    composer.FlatEdtDestinatario->setText(fabricante.emailSuporte);
    Mail::CopiaOculta = fabricante.emailCopia;
    composer.FlatEdtAssunto->setText(relatorio.assunto);
    QStringList linhas = korva::LinhasMemo(relatorio.texto);
    for (const QString &linha : relatorio.linhasFinais)
        linhas += korva::LinhasMemo(linha);
    composer.FlatmmMensagem->setPlainText(linhas.join('\n'));
    // A check that stops this send must not leave the result of an earlier one.
    Mail::EmailEnviado = false;
    composer.FlatSpBtEnviarEmailClick();
    Mail::FrmMail = nullptr;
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
