#include "tests/korvalib/AmbienteTemporario.h"
#include "tests/korvalib/AssinaturaVerificada.h"
#include "tests/korvalib/ProgramaKorvaEad.h"
#include "tests/korvalib/TesteKorvaLib.h"
#include "tests/korvalib/TextoMM.h"
#include "tests/korvalib/UsuarioComum.h"

#include "platform/Cp1252.h"

#include <QFile>
#include <QProcessEnvironment>

#include <functional>

#include <sys/stat.h>

namespace korva::teste {
namespace {

// What VerificaEAD answered: its result and its reason.
struct Verificacao {
    int resultado;
    QString motivo;
};

class VerificaEad : public TesteKorvaLib {
protected:
    // Signs `conteudo` into `nome` with GeraEAD: copied from a source file, or in place.
    QString assina(const QString &nome, const QByteArray &conteudo, bool noLugar = false) {
        const QString destino = pasta.arquivo(nome);
        if (noLugar) {
            pasta.grava(nome, conteudo);
            k.GeraEAD(nullptr, TextoMM(ParaCp1252(destino)).get(), 0);
        } else {
            const TextoMM origem(ParaCp1252(pasta.grava("origem-" + nome, conteudo)));
            k.GeraEAD(origem.get(), TextoMM(ParaCp1252(destino)).get(), 0);
        }
        EXPECT_TRUE(caixas.lidas().isEmpty());
        return destino;
    }

    Verificacao verifica(const QByteArray &arquivo, const QString &chave = {}) {
        const TextoMM nome(arquivo);
        const TextoMM chavePublica(ParaCp1252(chave));
        TextoMM motivo(QByteArray("valor antigo"));
        const int resultado = k.VerificaEAD(nome.get(), chavePublica.get(), motivo.endereco());
        return {resultado, DeCp1252(motivo.bytes())};
    }

