// The library's exports: each turns its boundary values into the service's own and back.

#include "korvalib/korvalib.h"

#include "korvalib/Botoes.h"
#include "korvalib/Cifras.h"
#include "korvalib/Versao.h"
#include "korvalib/comum/Erros.h"
#include "korvalib/comum/Texto.h"
#include "korvalib/comum/UltimoErro.h"
#include "korvalib/ead/ArquivoEAD.h"
#include "korvalib/ead/AssinaturaRsa.h"
#include "korvalib/ead/Md5Paralelo.h"
#include "korvalib/ead/VerificacaoEAD.h"
#include "korvalib/janelas/Mail.h"
#include "korvalib/janelas/MostrarError.h"
#include "korvalib/janelas/TrataErros.h"

#include "platform/Aplicacao.h"
#include "platform/Cp1252.h"
#include "platform/VersaoArquivo.h"

#include <QWidget>

using namespace korvalib;

namespace {

const QString kTitulo = QStringLiteral("KORVA");

QWidget *ComoWidget(void *objeto) {
    return static_cast<QWidget *>(objeto);
}

void Mostra(const QString &texto, unsigned icone) {
    korva::Application().MessageBox(texto, kTitulo, korva::MB_OK | icone);
}

// Runs a service that signs; when the signing key cannot be read the user is told so before
// the error goes on.
template <typename Servico> auto AvisandoDaChave(Servico servico) {
    try {
        return servico();
    } catch (const ErroChave &erro) {
        Mostra(erro.mensagem(), korva::MB_ICONERROR);
        throw;
    }
}

} // namespace

