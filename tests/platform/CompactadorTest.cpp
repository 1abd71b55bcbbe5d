#include "platform/Compactador.h"

#include "tests/support/PastaTemporaria.h"
#include "tests/support/ZipTeste.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdint>
#include <optional>
#include <vector>

#include <sys/stat.h>

using namespace korva;

namespace {

using teste::EntradaZip;
using teste::GravaZip;
using Tipo = teste::TipoEntradaZip;

// Every name in a folder, hidden ones too (a left-over temporary file is hidden).
QStringList Conteudo(const QString &pasta) {
    return QDir(pasta).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// Bytes that deflate does not shrink much, long enough to need several read blocks.
QByteArray DadosGrandes(int tamanho) {
    QByteArray dados(tamanho, Qt::Uninitialized);
    quint32 estado = 12345;
    for (char &c : dados) {
        estado = estado * 1103515245u + 12345u;
        c = char(estado >> 24);
    }
    return dados;
}

void Extrai(const QString &arquivo, const QString &base, const QString &mascara) {
    Compactador compactador{CaminhoLocal(arquivo), CaminhoLocal(base)};
    compactador.Abre();
    compactador.ExtraiArquivos(mascara);
}

class CompactadorTest : public ::testing::Test {
protected:
    void SetUp() override { QDir().mkpath(base); }

    teste::PastaTemporaria pasta;
    const QString arquivo = pasta.arquivo("teste.zip");
    const QString base = pasta.arquivo("base");
};

} // namespace

struct CasoMascara {
    const char *nome;
    const char *mascara;
    bool casa;
};

void PrintTo(const CasoMascara &c, std::ostream *os) {
    *os << c.nome << " ~ " << c.mascara;
}

class CompactadorMascaraTest : public ::testing::TestWithParam<CasoMascara> {};

TEST_P(CompactadorMascaraTest, ComoNoWindows) {
    const CasoMascara &c = GetParam();
    EXPECT_EQ(CasaMascara(QString::fromUtf8(c.nome), QString::fromUtf8(c.mascara)), c.casa);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CompactadorMascaraTest,
    ::testing::Values(
        CasoMascara{"LEIAME.TXT", "*.*", true}, CasoMascara{"LEIAME", "*.*", true},
        CasoMascara{".oculto", "*.*", true}, CasoMascara{"leiame.txt", "*.TXT", true},
        CasoMascara{"leiame.txt.bak", "*.TXT", false}, CasoMascara{"PROG.EXE", "PROG.EXE", true},
        CasoMascara{"prog.exe", "PROG.EXE", true}, CasoMascara{"PROG.EXE1", "PROG.EXE", false},
        CasoMascara{"XPROG.EXE", "PROG.EXE", false}, CasoMascara{"PROG", "PROG.*", true},
        CasoMascara{"PROGRAMA", "PROG.*", false}, CasoMascara{"a.txt", "?.txt", true},
        CasoMascara{"ab.txt", "?.txt", false}, CasoMascara{".txt", "?.txt", false},
        CasoMascara{"abxbc", "a*b*c", true}, CasoMascara{"acb", "a*b*c", false},
        CasoMascara{"", "*", true}, CasoMascara{"a", "", false},
        CasoMascara{"AÇÃO.TXT", "ação.*", true},
        CasoMascara{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "*a*a*a*a*a*a*a*b", false}));

TEST_F(CompactadorTest, ExtraiNaPastaBaseIgnorandoOsCaminhosGuardados) {
    const QByteArray grande = DadosGrandes(3 * 1024 * 1024 + 17);
    GravaZip(arquivo, {{"LEIAME.TXT", "leia-me"},
                       {"pasta/", {}, Tipo::Pasta},
                       {"pasta/sub/DADOS.BIN", grande},
                       {"win\\caminho\\PROG.EXE", "programa"},
                       {"VAZIO.TXT", ""},
                       {"dir/AÇÃO.TXT", "acentos"}});
    Extrai(arquivo, base, "*.*");
    EXPECT_EQ(Conteudo(base),
              QStringList({"AÇÃO.TXT", "DADOS.BIN", "LEIAME.TXT", "PROG.EXE", "VAZIO.TXT"}));
    EXPECT_EQ(pasta.le("base/AÇÃO.TXT"), "acentos");
    EXPECT_EQ(pasta.le("base/LEIAME.TXT"), "leia-me");
    EXPECT_EQ(pasta.le("base/DADOS.BIN"), grande);
    EXPECT_EQ(pasta.le("base/PROG.EXE"), "programa");
    EXPECT_TRUE(QFileInfo(base + "/VAZIO.TXT").isFile());
    EXPECT_EQ(Conteudo(pasta.caminho()), QStringList({"base", "teste.zip"}));
}

TEST_F(CompactadorTest, AMascaraEscolheAsEntradas) {
    GravaZip(arquivo, {{"LEIAME.TXT", "a"}, {"bin/PROG.EXE", "b"}, {"outro.txt", "c"}});
    Extrai(arquivo, base, "PROG.EXE");
    EXPECT_EQ(Conteudo(base), QStringList({"PROG.EXE"}));
    Extrai(arquivo, base, "*.txt");
    EXPECT_EQ(Conteudo(base), QStringList({"LEIAME.TXT", "PROG.EXE", "outro.txt"}));
}

TEST_F(CompactadorTest, SubstituiArquivoExistenteComDataEPermissoesDaEntrada) {
    const time_t modificacao = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)).toSecsSinceEpoch();
    GravaZip(arquivo, {{"LEIAME.TXT", "novo", Tipo::Arquivo, 0666, false, modificacao},
                       {"EXECUTA", "#!/bin/sh\n", Tipo::Arquivo, 0755}});
    pasta.grava("base/LEIAME.TXT", "conteúdo velho e mais longo");
    Extrai(arquivo, base, "*.*");
    EXPECT_EQ(pasta.le("base/LEIAME.TXT"), "novo");
    const QFileInfo leiame(base + "/LEIAME.TXT");
    EXPECT_EQ(leiame.lastModified().toSecsSinceEpoch(), modificacao);
    // Write permission never goes to group and others.
    EXPECT_FALSE(leiame.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
    EXPECT_TRUE(QFileInfo(base + "/EXECUTA").isExecutable());
    EXPECT_EQ(Conteudo(base), QStringList({"EXECUTA", "LEIAME.TXT"}));
}

