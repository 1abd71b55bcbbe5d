// Signature primitives: keys, the signature file, the trusted keys folder and the states.

#include "platform/assinatura/AssinaturaModulo.h"

#include "tests/support/PastaTemporaria.h"

#include "platform/Erro.h"
#include "platform/Sha256.h"
#include "platform/assinatura/ArquivoLimitado.h"
#include "platform/assinatura/ChavesConfiaveis.h"
#include "platform/assinatura/SituacaoAssinatura.h"

#include <QFile>

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace korva;
using korva::teste::PastaTemporaria;

namespace {

const QString kSha = Sha256(QByteArrayView("conteúdo do arquivo"));

struct Editor {
    ChaveEd25519 chave = ChaveEd25519::Gera();
    // A folder of trusted keys holding this editor's public key.
    ChavesConfiaveis confiaveis(const PastaTemporaria &pasta) const {
        pasta.grava("chaves/editor.pem", chave.PemPublica());
        return ChavesConfiaveis::Le(CaminhoLocal(pasta.arquivo("chaves")));
    }
};

TEST(AssinaturaModulo, GeraAssinaLeEConfereIdaEVolta) {
    PastaTemporaria pasta;
    const Editor editor;
    // The key goes through its PEM files as a publisher keeps it.
    const ChaveEd25519 privada = ChaveEd25519::LePrivada(editor.chave.PemPrivada(), "privada.pem");
    EXPECT_EQ(privada.Identificador(), editor.chave.Identificador());
    EXPECT_TRUE(HexadecimalSha256(privada.Identificador()));

    const AssinaturaModulo assinada = AssinaModulo(privada, kSha);
    const QByteArray texto = assinada.Texto();
    EXPECT_TRUE(texto.startsWith("KORVA-ASSINATURA-MODULO 1\n" +
                                 editor.chave.Identificador().toLatin1() + '\n' + kSha.toLatin1() +
                                 '\n'));
    EXPECT_EQ(texto.count('\n'), 4);

    const AssinaturaModulo lida = LeAssinaturaModulo(texto);
    const SituacaoAssinatura situacao = ConfereAssinatura(lida, editor.confiaveis(pasta));
    EXPECT_EQ(situacao.estado, EstadoAssinatura::Valida) << situacao.motivo.toStdString();
    EXPECT_EQ(situacao.idChave, editor.chave.Identificador());
    EXPECT_EQ(ConfereArquivoAssinado(situacao, lida, kSha).estado, EstadoAssinatura::Valida);
}

TEST(AssinaturaModulo, EstadosDeUmaAssinaturaQueNaoVale) {
    PastaTemporaria pasta;
    const Editor confiavel;
    const Editor estranho;
    const ChavesConfiaveis chaves = confiavel.confiaveis(pasta);
    const AssinaturaModulo boa = AssinaModulo(confiavel.chave, kSha);

    AssinaturaModulo byteTrocado = boa;
    byteTrocado.assinatura[10] = char(byteTrocado.assinatura[10] ^ 1);
    AssinaturaModulo outroResumo = boa; // the lines changed after signing
    outroResumo.sha256 = Sha256(QByteArrayView("outro"));

    struct Caso {
        const char *nome;
        std::optional<AssinaturaModulo> assinatura;
        QString shaArquivo;
        EstadoAssinatura estado;
        const char *motivo;
    };
    const Caso casos[] = {
        {"ausente", std::nullopt, kSha, EstadoAssinatura::Ausente, "não tem assinatura"},
        {"chave não confiável", AssinaModulo(estranho.chave, kSha), kSha,
         EstadoAssinatura::Invalida, "não está entre as chaves confiáveis"},
        {"byte da assinatura trocado", byteTrocado, kSha, EstadoAssinatura::Invalida,
         "não confere"},
        {"linhas trocadas depois de assinar", outroResumo, outroResumo.sha256,
         EstadoAssinatura::Invalida, "não confere"},
        {"arquivo alterado", boa, Sha256(QByteArrayView("alterado")), EstadoAssinatura::Invalida,
         "difere do assinado"},
    };
    for (const Caso &caso : casos) {
        SituacaoAssinatura situacao = ConfereAssinatura(caso.assinatura, chaves);
        if (caso.assinatura)
            situacao = ConfereArquivoAssinado(situacao, *caso.assinatura, caso.shaArquivo);
        EXPECT_EQ(situacao.estado, caso.estado) << caso.nome;
        EXPECT_TRUE(situacao.motivo.contains(QString::fromUtf8(caso.motivo)))
            << caso.nome << ": " << situacao.motivo.toStdString();
        EXPECT_EQ(NomeEstadoAssinatura(situacao.estado),
                  caso.estado == EstadoAssinatura::Ausente ? "ausente" : "invalida");
    }
}

TEST(AssinaturaModulo, LeituraEstritaDoArquivoDeAssinatura) {
    const QByteArray boa = AssinaModulo(ChaveEd25519::Gera(), kSha).Texto();
    const QList<QByteArray> linhas = boa.chopped(1).split('\n');
    QByteArray maiusculas = boa;
    maiusculas.replace(linhas[2], linhas[2].toUpper());
    struct Caso {
        const char *nome;
        QByteArray texto;
    };
    const Caso casos[] = {
        {"sem o fim da última linha", boa.chopped(1)},
        {"três linhas", linhas[0] + '\n' + linhas[1] + '\n' + linhas[2] + '\n'},
        {"linha a mais", boa + "extra\n"},
        {"linha vazia no fim", boa + '\n'},
        {"fins de linha CR LF", QByteArray(boa).replace("\n", "\r\n")},
        {"outro cabeçalho", QByteArray(boa).replace("MODULO 1", "MODULO 2")},
        {"hexadecimal maiúsculo", maiusculas},
        {"assinatura curta", linhas[0] + '\n' + linhas[1] + '\n' + linhas[2] + '\n' +
                                 QByteArray(63, 'x').toBase64() + '\n'},
        {"base64 com espaço", QByteArray(boa).replace(linhas[3], " " + linhas[3])},
        {"grande demais", boa + QByteArray(2000, 'x') + '\n'},
    };
    EXPECT_NO_THROW(LeAssinaturaModulo(boa));
    for (const Caso &caso : casos)
        EXPECT_THROW(LeAssinaturaModulo(caso.texto), ErroAssinatura) << caso.nome;
}

TEST(AssinaturaModulo, ChaveQueNaoServe) {
    // An RSA public key in PEM, as the EAD files use: of another kind.
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> chaveRsa(EVP_RSA_gen(1024),
                                                                       &EVP_PKEY_free);
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    ASSERT_EQ(PEM_write_bio_PUBKEY(bio.get(), chaveRsa.get()), 1);
    char *dados = nullptr;
    const long tamanho = BIO_get_mem_data(bio.get(), &dados);
    const QByteArray rsa(dados, tamanho);
    EXPECT_THROW(ChaveEd25519::LePublica(rsa, "rsa.pem"), ErroAssinatura);
    const ChaveEd25519 chave = ChaveEd25519::Gera();
    EXPECT_THROW(ChaveEd25519::LePrivada(chave.PemPublica(), "publica.pem"), ErroAssinatura);
    const ChaveEd25519 publica = ChaveEd25519::LePublica(chave.PemPublica(), "publica.pem");
    EXPECT_FALSE(publica.privada());
    EXPECT_THROW(publica.Assina("x"), ErroAssinatura);
}

// Only regular files are read: a FIFO is never waited on, a link never followed, a folder, a
// file too large and one that holds no key are passed over with their reason.
TEST(AssinaturaModulo, PastaDeChavesConfiaveisLeSoArquivosComuns) {
    PastaTemporaria pasta;
    const Editor editor;
    const Editor ligado;
    pasta.grava("fora/ligado.pem", ligado.chave.PemPublica());
    pasta.grava("chaves/editor.pem", editor.chave.PemPublica());
    pasta.grava("chaves/lixo.pem", "não é uma chave");
    pasta.grava("chaves/grande.pem", QByteArray(17 * 1024, 'A'));
    pasta.grava("chaves/subpasta/x", "");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pasta.arquivo("chaves/fila.pem")).constData(), 0644), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(pasta.arquivo("fora/ligado.pem")).constData(),
                        QFile::encodeName(pasta.arquivo("chaves/ligado.pem")).constData()),
              0);

    const ChavesConfiaveis chaves = ChavesConfiaveis::Le(CaminhoLocal(pasta.arquivo("chaves")));
    EXPECT_NE(chaves.Procura(editor.chave.Identificador()), nullptr);
    EXPECT_EQ(chaves.Procura(ligado.chave.Identificador()), nullptr);
    EXPECT_EQ(chaves.ignorados().size(), 5) << chaves.ignorados().join('\n').toStdString();

    const ChavesConfiaveis nenhuma =
        ChavesConfiaveis::Le(CaminhoLocal(pasta.arquivo("nao-existe")));
    EXPECT_TRUE(nenhuma.vazia());
    EXPECT_TRUE(nenhuma.ignorados().isEmpty());
}