extern "C" {

void GeraMD5Arquivo(const char *NomeArquivo, char **resultado) {
    ExportaTexto("GeraMD5Arquivo", resultado,
                 [&] { return BlocoDigest(Md5Arquivo(NomeDeArquivo(NomeArquivo))); });
}

void Assina_RSA_MD5(const char *Texto, char **resultado) {
    ExportaTexto("Assina_RSA_MD5", resultado,
                 [&] { return AvisandoDaChave([Texto] { return AssinaRsaMd5(Bytes(Texto)); }); });
}

void GeraEAD(const char *Origem, const char *Destino, uint8_t MostrarMensagem) {
    Exporta("GeraEAD", [&] {
        try {
            const korva::CaminhoLocal destino = NomeDeArquivo(Destino);
            AvisandoDaChave([&] { GeraArquivoEAD(NomeDeArquivo(Origem), destino); });
            if (MostrarMensagem)
                Mostra("Arquivo assinado com sucesso!\r" + destino.exibido(),
                       korva::MB_ICONINFORMATION);
        } catch (...) {
            Mostra(QStringLiteral("Erro na geração do arquivo!"), korva::MB_ICONERROR);
            throw;
        }
    });
}

void EncryptSTR(const char *Texto, int32_t Chave, int32_t Multiplicador, int32_t Incremento,
                char **resultado) {
    ExportaTexto("EncryptSTR", resultado, [&] {
        return EncriptaHex(Bytes(Texto), uint32_t(Chave), uint32_t(Multiplicador),
                           uint32_t(Incremento));
    });
}

void DecryptSTR(const char *Texto, int32_t Chave, int32_t Multiplicador, int32_t Incremento,
                char **resultado) {
    ExportaTexto("DecryptSTR", resultado, [&] {
        return DecriptaHex(Bytes(Texto), uint32_t(Chave), uint32_t(Multiplicador),
                           uint32_t(Incremento));
    });
}

void CriptoGrafa(const char *Texto, uint16_t Chave, char **resultado) {
    ExportaTexto("CriptoGrafa", resultado, [&] { return DeslocaPosicional(Bytes(Texto), Chave); });
}

void DescriptoGrafa(const char *Texto, uint16_t Chave, char **resultado) {
    ExportaTexto("DescriptoGrafa", resultado,
                 [&] { return DesfazDeslocamentoPosicional(Bytes(Texto), Chave); });
}

uint8_t ExisteAtualizacao(const char *VersaoNova, const char *VersaoAtual) {
    return Exporta("ExisteAtualizacao", uint8_t(0), [&] {
        return uint8_t(VersaoMaisNova(Bytes(VersaoNova), Bytes(VersaoAtual)) ? 1 : 0);
    });
}

void DefineToolButtons(void *Menu, void *ToolBar) {
    Exporta("DefineToolButtons", [&] { SincronizaBarra(ComoWidget(Menu), ComoWidget(ToolBar)); });
}

void DefinePanelFlatButtons(void *Menu, void *Painel) {
    Exporta("DefinePanelFlatButtons",
            [&] { SincronizaPainel(ComoWidget(Menu), ComoWidget(Painel)); });
}

void GetBuildInfo(const char *NomeArquivo, const char *Modo, char **resultado) {
    ExportaTexto("GetBuildInfo", resultado, [&] {
        // A name the system cannot take (a NUL in it) names no file: no version either.
        const QString nome = Decodifica(NomeArquivo);
        return korva::ParaCp1252(
                   korva::TextoVersaoArquivo(
                       korva::CaminhoLocal(nome.contains(QChar(0)) ? QString() : nome),
                       Decodifica(Modo)))
            .toStdString();
    });
}

void CriaEMail(uint8_t Editavel, const char *Destinatario, const char *Assunto, const char *Anexo,
               const char *ServidorSMTP, const char *EmailRemetente, const char *SenhaEmail) {
    Exporta("CriaEMail", [&] {
        korvalib::CriaEMail(Editavel != 0, Decodifica(Destinatario), Decodifica(Assunto),
                            Decodifica(Anexo), Decodifica(ServidorSMTP), Decodifica(EmailRemetente),
                            Decodifica(SenhaEmail));
    });
}

void *MostrarErro(const char *Erro, const char *Sistema, const char *Terminal, const char *Usuario,
                  const char *Formulario, const char *EmailRemetente, const char *SenhaEmail,
                  const char *ServidorSMTP, const char *SufixoAssunto) {
    return Exporta("MostrarErro", static_cast<void *>(nullptr), [&] {
        return korvalib::MostrarErro(Decodifica(Erro), Decodifica(Sistema), Decodifica(Terminal),
                                     Decodifica(Usuario), Decodifica(Formulario),
                                     Decodifica(EmailRemetente), Decodifica(SenhaEmail),
                                     Decodifica(ServidorSMTP), Decodifica(SufixoAssunto));
    });
}

uint8_t HandleReconcileError(void *DataSet, uint8_t UpdateKind,
                             const KorvaErroReconciliacao *ErroReconciliacao,
                             const char *ServidorSMTP, const char *EmailRemetente,
                             const char *SenhaEmail, const char *SufixoAssunto, const char *Sistema,
                             const char *Terminal, const char *Usuario, const char *Formulario) {
    // A failure abandons the update, as closing the dialog without "&Fechar" does.
    return Exporta("HandleReconcileError", uint8_t(KORVA_ACAO_ABORT), [&] {
        ErroReconciliacaoTexto erro;
        if (ErroReconciliacao)
            erro = {Decodifica(ErroReconciliacao->Mensagem),
                    Decodifica(ErroReconciliacao->Contexto)};
        return uint8_t(korvalib::HandleReconcileError(
            static_cast<QObject *>(DataSet), UpdateKind, erro, Decodifica(ServidorSMTP),
            Decodifica(EmailRemetente), Decodifica(SenhaEmail), Decodifica(SufixoAssunto),
            Decodifica(Sistema), Decodifica(Terminal), Decodifica(Usuario),
            Decodifica(Formulario)));
    });
}

void KorvaUltimoErro(char **resultado) {
    try {
        Entrega(resultado, UltimoErro());
    } catch (...) {
        EntregaVazio(resultado);
    }
}

// ---- EAD verifier ----------------------------------------------------------------------------

// Every outcome is a result; a failure nothing foresaw reads as an unreadable file, with the
// last error's text as its reason.
uint8_t VerificaEAD(const char *NomeArquivo, const char *ChavePublica, char **motivo) {
    try {
        const VerificacaoEAD verificacao = VerificaArquivoEAD(NomeArquivo, ChavePublica);
        const QByteArray texto = korva::ParaCp1252(verificacao.motivo);
        Entrega(motivo, std::string_view(texto.constData(), std::size_t(texto.size())));
        LimpaUltimoErro();
        return uint8_t(verificacao.resultado);
    } catch (...) {
        RegistraFalha("VerificaEAD");
    }
    try {
        Entrega(motivo, UltimoErro());
    } catch (...) {
        EntregaVazio(motivo);
    }
    return uint8_t(ResultadoEAD::Ilegivel);
}

} // extern "C"