// The file is made with the entry's mode and set to it again only when the umask takes bits
// away: whatever the umask, the mode is the entry's, without write permission for group and
// others.
class CompactadorUmaskTest : public CompactadorTest, public ::testing::WithParamInterface<int> {};

TEST_P(CompactadorUmaskTest, ModoDaEntradaQualquerQueSejaAUmask) {
    GravaZip(arquivo, {{"EXECUTA", "#!/bin/sh\n", Tipo::Arquivo, 0755},
                       {"PRIVADO", "p", Tipo::Arquivo, 0640},
                       {"COMUM", "c", Tipo::Arquivo, 0666},
                       {"SO_LEITURA", "l", Tipo::Arquivo, 0444}});
    struct RestauraUmask {
        mode_t anterior;
        ~RestauraUmask() { ::umask(anterior); }
    } restaura{::umask(mode_t(GetParam()))};
    Extrai(arquivo, base, "*.*");
    for (const auto &[nome, esperado] : {std::pair{"EXECUTA", 0755}, std::pair{"PRIVADO", 0640},
                                         std::pair{"COMUM", 0644}, std::pair{"SO_LEITURA", 0444}}) {
        struct stat dados {};
        ASSERT_EQ(::lstat(QFile::encodeName(base + '/' + nome).constData(), &dados), 0) << nome;
        EXPECT_EQ(dados.st_mode & 07777, mode_t(esperado)) << nome;
    }
}

