#include "AreaTrabalho.h"
#include "ArquivoIni.h"
#include "Erro.h"
#include "GravaArquivo.h"
#include "ListaLinhas.h"
#include "Recursos.h"

#include "UnidadesDeTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace korva;

namespace {

// Every writer of the platform, each writing one name in the folder D:\KORVA of the fixture.
struct Gravador {
    const char *descricao;
    const char *nome;
    std::function<void(const QString &pastaWindows, const QString &pastaHost)> grava;
};

const Gravador kGravadores[] = {
    {"recurso", "antigo.zip",
     [](const QString &pasta, const QString &) {
         GravaRecurso("FONTE_TESTE", pasta + "\\antigo.zip");
     }},
    {"lista de linhas", "dbxconnections.ini",
     [](const QString &pasta, const QString &) {
         SalvaLinhas(pasta + "\\dbxconnections.ini", {"[FALCIRA]", "Database=:"});
     }},
    {"arquivo INI", "CONEXOES.INI",
     [](const QString &pasta, const QString &) {
         ArquivoIni(pasta + "\\CONEXOES.INI").GravaTexto("LOCAL - C", "Status", "A");
     }},
    {"cópia", "libdbxfb.so",
     [](const QString &pasta, const QString &host) {
         QFile origem(host + "/origem.so");
         ASSERT_TRUE(origem.open(QIODevice::WriteOnly));
         origem.write("biblioteca");
         origem.close();
         CopiaArquivo(pasta + "\\origem.so", pasta + "\\libdbxfb.so");
     }},
    {"lançador", "Prog.desktop",
     [](const QString &, const QString &host) { CriaLancador(host, "Prog", "/x/PROG", "/x"); }},
};

class GravaArquivoTest : public UnidadesDeTeste {
protected:
    void SetUp() override {
        UnidadesDeTeste::SetUp();
        QDir().mkpath(host('D', "KORVA"));
        QDir().mkpath(raiz.arquivo("fora"));
    }
};

// A link planted at the name is replaced by the new file: an existing file it points to keeps
// its content, a missing one is never created.
TEST_F(GravaArquivoTest, NuncaGravaAtravesDeUmLink) {
    for (const Gravador &g : kGravadores) {
        for (const bool alvoExiste : {true, false}) {
            SCOPED_TRACE(std::string(g.descricao) +
                         (alvoExiste ? ", alvo existente" : ", pendente"));
            const QString nome = host('D', QString("KORVA/") + g.nome);
            const QString alvo = raiz.arquivo(QString("fora/") + g.nome);
            QFile::remove(nome);
            QFile::remove(alvo);
            if (alvoExiste)
                raiz.grava(QString("fora/") + g.nome, "original\r\n");
            ASSERT_TRUE(QFile::link(alvo, nome));

            g.grava("D:\\KORVA", host('D', "KORVA"));

            if (alvoExiste)
                EXPECT_EQ(raiz.le(QString("fora/") + g.nome), "original\r\n");
            else
                EXPECT_FALSE(QFileInfo::exists(alvo));
            const QFileInfo gravado(nome);
            EXPECT_FALSE(gravado.isSymLink());
            EXPECT_TRUE(gravado.isFile());
            EXPECT_GT(gravado.size(), 0);
        }
    }
}

// A rewrite keeps the mode of the file it replaces; a copy gives a new file the mode of its
// origin; nothing is left beside the target.
TEST_F(GravaArquivoTest, ModoDoArquivoSubstituidoEDaOrigem) {
    const QString ini = raiz.grava("d/KORVA/CONEXOES.INI", "[LOCAL - C]\r\n");
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
    ArquivoIni("D:\\KORVA\\CONEXOES.INI").GravaTexto("LOCAL - C", "Status", "A");
    EXPECT_EQ(QFile::permissions(ini),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    const QString origem = raiz.grava("d/KORVA/prog", "#!/bin/sh\n");
    ASSERT_EQ(::chmod(QFile::encodeName(origem).constData(), 0750), 0);
    CopiaArquivo("D:\\KORVA\\prog", "D:\\KORVA\\prog2");
    struct stat dados;
    ASSERT_EQ(::stat(QFile::encodeName(host('D', "KORVA/prog2")).constData(), &dados), 0);
    EXPECT_EQ(dados.st_mode & 07777, 0750u);
    EXPECT_EQ(raiz.le("d/KORVA/prog2"), "#!/bin/sh\n");
    EXPECT_EQ(QDir(host('D', "KORVA")).entryList(QDir::Files | QDir::Hidden),
              QStringList({"CONEXOES.INI", "prog", "prog2"}));
}

// Errors name the path the user knows, with a Portuguese reason.
TEST_F(GravaArquivoTest, ErroNomeiaOCaminhoWindowsEOMotivo) {
    const auto mensagem = [](const std::function<void()> &acao) {
        try {
            acao();
        } catch (const Erro &erro) {
            return erro.mensagem();
        }
        return QString("sem erro");
    };
    EXPECT_EQ(mensagem([] { GravaRecurso("FONTE_TESTE", "D:\\KORVA\\FALTA\\antigo.zip"); }),
              QString::fromUtf8("Não foi possível criar o arquivo D:\\KORVA\\FALTA\\antigo.zip: "
                                "arquivo ou pasta não encontrado."));
    EXPECT_EQ(mensagem([] { CopiaArquivo("D:\\KORVA\\nada.so", "D:\\KORVA\\x.so"); }),
              QString::fromUtf8("Não foi possível ler o arquivo D:\\KORVA\\nada.so: arquivo ou "
                                "pasta não encontrado."));
    QDir().mkpath(host('D', "KORVA/pasta.ini"));
    EXPECT_EQ(mensagem([] { SalvaLinhas("D:\\KORVA\\pasta.ini", {"x"}); }),
              QString::fromUtf8("Não foi possível gravar o arquivo D:\\KORVA\\pasta.ini: o caminho "
                                "é uma pasta."));
}

} // namespace
