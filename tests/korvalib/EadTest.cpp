#include "AmbienteTemporario.h"
#include "AssinaturaVerificada.h"
#include "TesteKorvaLib.h"
#include "TextoMM.h"

#include "Cp1252.h"

#include <QDir>
#include <QRegularExpression>

namespace korva::teste {
namespace {

using Ead = TesteKorvaLib;

const QString kSucesso = QStringLiteral("Arquivo assinado com sucesso!\r");
const QString kErro = QStringLiteral("Erro na geração do arquivo!");

// Checks a signed file: `conteudo` byte for byte, then "EAD", 256 upper-case hexadecimal
// digits and CR LF; the public key gives back the digest block of `conteudo`.
void confereAssinado(const QByteArray &arquivo, const QByteArray &conteudo) {
    ASSERT_EQ(arquivo.size(), conteudo.size() + 261) << arquivo.left(300).toHex().constData();
    EXPECT_EQ(arquivo.left(conteudo.size()).toHex(), conteudo.toHex());
    const QByteArray linha = arquivo.mid(conteudo.size());
    ASSERT_TRUE(
        QRegularExpression("^EAD[0-9A-F]{256}\r\n$").match(QString::fromLatin1(linha)).hasMatch())
        << linha.constData();
    EXPECT_EQ(RecuperaBloco(linha.mid(3, 256), CaminhoChavePublica()).toHex(),
              BlocoEsperado(conteudo).toHex());
}

struct CasoLinhas {
    const char *nome;
    QByteArray entrada;
    QByteArray assinado; // the file before its EAD line
};

void PrintTo(const CasoLinhas &caso, std::ostream *saida) {
    *saida << caso.nome;
}

class EadCopia : public Ead, public ::testing::WithParamInterface<CasoLinhas> {};

TEST_P(EadCopia, CopiaAsLinhasComCrLfEAssinaOQueFicaAntesDaLinhaEad) {
    const TextoMM origem(ParaCp1252(pasta.grava("origem.txt", GetParam().entrada)));
    const TextoMM destino(ParaCp1252(pasta.arquivo("destino.txt")));

    k.GeraEAD(origem.get(), destino.get(), 0);

    confereAssinado(pasta.le("destino.txt"), GetParam().assinado);
    EXPECT_EQ(pasta.le("origem.txt"), GetParam().entrada);
    EXPECT_TRUE(caixas.lidas().isEmpty());
}

// 60000 lines of every length from 0 to 99, about 3 MB: many pieces of reading and digesting.
QByteArray muitasLinhas(const QByteArray &fimDeLinha) {
    QByteArray texto;
    for (int i = 0; i < 60000; ++i)
        texto += QByteArray(i % 100, char('a' + i % 26)) + fimDeLinha;
    return texto;
}

// Lines whose CR LF falls across every power of two from 64 KiB to 4 MiB (the CR the last
// byte before it): wherever the library splits its reads, some line end straddles a split.
QByteArray crLfNasPotenciasDeDois() {
    QByteArray texto;
    for (qsizetype limite = 64 * 1024; limite <= 4 * 1024 * 1024; limite *= 2)
        texto += QByteArray(limite - 1 - texto.size(), 'x') + "\r\n";
    return texto + "fim\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Korva, EadCopia,
    ::testing::Values(
        CasoLinhas{"linhas_A_B", "A\r\nB\r\n", "A\r\nB\r\n"},
        CasoLinhas{"so_lf_e_ultima_sem_fim", "A\nB", "A\r\nB\r\n"},
        CasoLinhas{"cr_sozinho_junta_linhas", "A\rB\r\nC\r", "AB\r\nC\r\n"},
        CasoLinhas{"byte_26_termina_o_texto",
                   "A\r\nB\x1A"
                   "C\r\nD\r\n",
                   "A\r\nB\r\n"},
        CasoLinhas{"vazio", "", ""}, CasoLinhas{"so_cr", "\r", "\r\n"},
        CasoLinhas{"linhas_vazias", "\n\r\n", "\r\n\r\n"},
        CasoLinhas{"byte_nulo_fica", QByteArray("A\0B\n", 4), QByteArray("A\0B\r\n", 5)},
        CasoLinhas{"cr_lf_entre_leituras", crLfNasPotenciasDeDois(), crLfNasPotenciasDeDois()},
        CasoLinhas{"muitas_linhas", muitasLinhas("\n"), muitasLinhas("\r\n")}),
    [](const auto &info) { return std::string(info.param.nome); });

class EadNoLugar : public Ead, public ::testing::WithParamInterface<CasoLinhas> {};

TEST_P(EadNoLugar, ReescreveAsLinhasComCrLfEAssinaOArquivoComoFica) {
    pasta.grava("destino.txt", GetParam().entrada);
    const TextoMM destino(ParaCp1252(pasta.arquivo("destino.txt")));

    k.GeraEAD(nullptr, destino.get(), 0);

    confereAssinado(pasta.le("destino.txt"), GetParam().assinado);
    EXPECT_TRUE(caixas.lidas().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Korva, EadNoLugar,
    ::testing::Values(CasoLinhas{"linhas_A_B", "A\r\nB\r\n", "A\r\nB\r\n"},
                      CasoLinhas{"so_lf", "A\nB\n", "A\r\nB\r\n"},
                      CasoLinhas{"cr_sozinho_termina_linha", "A\rB", "A\r\nB\r\n"},
                      CasoLinhas{"cr_cr_lf", "A\r\r\nB", "A\r\n\r\nB\r\n"},
                      CasoLinhas{"lf_cr", "A\n\rB", "A\r\n\r\nB\r\n"},
                      CasoLinhas{"byte_26_e_conteudo",
                                 "A\x1A"
                                 "B\r\n",
                                 "A\x1A"
                                 "B\r\n"},
                      CasoLinhas{"vazio", "", ""},
                      CasoLinhas{"cr_lf_entre_leituras", crLfNasPotenciasDeDois(),
                                 crLfNasPotenciasDeDois()},
                      CasoLinhas{"muitas_linhas", muitasLinhas("\r"), muitasLinhas("\r\n")}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(Ead, NoLugarDuasVezesAssinaAPrimeiraLinhaEadComoConteudo) {
    pasta.grava("destino.txt", "A\nB\n");
    const TextoMM destino(ParaCp1252(pasta.arquivo("destino.txt")));

    k.GeraEAD(nullptr, destino.get(), 0);
    const QByteArray umaVez = pasta.le("destino.txt");
    k.GeraEAD(nullptr, destino.get(), 0);

    confereAssinado(pasta.le("destino.txt"), umaVez);
}

TEST_F(Ead, MensagemDeSucessoComCrENomeDoDestino) {
    const TextoMM origem(ParaCp1252(pasta.grava("origem.txt", "A\r\n")));
    const QString nomeDestino = pasta.arquivo(QStringLiteral("destino ção.txt"));
    const TextoMM destino(ParaCp1252(nomeDestino));

    k.GeraEAD(origem.get(), destino.get(), 1);

    ASSERT_EQ(caixas.lidas().size(), 1);
    EXPECT_EQ(caixas.lidas()[0].titulo, "KORVA");
    EXPECT_EQ(caixas.lidas()[0].texto, kSucesso + nomeDestino);
    EXPECT_EQ(caixas.lidas()[0].icone, QMessageBox::Information);
    confereAssinado(pasta.le(QStringLiteral("destino ção.txt")), "A\r\n");
}

TEST_F(Ead, FalhaMostraErroSemLevantarEDeixaODestinoComoEstava) {
    pasta.grava("destino.txt", "antes\n");
    const TextoMM destino(ParaCp1252(pasta.arquivo("destino.txt")));
    const TextoMM origemAusente(ParaCp1252(pasta.arquivo("falta.txt")));
    const TextoMM destinoAusente(ParaCp1252(pasta.arquivo("outra/pasta.txt")));

    k.GeraEAD(origemAusente.get(), destino.get(), 1);
    k.GeraEAD(nullptr, destinoAusente.get(), 1);
    k.GeraEAD(nullptr, nullptr, 1);

    ASSERT_EQ(caixas.lidas().size(), 3);
    for (const CaixasMensagem::Caixa &caixa : caixas.lidas()) {
        EXPECT_EQ(caixa.titulo, "KORVA");
        EXPECT_EQ(caixa.texto, kErro);
        EXPECT_EQ(caixa.icone, QMessageBox::Critical);
    }
    EXPECT_EQ(pasta.le("destino.txt"), "antes\n");
    EXPECT_EQ(QDir(pasta.caminho()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"destino.txt"});
}

TEST_F(Ead, ChaveIlegivelMostraAsDuasMensagensEDeixaODestinoComoEstava) {
    const AmbienteTemporario senha("KORVA_EAD_SENHA", "Errada@123456789");
    pasta.grava("destino.txt", "antes\n");
    const TextoMM origem(ParaCp1252(pasta.grava("origem.txt", "A\r\n")));
    const TextoMM destino(ParaCp1252(pasta.arquivo("destino.txt")));

    k.GeraEAD(origem.get(), destino.get(), 1);
    k.GeraEAD(nullptr, destino.get(), 1);

    ASSERT_EQ(caixas.lidas().size(), 4);
    for (int i = 0; i < 4; i += 2) {
        EXPECT_EQ(caixas.lidas()[i].texto, QStringLiteral("Não foi possível ler a chave privada."));
        EXPECT_EQ(caixas.lidas()[i + 1].texto, kErro);
    }
    EXPECT_EQ(pasta.le("destino.txt"), "antes\n");
}

} // namespace
} // namespace korva::teste