INSTANTIATE_TEST_SUITE_P(Mascaras, CompactadorUmaskTest, ::testing::Values(0, 022, 077, 0277));

TEST_F(CompactadorTest, LinkExistenteESubstituidoSemSerSeguido) {
    GravaZip(arquivo, {{"LEIAME.TXT", "novo"}});
    const QString alvo = pasta.grava("alvo.txt", "fora da pasta base");
    ASSERT_TRUE(QFile::link(alvo, base + "/LEIAME.TXT"));
    Extrai(arquivo, base, "*.*");
    EXPECT_FALSE(QFileInfo(base + "/LEIAME.TXT").isSymLink());
    EXPECT_EQ(pasta.le("base/LEIAME.TXT"), "novo");
    EXPECT_EQ(pasta.le("alvo.txt"), "fora da pasta base");
}

TEST_F(CompactadorTest, ArquivoInexistenteFalhaAoAbrir) {
    Compactador compactador{CaminhoLocal(arquivo), CaminhoLocal(base)};
    try {
        compactador.Abre();
        FAIL() << "abriu um arquivo que não existe";
    } catch (const ErroCompactacao &e) {
        EXPECT_TRUE(e.mensagem().contains(arquivo)) << e.what();
        EXPECT_TRUE(e.mensagem().contains("não existe")) << e.what();
    }
}

// ---- Entries that must not be written through ----------------------------------------------

struct CasoEntrada {
    const char *nome;
    Tipo tipo;
    const char *gravadoComo; // nullptr: the entry is refused
};

void PrintTo(const CasoEntrada &c, std::ostream *os) {
    *os << c.nome;
}

class CompactadorEntradaPerigosaTest : public CompactadorTest,
                                       public ::testing::WithParamInterface<CasoEntrada> {};

TEST_P(CompactadorEntradaPerigosaTest, NadaEGravadoForaDaPastaBase) {
    const CasoEntrada &c = GetParam();
    GravaZip(arquivo, {{c.nome, "carga", c.tipo}});
    const auto extrai = [&] { Extrai(arquivo, base, "*.*"); };
    if (c.gravadoComo) {
        extrai();
        EXPECT_EQ(Conteudo(base), QStringList({c.gravadoComo}));
        EXPECT_EQ(pasta.le(QString("base/") + c.gravadoComo), "carga");
    } else {
        try {
            extrai();
            FAIL() << "a entrada " << c.nome << " foi aceita";
        } catch (const ErroCompactacao &e) {
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.nome))) << e.what();
        }
        EXPECT_TRUE(Conteudo(base).isEmpty());
    }
    EXPECT_EQ(Conteudo(pasta.caminho()), QStringList({"base", "teste.zip"}));
}

INSTANTIATE_TEST_SUITE_P(Casos, CompactadorEntradaPerigosaTest,
                         ::testing::Values(CasoEntrada{"a/../../x", Tipo::Arquivo, "x"},
                                           CasoEntrada{"C:\\x", Tipo::Arquivo, "x"},
                                           CasoEntrada{"/etc/x", Tipo::Arquivo, "x"},
                                           CasoEntrada{"..", Tipo::Arquivo, nullptr},
                                           CasoEntrada{"a\\..", Tipo::Arquivo, nullptr},
                                           CasoEntrada{".", Tipo::Arquivo, nullptr},
                                           CasoEntrada{"LINK", Tipo::Link, nullptr},
                                           CasoEntrada{"a/LINK", Tipo::Link, nullptr}));

TEST_F(CompactadorTest, EntradaDePastaEPassadaEmSilencio) {
    GravaZip(arquivo, {{"sub/", {}, Tipo::Pasta}, {"sub/interna/", {}, Tipo::Pasta}});
    Extrai(arquivo, base, "*.*");
    EXPECT_TRUE(Conteudo(base).isEmpty());
}

// ---- Damaged archives ----------------------------------------------------------------------