TEST(AssinaturaModulo, PastaDeChavesVemDoAmbiente) {
    qputenv("KORVA_CHAVES_MODULOS", "/tmp/minhas-chaves");
    EXPECT_EQ(PastaChavesConfiaveis().texto(), "/tmp/minhas-chaves");
    qunsetenv("KORVA_CHAVES_MODULOS");
    EXPECT_EQ(PastaChavesConfiaveis().texto(), "/etc/korva/chaves-modulos");
}

TEST(AssinaturaModulo, ArquivoNovoNuncaSobrescreveNemSegueLink) {
    PastaTemporaria pasta;
    const CaminhoLocal novo(pasta.arquivo("privada.pem"));
    CriaArquivoNovo(novo, "segredo", 0600);
    struct stat estado {};
    ASSERT_EQ(::stat(novo.nativo().constData(), &estado), 0);
    EXPECT_EQ(estado.st_mode & 0777, 0600u);
    EXPECT_THROW(CriaArquivoNovo(novo, "outro", 0600), Erro);
    EXPECT_EQ(pasta.le("privada.pem"), "segredo");

    const QString alvo = pasta.arquivo("alvo");
    ASSERT_EQ(::symlink(QFile::encodeName(alvo).constData(),
                        QFile::encodeName(pasta.arquivo("ligacao")).constData()),
              0);
    EXPECT_THROW(CriaArquivoNovo(CaminhoLocal(pasta.arquivo("ligacao")), "x", 0600), Erro);
    EXPECT_FALSE(QFile::exists(alvo));
}

} // namespace
