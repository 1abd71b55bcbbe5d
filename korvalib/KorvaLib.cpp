// The library's exports: each turns its boundary values into the service's own and back.

#include "korvalib.h"

#include "ArquivoEAD.h"
#include "AssinaturaRsa.h"
#include "Botoes.h"
#include "Cifras.h"
#include "Erros.h"
#include "Mail.h"
#include "Md5Paralelo.h"
#include "MostrarError.h"
#include "Texto.h"
#include "TrataErros.h"
#include "VerificacaoEAD.h"
#include "Versao.h"

#include "Aplicacao.h"
#include "Cp1252.h"
#include "VersaoArquivo.h"

#include <QLoggingCategory>
#include <QWidget>

#include <exception>

using namespace korvalib;

namespace {

Q_LOGGING_CATEGORY(logLib, "korva.lib")

const QString kTitulo = QStringLiteral("KORVA");

QWidget *widget(void *objeto) {
    return static_cast<QWidget *>(objeto);
}

void mostra(const QString &texto, unsigned icone) {
    korva::Application().MessageBox(texto, kTitulo, korva::MB_OK | icone);
}

// Runs a service that signs; when the signing key cannot be read the user is told so before
// the error goes on.
template <typename Servico> auto avisandoDaChave(Servico servico) {
    try {
        return servico();
    } catch (const ErroChave &erro) {
        mostra(erro.mensagem(), korva::MB_ICONERROR);
        throw;
    }
}

// GeraEAD's end after any failure: the detail goes to the log, the user sees the fixed text.
void falhaGeracao(const char *detalhe) {
    qCWarning(logLib) << "GeraEAD:" << detalhe;
    mostra(QStringLiteral("Erro na geração do arquivo!"), korva::MB_ICONERROR);
}

} // namespace