TEST_F(CompactadorTest, ArquivoTruncadoFalhaAoAbrir) {
    GravaZip(arquivo, {{"LEIAME.TXT", DadosGrandes(10000)}});
    QByteArray bytes = pasta.le("teste.zip");
    pasta.grava("teste.zip", bytes.left(bytes.size() / 2));
    Compactador compactador{CaminhoLocal(arquivo), CaminhoLocal(base)};
    EXPECT_THROW(compactador.Abre(), ErroCompactacao);
    EXPECT_THROW(compactador.ExtraiArquivos("*.*"), ErroCompactacao);
    EXPECT_TRUE(Conteudo(base).isEmpty());
}

TEST_F(CompactadorTest, ErroDeCrcPreservaOArquivoExistenteENaoDeixaTemporario) {
    const QByteArray conteudo = "conteúdo que será danificado no arquivo compactado";
    GravaZip(arquivo, {{"PRIMEIRO.TXT", "intacto"},
                       {"dir/DANIFICADO.TXT", conteudo, Tipo::Arquivo, 0, true}});
    QByteArray bytes = pasta.le("teste.zip");
    const qsizetype posicao = bytes.indexOf(conteudo);
    ASSERT_GE(posicao, 0);
    bytes[posicao + 3] = char(bytes[posicao + 3] ^ 0x20);
    pasta.grava("teste.zip", bytes);
    pasta.grava("base/DANIFICADO.TXT", "versão boa");

    try {
        Extrai(arquivo, base, "*.*");
        FAIL() << "o erro de CRC passou despercebido";
    } catch (const ErroCompactacao &e) {
        EXPECT_TRUE(e.mensagem().contains("dir/DANIFICADO.TXT")) << e.what();
        EXPECT_TRUE(e.mensagem().contains("CRC")) << e.what();
    }
    EXPECT_EQ(pasta.le("base/DANIFICADO.TXT"), "versão boa");
    EXPECT_EQ(pasta.le("base/PRIMEIRO.TXT"), "intacto");
    EXPECT_EQ(Conteudo(base), QStringList({"DANIFICADO.TXT", "PRIMEIRO.TXT"}));
}

// A 32-bit field of the one entry of a single-entry archive, as its local header and the
// central directory give it.
enum class CampoZip { Crc, TamanhoComprimido, Tamanho };

quint32 LeCampo(const QByteArray &zip, CampoZip campo) {
    const qsizetype posicao = zip.indexOf(QByteArray("PK\x03\x04", 4)) + 14 + 4 * int(campo);
    quint32 valor = 0;
    for (int i = 3; i >= 0; --i)
        valor = valor << 8 | quint8(zip[posicao + i]);
    return valor;
}

// Changes the field in the local header and in the central directory alike, whatever the
// entry's data hold.
void AlteraCampo(QByteArray &zip, CampoZip campo, quint32 valor) {
    const auto grava = [&](qsizetype posicao) {
        ASSERT_GE(posicao, 0);
        for (int i = 0; i < 4; ++i)
            zip[posicao + i] = char(valor >> (8 * i));
    };
    grava(zip.indexOf(QByteArray("PK\x03\x04", 4)) + 14 + 4 * int(campo));
    grava(zip.indexOf(QByteArray("PK\x01\x02", 4)) + 16 + 4 * int(campo));
}

void DeclaraTamanho(QByteArray &zip, quint32 tamanho) {
    AlteraCampo(zip, CampoZip::Tamanho, tamanho);
}

// Stored and deflated entries are read here; other methods go through libzip's reader.
class CompactadorTamanhoMentidoTest : public CompactadorTest,
                                      public ::testing::WithParamInterface<int> {};

