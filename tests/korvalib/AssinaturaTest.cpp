#include "tests/korvalib/AmbienteTemporario.h"
#include "tests/korvalib/AssinaturaVerificada.h"
#include "tests/korvalib/TesteKorvaLib.h"
#include "tests/korvalib/TextoMM.h"

#include <QFile>
#include <QRegularExpression>

namespace korva::teste {
namespace {

using Assinatura = TesteKorvaLib;

const QString kMensagemChave = QStringLiteral("Não foi possível ler a chave privada.");

TEST_F(Assinatura, BlocoAssinadoVoltaPelaChavePublica) {
    const QByteArray bloco = BlocoEsperado("A\r\nB\r\n");
    const TextoMM texto(bloco);

    const QByteArray assinatura = Resultado(k.Assina_RSA_MD5, texto.get());

    EXPECT_TRUE(
        QRegularExpression("^[0-9A-F]{256}$").match(QString::fromLatin1(assinatura)).hasMatch())
        << assinatura.constData();
    EXPECT_EQ(RecuperaBloco(assinatura, CaminhoChavePublica()).toHex(), bloco.toHex());
    EXPECT_TRUE(caixas.lidas().isEmpty());
}

TEST_F(Assinatura, TextoSemOTamanhoDoModuloFalhaComErroDeIntervaloSemMensagem) {
    // As long as the modulus but not below it, last.
    for (const QByteArray &bloco : {QByteArray(), QByteArray(16, '\x01'), QByteArray(127, '\x01'),
                                    QByteArray(129, '\x01'), QByteArray(128, '\xFF')}) {
        const TextoMM texto(bloco);
        EXPECT_TRUE(Resultado(k.Assina_RSA_MD5, texto.get()).isEmpty()) << bloco.size();
        EXPECT_EQ(ultimoErro(), QStringLiteral("Erro de verificação de intervalo"));
    }
    EXPECT_TRUE(caixas.lidas().isEmpty());
}

struct CasoChaveIlegivel {
    const char *nome;
    const char *variavel;
    const char *valor;   // "@" stands for a damaged PEM file made by the test
    const char *detalhe; // what follows the message, after a CR, when the file failed
};

void PrintTo(const CasoChaveIlegivel &caso, std::ostream *saida) {
    *saida << caso.nome;
}

class ChaveIlegivel : public Assinatura, public ::testing::WithParamInterface<CasoChaveIlegivel> {};

TEST_P(ChaveIlegivel, MostraMensagemEFalha) {
    const CasoChaveIlegivel &caso = GetParam();
    const QByteArray valor =
        qstrcmp(caso.valor, "@") == 0
            ? QFile::encodeName(pasta.grava("danificada.pem", "-----BEGIN RSA PRIVATE KEY-----\n"
                                                              "AAAA\n"
                                                              "-----END RSA PRIVATE KEY-----\n"))
            : QByteArray(caso.valor);
    const AmbienteTemporario ambiente(caso.variavel, valor);
    const TextoMM texto(BlocoEsperado(""));
    const QString mensagem =
        *caso.detalhe ? kMensagemChave + '\r' + QString::fromUtf8(caso.detalhe) : kMensagemChave;

    EXPECT_TRUE(Resultado(k.Assina_RSA_MD5, texto.get()).isEmpty());
    EXPECT_EQ(ultimoErro(), mensagem);

    ASSERT_EQ(caixas.lidas().size(), 1);
    EXPECT_EQ(caixas.lidas()[0].titulo, "KORVA");
    EXPECT_EQ(caixas.lidas()[0].texto, mensagem);
    EXPECT_EQ(caixas.lidas()[0].icone, QMessageBox::Critical);
}

INSTANTIATE_TEST_SUITE_P(
    Korva, ChaveIlegivel,
    ::testing::Values(CasoChaveIlegivel{"senha_errada", "KORVA_EAD_SENHA", "Errada@123456789", ""},
                      CasoChaveIlegivel{
                          "arquivo_ausente", "KORVA_EAD_CHAVE", "/nao/existe.pem",
                          "Não foi possível abrir o arquivo \"/nao/existe.pem\": arquivo ou "
                          "pasta não encontrado."},
                      CasoChaveIlegivel{"pem_danificado", "KORVA_EAD_CHAVE", "@", ""}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(Assinatura, ChaveESenhaConfiguradasAssinam) {
    const std::optional<ParDeChaves> par = GeraParDeChaves(pasta.caminho(), "Outra@Senha12");
    ASSERT_TRUE(par.has_value());
    const AmbienteTemporario chave("KORVA_EAD_CHAVE", QFile::encodeName(par->privada));
    const AmbienteTemporario senha("KORVA_EAD_SENHA", "Outra@Senha12");
    const QByteArray bloco = BlocoEsperado("outra chave");
    const TextoMM texto(bloco);

    const QByteArray assinatura = Resultado(k.Assina_RSA_MD5, texto.get());

    EXPECT_EQ(RecuperaBloco(assinatura, par->publica).toHex(), bloco.toHex());
    EXPECT_TRUE(RecuperaBloco(assinatura, CaminhoChavePublica()) != bloco);
}

} // namespace
} // namespace korva::teste