    Verificacao verifica(const QString &arquivo, const QString &chave = {}) {
        return verifica(ParaCp1252(arquivo), chave);
    }
};

void ExpectValido(const Verificacao &v) {
    EXPECT_EQ(v.resultado, KORVA_EAD_VALIDO) << v.motivo.toStdString();
    EXPECT_EQ(v.motivo, QString());
}

struct CasoAssinado {
    const char *nome;
    QByteArray conteudo;
    bool noLugar;
};

void PrintTo(const CasoAssinado &caso, std::ostream *saida) {
    *saida << caso.nome;
}

class VerificaAssinado : public VerificaEad, public ::testing::WithParamInterface<CasoAssinado> {};

TEST_P(VerificaAssinado, AceitaOQueGeraEADEscreve) {
    const QString arquivo = assina("assinado.txt", GetParam().conteudo, GetParam().noLugar);

    ExpectValido(verifica(arquivo));
    ExpectValido(verifica(arquivo, CaminhoChavePublica()));
}

// The EAD line of a file of 1 MiB less 100 bytes straddles the library's first read.
INSTANTIATE_TEST_SUITE_P(
    Korva, VerificaAssinado,
    ::testing::Values(CasoAssinado{"copia_linhas_A_B", "A\r\nB\r\n", false},
                      CasoAssinado{"copia_so_lf", "A\nB", false},
                      CasoAssinado{"copia_vazio", "", false},
                      CasoAssinado{"copia_byte_26",
                                   "A\r\nB\x1A"
                                   "C\r\n",
                                   false},
                      CasoAssinado{"no_lugar_so_lf", "A\nB\n", true},
                      CasoAssinado{"no_lugar_cr_sozinho", "A\rB", true},
                      CasoAssinado{"no_lugar_vazio", "", true},
                      CasoAssinado{"no_lugar_linha_que_comeca_com_EAD", "EAD\r\nEADx\n", true},
                      CasoAssinado{"linha_ead_entre_leituras",
                                   QByteArray(1024 * 1024 - 102, 'x') + "\r\n", false},
                      CasoAssinado{"muitas_linhas_no_lugar", MuitasLinhas("\n"), true}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(VerificaEad, AssinadoDuasVezesNoLugarEValido) {
    const QString arquivo = assina("a.txt", "A\n", true);
    k.GeraEAD(nullptr, TextoMM(ParaCp1252(arquivo)).get(), 0);

    ExpectValido(verifica(arquivo));
}

// --- A signed file changed afterwards ----------------------------------------------------------

struct CasoAlterado {
    const char *nome;
    std::function<void(QByteArray &)> altera; // on the signed file
    int resultado;
    const char *motivo; // a part of the reason
};

void PrintTo(const CasoAlterado &caso, std::ostream *saida) {
    *saida << caso.nome;
}

constexpr qsizetype kLinhaEad = 261; // "EAD", 256 digits, CR LF
const char *const kAlterado = "foi alterado depois de assinado";
const char *const kOutraChave = "não foi feita com a chave privada";
const char *const kForma = "não tem a forma esperada";
const char *const kSemLinha = "não é uma linha EAD";

class VerificaAlterado : public VerificaEad, public ::testing::WithParamInterface<CasoAlterado> {};

TEST_P(VerificaAlterado, RecusaOArquivoMudadoDepoisDeAssinado) {
    const QString arquivo = assina("a.txt", MuitasLinhas("\r\n"));
    QByteArray bytes = pasta.le("a.txt");
    GetParam().altera(bytes);
    pasta.grava("a.txt", bytes);

    const Verificacao v = verifica(arquivo);

    EXPECT_EQ(v.resultado, GetParam().resultado);
    EXPECT_TRUE(v.motivo.contains(QString::fromUtf8(GetParam().motivo))) << v.motivo.toStdString();
    EXPECT_TRUE(v.motivo.contains(arquivo)) << v.motivo.toStdString();
}

// The digit at a position of the signature, changed to another upper-case digit.
std::function<void(QByteArray &)> TrocaDigito(qsizetype posicao) {
    return [posicao](QByteArray &b) {
        char &c = b[b.size() - kLinhaEad + 3 + posicao];
        c = c == '0' ? '1' : '0';
    };
}

// A byte before the EAD line, at a distance from the file's start, with one bit flipped.
std::function<void(QByteArray &)> TrocaBit(qsizetype posicao) {
    return [posicao](QByteArray &b) { b[posicao] = char(b[posicao] ^ 0x01); };
}

INSTANTIATE_TEST_SUITE_P(
    Korva, VerificaAlterado,
    ::testing::Values(
        CasoAlterado{"primeiro_byte", TrocaBit(0), KORVA_EAD_ASSINATURA_INVALIDA, kAlterado},
        CasoAlterado{"byte_apos_a_primeira_leitura", TrocaBit(1024 * 1024 + 1),
                     KORVA_EAD_ASSINATURA_INVALIDA, kAlterado},
        CasoAlterado{"cr_antes_da_linha_ead",
                     [](QByteArray &b) { b.remove(b.size() - kLinhaEad - 2, 1); },
                     KORVA_EAD_ASSINATURA_INVALIDA, kAlterado},
        CasoAlterado{"linha_acrescentada_antes", [](QByteArray &b) { b.prepend("nova\r\n"); },
                     KORVA_EAD_ASSINATURA_INVALIDA, kAlterado},
        CasoAlterado{"primeiro_digito", TrocaDigito(0), KORVA_EAD_ASSINATURA_INVALIDA, kOutraChave},
        CasoAlterado{"ultimo_digito", TrocaDigito(255), KORVA_EAD_ASSINATURA_INVALIDA, kOutraChave},
        CasoAlterado{"assinatura_minuscula",
                     [](QByteArray &b) {
                         b = b.left(b.size() - kLinhaEad + 3) + b.right(kLinhaEad - 3).toLower();
                     },
                     KORVA_EAD_ASSINATURA_INVALIDA, kForma},
        CasoAlterado{"sem_cr_lf_no_fim", [](QByteArray &b) { b.chop(2); },
                     KORVA_EAD_ASSINATURA_INVALIDA, kForma},
        CasoAlterado{"so_lf_no_fim", [](QByteArray &b) { b.remove(b.size() - 2, 1); },
                     KORVA_EAD_ASSINATURA_INVALIDA, kForma},
        CasoAlterado{"digito_a_mais", [](QByteArray &b) { b.insert(b.size() - 2, 'A'); },
                     KORVA_EAD_ASSINATURA_INVALIDA, kForma},
        CasoAlterado{"linha_ead_removida", [](QByteArray &b) { b.chop(kLinhaEad); },
                     KORVA_EAD_SEM_LINHA, kSemLinha},
        CasoAlterado{"linha_acrescentada_depois", [](QByteArray &b) { b.append("nova\r\n"); },
                     KORVA_EAD_SEM_LINHA, kSemLinha},
        CasoAlterado{"linha_vazia_depois", [](QByteArray &b) { b.append("\r\n"); },
                     KORVA_EAD_SEM_LINHA, kSemLinha},
        CasoAlterado{"ead_juntado_a_linha_anterior",
                     [](QByteArray &b) { b.remove(b.size() - kLinhaEad - 2, 2); },
                     KORVA_EAD_SEM_LINHA, kSemLinha},
        CasoAlterado{"ead_minusculo",
                     [](QByteArray &b) { b.replace(b.size() - kLinhaEad, 3, "ead"); },
                     KORVA_EAD_SEM_LINHA, kSemLinha}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(VerificaEad, ArquivosQueNuncaForamAssinados) {
    const Verificacao vazio = verifica(pasta.grava("vazio.txt", ""));
    const Verificacao texto = verifica(pasta.grava("texto.txt", "A\r\nB\r\n"));
    const Verificacao longa = verifica(pasta.grava("longa.txt", QByteArray(3000000, 'E')));

    for (const Verificacao &v : {vazio, texto, longa}) {
        EXPECT_EQ(v.resultado, KORVA_EAD_SEM_LINHA);
        EXPECT_TRUE(v.motivo.contains(QString::fromUtf8(kSemLinha)));
    }
}

// --- Files that cannot be read -----------------------------------------------------------------

TEST_F(VerificaEad, ArquivoIlegivelDizPorque) {
    const QString fila = pasta.arquivo("fila");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fila).constData(), 0644), 0);
    const QString ausente = pasta.arquivo("ausente.txt");

    const Verificacao semArquivo = verifica(ausente);
    const Verificacao pastaEmVezDeArquivo = verifica(pasta.caminho());
    const Verificacao naoRegular = verifica(fila);
    const Verificacao comNul = verifica(ParaCp1252(ausente) + QByteArray("\0x", 2));
    const QString erroDoNul = ultimoErro();

    EXPECT_EQ(semArquivo.resultado, KORVA_EAD_ILEGIVEL);
    EXPECT_EQ(semArquivo.motivo, QStringLiteral("Não foi possível abrir o arquivo \"%1\": arquivo "
                                                "ou pasta não encontrado.")
                                     .arg(ausente));
    for (const Verificacao &v : {pastaEmVezDeArquivo, naoRegular, comNul}) {
        EXPECT_EQ(v.resultado, KORVA_EAD_ILEGIVEL);
        EXPECT_FALSE(v.motivo.isEmpty());
    }
    EXPECT_TRUE(comNul.motivo.contains(QStringLiteral("caractere nulo")));
    EXPECT_EQ(erroDoNul, QString()) << "an outcome, not a failure";
}

// A key name that cannot name a file is an unreadable key, whatever the file.
TEST_F(VerificaEad, NomeDaChaveComNulEChaveIlegivel) {
    const QString arquivo = assina("a.txt", "A\r\n");
    for (const QString &nomeArquivo : {arquivo, pasta.arquivo("ausente.txt") + QChar(0) + "x"}) {
        const Verificacao v =
            verifica(nomeArquivo, pasta.arquivo("chave.pem") + QChar(0) + QStringLiteral("x"));
        EXPECT_EQ(v.resultado, KORVA_EAD_CHAVE_ILEGIVEL);
        EXPECT_TRUE(v.motivo.contains(QStringLiteral("caractere nulo"))) << v.motivo.toStdString();
        EXPECT_EQ(ultimoErro(), QString());
    }
}

TEST_F(VerificaEad, ArquivoSemPermissaoDeLeitura) {
    const QString arquivo = assina("a.txt", "A\r\n");
    ::chmod(QFile::encodeName(pasta.caminho()).constData(), 0755);
    ASSERT_EQ(::chmod(QFile::encodeName(arquivo).constData(), 0600), 0);

    Verificacao v{};
    {
        const UsuarioComum usuario;
        v = verifica(arquivo);
    }

    if (!UsuarioComum::podeTrocarDono() && v.resultado == KORVA_EAD_VALIDO)
        GTEST_SKIP() << "the test's own file stays readable to it";
    EXPECT_EQ(v.resultado, KORVA_EAD_ILEGIVEL);
    EXPECT_TRUE(v.motivo.contains(QStringLiteral("permissão negada"))) << v.motivo.toStdString();
}

// --- Other keys --------------------------------------------------------------------------------

class VerificaOutraChave : public VerificaEad {
protected:
    static void SetUpTestSuite() {
        pastaChaves = new PastaTemporaria;
        par = GeraParDeChaves(pastaChaves->caminho(), "Outra@Senha12");
    }
    static void TearDownTestSuite() {
        delete pastaChaves;
        pastaChaves = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(par.has_value()); }

    inline static PastaTemporaria *pastaChaves = nullptr;
    inline static std::optional<ParDeChaves> par;
};

TEST_F(VerificaOutraChave, CadaArquivoSoComAChaveQueOAssinou) {
    const QString daBiblioteca = assina("biblioteca.txt", "A\r\n");
    QString daOutra;
    {
        const AmbienteTemporario chave("KORVA_EAD_CHAVE", QFile::encodeName(par->privada));
        const AmbienteTemporario senha("KORVA_EAD_SENHA", "Outra@Senha12");
        daOutra = assina("outra.txt", "A\r\n");
    }

    ExpectValido(verifica(daOutra, par->publica));
    const Verificacao outraComEmbutida = verifica(daOutra);
    const Verificacao bibliotecaComOutra = verifica(daBiblioteca, par->publica);

    for (const Verificacao &v : {outraComEmbutida, bibliotecaComOutra}) {
        EXPECT_EQ(v.resultado, KORVA_EAD_ASSINATURA_INVALIDA);
        EXPECT_TRUE(v.motivo.contains(QString::fromUtf8(kOutraChave))) << v.motivo.toStdString();
    }
    EXPECT_TRUE(outraComEmbutida.motivo.contains(QStringLiteral("embutida na biblioteca")));
    EXPECT_TRUE(bibliotecaComOutra.motivo.contains(par->publica));
}

TEST_F(VerificaOutraChave, ChaveMaiorPedeOutraLinha) {
    const QString publica2048 = pasta.arquivo("publica2048.pem");
    ASSERT_TRUE(Openssl({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out",
                         pasta.arquivo("privada2048.pem")}));
    ASSERT_TRUE(
        Openssl({"rsa", "-in", pasta.arquivo("privada2048.pem"), "-pubout", "-out", publica2048}));

    const Verificacao v = verifica(assina("a.txt", "A\r\n"), publica2048);

    EXPECT_EQ(v.resultado, KORVA_EAD_ASSINATURA_INVALIDA);
    EXPECT_TRUE(v.motivo.contains(QStringLiteral("512 dígitos"))) << v.motivo.toStdString();
}

TEST_F(VerificaOutraChave, ChaveIlegivel) {
    const QString arquivo = assina("a.txt", "A\r\n");
    const QString ausente = pasta.arquivo("ausente.pem");
    const QString naoEChave = pasta.grava("texto.pem", "não é uma chave\n");
    const QString grande = pasta.grava("grande.pem", QByteArray(100 * 1024, '-'));

    const Verificacao semArquivo = verifica(arquivo, ausente);
    for (const QString &chave : {ausente, naoEChave, par->privada, grande, pasta.caminho()}) {
        const Verificacao v = verifica(arquivo, chave);
        EXPECT_EQ(v.resultado, KORVA_EAD_CHAVE_ILEGIVEL) << chave.toStdString();
        EXPECT_TRUE(v.motivo.contains(chave)) << v.motivo.toStdString();
    }
    EXPECT_TRUE(semArquivo.motivo.contains(QStringLiteral("não encontrado")));
}

// --- The command-line program ------------------------------------------------------------------

using KorvaEad = VerificaOutraChave;

TEST_F(KorvaEad, VerificaRespondeOResultadoComoStatus) {
    const QString valido = assina("valido.txt", "A\r\n");
    const QString alterado = assina("alterado.txt", "A\r\n");
    QByteArray bytes = pasta.le("alterado.txt");
    bytes[0] = 'B';
    pasta.grava("alterado.txt", bytes);
    const QString semLinha = pasta.grava("sem.txt", "A\r\n");

    const Saida ok = KorvaEadCom({"verifica", valido});
    EXPECT_EQ(ok.status, 0) << ok.erros.toStdString();
    EXPECT_EQ(ok.padrao, QStringLiteral("EAD válido: %1\n").arg(valido));
    EXPECT_EQ(KorvaEadCom({"verifica", "--chave", CaminhoChavePublica(), valido}).status, 0);
    const Saida invalido = KorvaEadCom({"verifica", alterado});
    EXPECT_EQ(invalido.status, KORVA_EAD_ASSINATURA_INVALIDA);
    EXPECT_TRUE(invalido.erros.contains(QString::fromUtf8(kAlterado)))
        << invalido.erros.toStdString();
    EXPECT_EQ(KorvaEadCom({"verifica", semLinha}).status, KORVA_EAD_SEM_LINHA);
    EXPECT_EQ(KorvaEadCom({"verifica", pasta.arquivo("falta.txt")}).status, KORVA_EAD_ILEGIVEL);
    EXPECT_EQ(KorvaEadCom({"verifica", "--chave", pasta.arquivo("falta.pem"), valido}).status,
              KORVA_EAD_CHAVE_ILEGIVEL);
}

TEST_F(KorvaEad, AssinaNoLugarOuEmCopiaEAVerificacaoAceita) {
    const QString noLugar = pasta.grava("no-lugar.txt", "A\nB\n");
    const QString origem = pasta.grava("origem.txt", "C\r\n");
    const QString copia = pasta.arquivo("copia ção.txt");

    const Saida lugar = KorvaEadCom({"assina", noLugar});
    const Saida emCopia = KorvaEadCom({"assina", origem, copia});

    EXPECT_EQ(lugar.status, 0) << lugar.erros.toStdString();
    EXPECT_EQ(lugar.padrao, QStringLiteral("Arquivo assinado com sucesso! %1\n").arg(noLugar));
    EXPECT_EQ(emCopia.status, 0) << emCopia.erros.toStdString();
    EXPECT_EQ(pasta.le("origem.txt"), "C\r\n");
    ExpectValido(verifica(noLugar));
    ExpectValido(verifica(copia));
    EXPECT_EQ(pasta.le("no-lugar.txt").left(6), "A\r\nB\r\n");
}

TEST_F(KorvaEad, AssinaComOutraChave) {
    const QString arquivo = pasta.grava("a.txt", "A\r\n");
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("KORVA_EAD_SENHA", "Outra@Senha12");

    const Saida s = KorvaEadCom({"assina", "--chave", par->privada, arquivo}, ambiente);

    EXPECT_EQ(s.status, 0) << s.erros.toStdString();
    EXPECT_EQ(KorvaEadCom({"verifica", "--chave", par->publica, arquivo}).status, 0);
    EXPECT_EQ(KorvaEadCom({"verifica", arquivo}).status, KORVA_EAD_ASSINATURA_INVALIDA);
}

TEST_F(KorvaEad, FalhaAoAssinarOuUsoErrado) {
    const Saida falta = KorvaEadCom({"assina", pasta.arquivo("falta/a.txt")});
    EXPECT_EQ(falta.status, 1);
    EXPECT_TRUE(falta.erros.contains(QStringLiteral("Erro na geração do arquivo!")))
        << falta.erros.toStdString();
    EXPECT_TRUE(falta.padrao.isEmpty());

    for (const QStringList &argumentos :
         {QStringList{}, QStringList{"verifica"}, QStringList{"confere", "a.txt"},
          QStringList{"verifica", "a.txt", "b.txt"}, QStringList{"assina", "a", "b", "c"},
          QStringList{"verifica", "--outra", "a.txt"}}) {
        const Saida s = KorvaEadCom(argumentos);
        EXPECT_EQ(s.status, 64) << argumentos.join(' ').toStdString();
        EXPECT_TRUE(s.erros.startsWith("uso: korva-ead")) << s.erros.toStdString();
    }
    const Saida ajuda = KorvaEadCom({"--ajuda"});
    EXPECT_EQ(ajuda.status, 0);
    EXPECT_TRUE(ajuda.padrao.startsWith("uso: korva-ead")) << ajuda.padrao.toStdString();
}

} // namespace
} // namespace korva::teste