TEST_P(CompactadorTamanhoMentidoTest, DadosAlemDoTamanhoDeclaradoFalhamSemArquivoParcial) {
    GravaZip(arquivo,
             {{"dir/GRANDE.BIN", DadosGrandes(300000), Tipo::Arquivo, 0, false, 0, GetParam()}});
    QByteArray bytes = pasta.le("teste.zip");
    DeclaraTamanho(bytes, 1000);
    pasta.grava("teste.zip", bytes);
    pasta.grava("base/GRANDE.BIN", "versão boa");
    try {
        Extrai(arquivo, base, "*.*");
        FAIL() << "dados além do tamanho declarado foram aceitos";
    } catch (const ErroCompactacao &e) {
        EXPECT_TRUE(e.mensagem().contains("dir/GRANDE.BIN")) << e.what();
        EXPECT_TRUE(e.mensagem().contains("tamanho declarado")) << e.what();
    }
    EXPECT_EQ(pasta.le("base/GRANDE.BIN"), "versão boa");
    EXPECT_EQ(Conteudo(base), QStringList({"GRANDE.BIN"}));
}

INSTANTIATE_TEST_SUITE_P(Metodos, CompactadorTamanhoMentidoTest,
                         ::testing::Values(ZIP_CM_STORE, ZIP_CM_DEFLATE, ZIP_CM_BZIP2),
                         [](const auto &info) {
                             return std::string(info.param == ZIP_CM_STORE     ? "Armazenada"
                                                : info.param == ZIP_CM_DEFLATE ? "Deflate"
                                                                               : "Bzip2");
                         });

// Deflated data checked by the inflater: headers that disagree with the data.
struct CasoDeflate {
    const char *nome;
    CampoZip campo;
    quint32 (*altera)(quint32);
    const char *motivo;
};

void PrintTo(const CasoDeflate &c, std::ostream *os) {
    *os << c.nome;
}

class CompactadorDeflateDanificadoTest : public CompactadorTest,
                                         public ::testing::WithParamInterface<CasoDeflate> {};

TEST_P(CompactadorDeflateDanificadoTest, FalhaSemArquivoParcial) {
    const CasoDeflate &c = GetParam();
    GravaZip(arquivo, {{"dir/DADOS.TXT", DadosGrandes(100000) + QByteArray(200000, 'z')}});
    QByteArray bytes = pasta.le("teste.zip");
    AlteraCampo(bytes, c.campo, c.altera(LeCampo(bytes, c.campo)));
    pasta.grava("teste.zip", bytes);
    pasta.grava("base/DADOS.TXT", "versão boa");
    try {
        Extrai(arquivo, base, "*.*");
        FAIL() << "o dano passou despercebido";
    } catch (const ErroCompactacao &e) {
        EXPECT_TRUE(e.mensagem().contains("dir/DADOS.TXT")) << e.what();
        EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.motivo))) << e.what();
    }
    EXPECT_EQ(pasta.le("base/DADOS.TXT"), "versão boa");
    EXPECT_EQ(Conteudo(base), QStringList({"DADOS.TXT"}));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CompactadorDeflateDanificadoTest,
    ::testing::Values(CasoDeflate{"CrcDiferente", CampoZip::Crc, [](quint32 v) { return v ^ 1u; },
                                  "CRC não confere"},
                      CasoDeflate{"DadosTruncados", CampoZip::TamanhoComprimido,
                                  [](quint32 v) { return v / 2; }, "fim inesperado"},
                      CasoDeflate{"TamanhoMaiorQueOsDados", CampoZip::Tamanho,
                                  [](quint32 v) { return v + 1; },
                                  "tamanho dos dados não confere"}),
    [](const auto &info) { return std::string(info.param.nome); });