extern "C" {

void GeraMD5Arquivo(const char *NomeArquivo, char **resultado) {
    Entrega(resultado, BlocoDigest(Md5Arquivo(NomeDeArquivo(NomeArquivo))));
}

void Assina_RSA_MD5(const char *Texto, char **resultado) {
    Entrega(resultado, avisandoDaChave([Texto] { return AssinaRsaMd5(Bytes(Texto)); }));
}

void GeraEAD(const char *Origem, const char *Destino, uint8_t MostrarMensagem) {
    try {
        const QString destino = NomeDeArquivo(Destino);
        avisandoDaChave([&] { GeraArquivoEAD(NomeDeArquivo(Origem), destino); });
        if (MostrarMensagem)
            mostra("Arquivo assinado com sucesso!\r" + destino, korva::MB_ICONINFORMATION);
    } catch (const std::exception &erro) {
        falhaGeracao(erro.what());
    } catch (...) {
        falhaGeracao("erro desconhecido");
    }
}

void EncryptSTR(const char *Texto, int32_t Chave, int32_t Multiplicador, int32_t Incremento,
                char **resultado) {
    Entrega(resultado, EncriptaHex(Bytes(Texto), uint32_t(Chave), uint32_t(Multiplicador),
                                   uint32_t(Incremento)));
}

void DecryptSTR(const char *Texto, int32_t Chave, int32_t Multiplicador, int32_t Incremento,
                char **resultado) {
    Entrega(resultado, DecriptaHex(Bytes(Texto), uint32_t(Chave), uint32_t(Multiplicador),
                                   uint32_t(Incremento)));
}

void CriptoGrafa(const char *Texto, uint16_t Chave, char **resultado) {
    Entrega(resultado, DeslocaPosicional(Bytes(Texto), Chave));
}

void DescriptoGrafa(const char *Texto, uint16_t Chave, char **resultado) {
    Entrega(resultado, DesfazDeslocamentoPosicional(Bytes(Texto), Chave));
}

uint8_t ExisteAtualizacao(const char *VersaoNova, const char *VersaoAtual) {
    return VersaoMaisNova(Bytes(VersaoNova), Bytes(VersaoAtual)) ? 1 : 0;
}

void DefineToolButtons(void *Menu, void *ToolBar) {
    SincronizaBarra(widget(Menu), widget(ToolBar));
}

void DefinePanelFlatButtons(void *Menu, void *Painel) {
    SincronizaPainel(widget(Menu), widget(Painel));
}

void GetBuildInfo(const char *NomeArquivo, const char *Modo, char **resultado) {
    try {
        const QByteArray versao = korva::ParaCp1252(
            korva::TextoVersaoArquivo(NomeDeArquivo(NomeArquivo), Decodifica(Modo)));
        Entrega(resultado, std::string_view(versao.constData(), std::size_t(versao.size())));
    } catch (...) {
        // Never raises: only without memory for the text does the variable keep its value.
    }
}

void CriaEMail(uint8_t Editavel, const char *Destinatario, const char *Assunto, const char *Anexo,
               const char *ServidorSMTP, const char *EmailRemetente, const char *SenhaEmail) {
    korvalib::CriaEMail(Editavel != 0, Decodifica(Destinatario), Decodifica(Assunto),
                        Decodifica(Anexo), Decodifica(ServidorSMTP), Decodifica(EmailRemetente),
                        Decodifica(SenhaEmail));
}

void *MostrarErro(const char *Erro, const char *Sistema, const char *Terminal, const char *Usuario,
                  const char *Formulario, const char *EmailRemetente, const char *SenhaEmail,
                  const char *ServidorSMTP, const char *SufixoAssunto) {
    return korvalib::MostrarErro(Decodifica(Erro), Decodifica(Sistema), Decodifica(Terminal),
                                 Decodifica(Usuario), Decodifica(Formulario),
                                 Decodifica(EmailRemetente), Decodifica(SenhaEmail),
                                 Decodifica(ServidorSMTP), Decodifica(SufixoAssunto));
}

uint8_t HandleReconcileError(void *DataSet, uint8_t UpdateKind,
                             const KorvaErroReconciliacao *ErroReconciliacao,
                             const char *ServidorSMTP, const char *EmailRemetente,
                             const char *SenhaEmail, const char *SufixoAssunto, const char *Sistema,
                             const char *Terminal, const char *Usuario, const char *Formulario) {
    ErroReconciliacaoTexto erro;
    if (ErroReconciliacao)
        erro = {Decodifica(ErroReconciliacao->Mensagem), Decodifica(ErroReconciliacao->Contexto)};
    return uint8_t(korvalib::HandleReconcileError(
        static_cast<QObject *>(DataSet), UpdateKind, erro, Decodifica(ServidorSMTP),
        Decodifica(EmailRemetente), Decodifica(SenhaEmail), Decodifica(SufixoAssunto),
        Decodifica(Sistema), Decodifica(Terminal), Decodifica(Usuario), Decodifica(Formulario)));
}

// ---- EAD verifier ----------------------------------------------------------------------------

// Every outcome is a result, a failure nothing foresaw included: nothing leaves the call.
uint8_t VerificaEAD(const char *NomeArquivo, const char *ChavePublica, char **motivo) {
    VerificacaoEAD verificacao{ResultadoEAD::Ilegivel, {}};
    try {
        verificacao = VerificaArquivoEAD(NomeDeArquivo(NomeArquivo), NomeDeArquivo(ChavePublica));
    } catch (const std::exception &erro) {
        verificacao.motivo = QString::fromUtf8(erro.what());
        qCWarning(logLib) << "VerificaEAD:" << verificacao.motivo;
    } catch (...) {
        verificacao.motivo = QStringLiteral("Erro desconhecido na verificação.");
        qCWarning(logLib) << "VerificaEAD:" << verificacao.motivo;
    }
    try {
        const QByteArray texto = korva::ParaCp1252(verificacao.motivo);
        Entrega(motivo, std::string_view(texto.constData(), std::size_t(texto.size())));
    } catch (...) {
        // Only without memory for the text does the variable keep its value.
    }
    return uint8_t(verificacao.resultado);
}

} // extern "C"