// Checking reads and inflates every entry as extracting would, and writes nothing.
TEST_F(CompactadorTest, ConfereArquivosAcusaODanoSemGravarNada) {
    const QByteArray dados = DadosGrandes(100000) + QByteArray(200000, 'z');
    GravaZip(arquivo, {{"dir/DADOS.TXT", dados}});
    pasta.grava("base/DADOS.TXT", "versão boa");
    Compactador inteiro{CaminhoLocal(arquivo), CaminhoLocal(base)};
    inteiro.ConfereArquivos("*.*");
    QByteArray bytes = pasta.le("teste.zip");
    AlteraCampo(bytes, CampoZip::Crc, LeCampo(bytes, CampoZip::Crc) ^ 1u);
    pasta.grava("teste.zip", bytes);
    Compactador danificado{CaminhoLocal(arquivo), CaminhoLocal(base)};
    try {
        danificado.ConfereArquivos("*.*");
        FAIL() << "o dano passou despercebido";
    } catch (const ErroCompactacao &e) {
        EXPECT_TRUE(e.mensagem().contains("dir/DADOS.TXT")) << e.what();
        EXPECT_TRUE(e.mensagem().contains("CRC não confere")) << e.what();
    }
    EXPECT_EQ(pasta.le("base/DADOS.TXT"), "versão boa");
    EXPECT_EQ(Conteudo(base), QStringList({"DADOS.TXT"}));
}

TEST_F(CompactadorTest, OutrosMetodosPassamPeloLeitorDaBiblioteca) {
    const QByteArray dados = DadosGrandes(200000) + QByteArray(100000, 'k');
    GravaZip(arquivo,
             {{"B.BIN", dados, Tipo::Arquivo, 0, false, 0, ZIP_CM_BZIP2}, {"D.BIN", dados}});
    Extrai(arquivo, base, "*.*");
    EXPECT_EQ(pasta.le("base/B.BIN"), dados);
    EXPECT_EQ(pasta.le("base/D.BIN"), dados);
}

// Many entries, enough to be spread over the threads: the first damaged one in archive order
// is reported, every entry before it is extracted whole, and nothing half written is left.
TEST_F(CompactadorTest, ExtracaoParalelaRelataAPrimeiraEntradaDanificada) {
    constexpr int kEntradas = 16;
    const auto nomeGuardado = [](int i) {
        return QString("dir/ARQ%1.TXT").arg(i, 2, 10, QChar('0'));
    };
    const auto conteudo = [](int i) {
        QByteArray texto;
        for (int linha = 0; texto.size() < 600000 + i * 1000; ++linha)
            texto += "linha " + QByteArray::number(linha * (i + 7)) + " do arquivo " +
                     QByteArray::number(i) + "\r\n";
        return texto;
    };
    std::vector<QByteArray> nomes, dados;
    std::vector<EntradaZip> entradas;
    for (int i = 0; i < kEntradas; ++i) {
        nomes.push_back(nomeGuardado(i).toUtf8());
        dados.push_back(conteudo(i));
    }
    for (int i = 0; i < kEntradas; ++i)
        entradas.push_back({nomes[i].constData(), dados[i]});
    GravaZip(arquivo, entradas);
    // Damages the deflated data of entries 5 and 11 in the middle.
    QByteArray bytes = pasta.le("teste.zip");
    for (int danificada : {11, 5}) {
        const qsizetype nome = bytes.indexOf(nomes[danificada]); // in its local header first
        ASSERT_GE(nome, 30);
        const auto le16 = [&](qsizetype p) { return quint8(bytes[p]) | quint8(bytes[p + 1]) << 8; };
        const qsizetype cabecalho = nome - 30;
        const quint32 comprimido = le16(cabecalho + 18) | quint32(le16(cabecalho + 20)) << 16;
        const qsizetype meio =
            nome + nomes[danificada].size() + le16(cabecalho + 28) + qsizetype(comprimido / 2);
        for (int i = 0; i < 8; ++i)
            bytes[meio + i] = char(~bytes[meio + i]);
    }
    pasta.grava("teste.zip", bytes);
    pasta.grava("base/ARQ05.TXT", "versão boa");

    try {
        Extrai(arquivo, base, "*.*");
        FAIL() << "dados danificados passaram despercebidos";
    } catch (const ErroCompactacao &e) {
        EXPECT_TRUE(e.mensagem().contains("dir/ARQ05.TXT")) << e.what();
    }
    EXPECT_EQ(pasta.le("base/ARQ05.TXT"), "versão boa");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pasta.le("base/" + nomeGuardado(i).mid(4)), dados[i]) << i;
    // Entries after the failure may have been extracted by another thread, but whole.
    const QStringList presentes = Conteudo(base);
    for (const QString &nome : presentes) {
        const int i = nome.mid(3, 2).toInt();
        ASSERT_TRUE(nome.startsWith("ARQ") && nome.endsWith(".TXT")) << nome.toStdString();
        if (i != 5) {
            EXPECT_EQ(pasta.le("base/" + nome), dados[i]) << i;
        }
    }
    EXPECT_FALSE(presentes.contains("ARQ11.TXT"));
}

struct CasoEspaco {
    const char *nome;
    quint64 livre;
    bool arquivosExistentes; // the base folder already holds the archive's files
    bool cabe;
};

void PrintTo(const CasoEspaco &c, std::ostream *os) {
    *os << c.nome;
}

class CompactadorEspacoTest : public CompactadorTest,
                              public ::testing::WithParamInterface<CasoEspaco> {};

// Three entries of 100 000 bytes, 100 KiB on disk each.
TEST_P(CompactadorEspacoTest, ExtracaoQueNaoCabeNaoGravaNada) {
    const CasoEspaco &c = GetParam();
    const QByteArray dados = DadosGrandes(100000);
    GravaZip(arquivo, {{"A.BIN", dados}, {"B.BIN", dados}, {"C.BIN", dados}});
    if (c.arquivosExistentes)
        for (const char *nome : {"base/A.BIN", "base/B.BIN", "base/C.BIN"})
            pasta.grava(nome, DadosGrandes(100001));
    CaminhoLocal pastaMedida;
    Compactador compactador(CaminhoLocal(arquivo), CaminhoLocal(base), [&](const CaminhoLocal &p) {
        pastaMedida = p;
        return std::optional<std::uint64_t>(c.livre);
    });
    if (c.cabe) {
        compactador.ExtraiArquivos("*.*");
        EXPECT_EQ(pasta.le("base/C.BIN"), dados);
    } else {
        try {
            compactador.ExtraiArquivos("*.*");
            FAIL() << "extraiu sem espaço livre";
        } catch (const ErroCompactacao &e) {
            EXPECT_TRUE(e.mensagem().contains("Espaço em disco insuficiente")) << e.what();
        }
        if (c.arquivosExistentes) {
            EXPECT_EQ(Conteudo(base), QStringList({"A.BIN", "B.BIN", "C.BIN"}));
            EXPECT_EQ(pasta.le("base/A.BIN"), DadosGrandes(100001));
        } else {
            EXPECT_TRUE(Conteudo(base).isEmpty());
        }
    }
    EXPECT_EQ(pastaMedida.texto(), base);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CompactadorEspacoTest,
    ::testing::Values(CasoEspaco{"PastaVaziaSemEspaco", 250 * 1024, false, false},
                      CasoEspaco{"PastaVaziaComEspaco", 300 * 1024, false, true},
                      // Replaced files give their space back; the largest stays beside its
                      // new content until the rename.
                      CasoEspaco{"SubstituicaoComEspaco", 100 * 1024, true, true},
                      CasoEspaco{"SubstituicaoSemEspaco", 100 * 1024 - 1, true, false}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(CompactadorTest, PastaBaseInexistenteFalhaSemCriarNada) {
    GravaZip(arquivo, {{"LEIAME.TXT", "a"}});
    try {
        Extrai(arquivo, pasta.arquivo("falta"), "*.*");
        FAIL() << "gravou numa pasta que não existe";
    } catch (const ErroCompactacao &e) {
        EXPECT_EQ(e.mensagem(), QString::fromUtf8("Falha ao extrair \"LEIAME.TXT\": não foi "
                                                  "possível criar \"%1\" (arquivo ou pasta não "
                                                  "encontrado).")
                                    .arg(pasta.arquivo("falta/LEIAME.TXT")));
    }
    EXPECT_EQ(Conteudo(pasta.caminho()), QStringList({"base", "teste.zip"}));
}
