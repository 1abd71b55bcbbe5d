// The outbox of the automatic error reports against the project's SMTP server: two programs
// sending at once, files planted by another user, an outbox that is a link, and the waits of a
// report whose server stalls.
#include "korvalib/janelas/CaixaDeSaida.h"

#include "tests/korvalib/JanelasKorva.h"
#include "tests/support/LeitorMime.h"
#include "tests/support/SemPrivilegios.h"
#include "tests/support/ServidorSMTPTeste.h"

#include "korvalib/janelas/MostrarError.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QPushButton>

#include <sys/stat.h>
#include <unistd.h>

using namespace korva;
using namespace korva::teste;
using namespace korvalib;

namespace {

using Tipo = AplicacaoGravadora::Tipo;

constexpr uid_t kNinguem = 65534;
const QString kUsuario = QString::fromLatin1(ServidorSMTPTeste::Usuario);
const QString kSenha = QString::fromLatin1(ServidorSMTPTeste::Senha);

MensagemEmail Relatorio(const QString &assunto) {
    MensagemEmail m;
    m.assunto = assunto;
    m.corpo = {QStringLiteral("Erro ocorrido: "), assunto};
    return m;
}

void MostraErro(const QString &servidor, const QString &sufixo) {
    MostrarErro(QStringLiteral("Erro"), QString(), QString(), QString(), QString(), kUsuario,
                kSenha, servidor, sufixo);
}

// How many times each subject arrived.
QMap<QString, int> Assuntos(const QList<MensagemRecebida> &recebidas) {
    QMap<QString, int> contagem;
    for (const MensagemRecebida &r : recebidas)
        ++contagem[DecodificaCabecalho(LeMime(r.dados).cabecalhos.value("subject"))];
    return contagem;
}

unsigned Modo(const QString &caminho) {
    struct stat dados {};
    return ::lstat(QFile::encodeName(caminho).constData(), &dados) == 0 ? dados.st_mode & 07777 : 0;
}

// Writes a file with the given mode, and owner when given.
void Planta(const QString &caminho, const QByteArray &conteudo, mode_t modo, uid_t dono = -1) {
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly)) << caminho.toStdString();
    arquivo.write(conteudo);
    arquivo.close();
    const QByteArray nome = QFile::encodeName(caminho);
    ASSERT_EQ(::chmod(nome.constData(), modo), 0);
    if (dono != uid_t(-1)) {
        ASSERT_EQ(::chown(nome.constData(), dono, dono), 0);
    }
}

// A report as an older version kept it, naming recipients of its own.
QByteArray RelatorioComDestinatarios(const char *assunto) {
    return QByteArray("{\"destinatarios\":[\"intruso@fora.example\"],"
                      "\"copiaOculta\":[\"oculto@fora.example\"],\"assunto\":\"") +
           assunto + "\",\"corpo\":[\"x\"]}";
}

} // namespace

using CaixaDeSaidaRelatorios = TesteJanelas;

// Ten kept reports, two programs whose reports go out at the same moment: each kept report
// reaches the server exactly once, and the box ends empty.
TEST_F(CaixaDeSaidaRelatorios, DoisProgramasEnviamCadaGuardadoUmaVez) {
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Texto);
    CaixaDeSaida caixa;
    for (int i = 1; i <= 10; ++i)
        caixa.guarda(Relatorio(QStringLiteral("Guardado %1").arg(i)));
    QProcess programas[2];
    for (int i = 0; i < 2; ++i) {
        programas[i].setProcessChannelMode(QProcess::ForwardedChannels);
        programas[i].start(QStringLiteral(RELATORIO_FILHO),
                           {servidor.endereco(), QStringLiteral("programa %1").arg(i)});
    }
    for (QProcess &programa : programas) {
        ASSERT_TRUE(programa.waitForFinished(60000));
        EXPECT_EQ(programa.exitCode(), 0);
    }

    const QMap<QString, int> assuntos = Assuntos(servidor.recebidas());
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(assuntos.value(QStringLiteral("Guardado %1").arg(i)), 1) << i;
    EXPECT_EQ(assuntos.value(QStringLiteral("Post Error - programa 0")), 1);
    EXPECT_EQ(assuntos.value(QStringLiteral("Post Error - programa 1")), 1);
    EXPECT_EQ(assuntos.size(), 12);
    EXPECT_EQ(QDir(CaixaDeSaida::PastaPadrao()).entryList({QStringLiteral("*.json*")}, QDir::Files),
              QStringList());
}

// As an ordinary user: only the user's own reports of mode 0600 are read and sent, always to
// the library's own recipients; a report planted by another user (naming its own recipient and
// a blind copy) and one others may read are left as they are.
TEST_F(CaixaDeSaidaRelatorios, SoRelatoriosDoUsuarioSaemEParaOSuporte) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to plant another user's file";
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Texto);
    ASSERT_EQ(::chown(QFile::encodeName(pasta.caminho()).constData(), kNinguem, kNinguem), 0);
    const QString caixa = CaixaDeSaida::PastaPadrao();
    {
        const SemPrivilegios ninguem;
        CaixaDeSaida().guarda(Relatorio(QStringLiteral("Próprio")));
        Planta(caixa + "/000000000000-antigo.json", RelatorioComDestinatarios("Antigo"), 0600);
        Planta(caixa + "/000000000000-aberto.json", RelatorioComDestinatarios("Aberto"), 0644);
    }
    const QByteArray plantado = RelatorioComDestinatarios("Plantado");
    Planta(caixa + "/000000000000-plantado.json", plantado, 0600, 0);
    Planta(caixa + "/000000000000-outro.json", plantado, 0600, 4242);
    {
        const SemPrivilegios ninguem;
        MostraErro(servidor.endereco(), QStringLiteral("novo"));
    }

    const auto recebidas = servidor.recebidas();
    EXPECT_EQ(Assuntos(recebidas), (QMap<QString, int>{{QStringLiteral("Post Error - novo"), 1},
                                                       {QStringLiteral("Próprio"), 1},
                                                       {QStringLiteral("Antigo"), 1}}));
    for (const MensagemRecebida &r : recebidas) {
        EXPECT_EQ(r.remetente, kUsuario);
        EXPECT_EQ(r.destinatarios,
                  QStringList({QString::fromLatin1(Suporte), QString::fromLatin1(Copia)}));
    }
    EXPECT_EQ(QDir(caixa).entryList({QStringLiteral("*.json*")}, QDir::Files),
              QStringList({QStringLiteral("000000000000-aberto.json"),
                           QStringLiteral("000000000000-outro.json"),
                           QStringLiteral("000000000000-plantado.json")}));
    EXPECT_EQ(pasta.le("estado/korva/caixa-de-saida/000000000000-plantado.json"), plantado);
    EXPECT_EQ(Modo(caixa + "/000000000000-aberto.json"), 0644u);
}

// An outbox that is a link, or a folder of another user: nothing is kept in it, read from it or
// changed in it (its mode stays), whether the report fails or goes out.
TEST_F(CaixaDeSaidaRelatorios, CaixaQueEhLinkOuDeOutroNaoEhUsada) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the folder to another user";
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Texto);
    ASSERT_EQ(::chown(QFile::encodeName(pasta.caminho()).constData(), kNinguem, kNinguem), 0);
    const QString caixa = CaixaDeSaida::PastaPadrao();
    const QString alvo = pasta.arquivo("alvo");
    const QString fechado = QStringLiteral("127.0.0.1:%1").arg(PortaFechada());
    for (bool link : {true, false}) {
        SCOPED_TRACE(link ? "link" : "pasta de outro usuário");
        QDir(caixa).removeRecursively();
        QFile::remove(caixa);
        QDir(alvo).removeRecursively();
        {
            const SemPrivilegios ninguem;
            ASSERT_TRUE(QDir().mkpath(QFileInfo(caixa).path()));
            ASSERT_TRUE(QDir().mkpath(alvo));
            ASSERT_EQ(::chmod(QFile::encodeName(alvo).constData(), 0755), 0);
            Planta(alvo + "/000000000000-alvo.json", RelatorioComDestinatarios("Do alvo"), 0600);
            if (link) {
                ASSERT_TRUE(QFile::link(alvo, caixa));
            }
        }
        if (!link) {
            ASSERT_TRUE(QFile::rename(alvo, caixa));
            ASSERT_EQ(::chown(QFile::encodeName(caixa).constData(), 0, 0), 0);
        }
        const QString vista = link ? alvo : caixa;
        const auto antes = servidor.recebidas().size();
        {
            const SemPrivilegios ninguem;
            MostraErro(fechado, QStringLiteral("falhou"));
            MostraErro(servidor.endereco(), QStringLiteral("enviado"));
        }
        EXPECT_EQ(QFileInfo(caixa).isSymLink(), link);
        EXPECT_EQ(Modo(vista), 0755u);
        EXPECT_EQ(QDir(vista).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("000000000000-alvo.json")});
        EXPECT_EQ(Assuntos(servidor.recebidas().mid(antes)),
                  (QMap<QString, int>{{QStringLiteral("Post Error - enviado"), 1}}));
    }
}

// A server that accepts the data and never answers its end: the report is back within the wait
// and a couple of seconds (not twice the wait), the message pump was passed all along, and the
// report waits in the outbox. Closing the progress window instead gives up at once.
TEST_F(CaixaDeSaidaRelatorios, ServidorParadoDevolveQuemChamaNoPrazo) {
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Trava, 3600);
    const struct {
        const char *nome;
        const char *espera;
        qint64 fechaJanelaMs; // -1: the window is left open
        qint64 limiteMs;
    } casos[] = {
        {"esgota a espera", "3", -1, 3000 + 2000},
        {"janela de envio fechada", "30", 500, 500 + 2000},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const AmbienteTemporario espera("KORVA_SMTP_ESPERA", c.espera);
        QElapsedTimer relogio;
        qint64 ultimaPassagem = 0, maiorIntervalo = 0;
        bool janelaVista = false;
        gravadora.setObservador([&](const AplicacaoGravadora::Chamada &chamada) {
            if (chamada.tipo != Tipo::ProcessaMensagens)
                return;
            maiorIntervalo = qMax(maiorIntervalo, relogio.elapsed() - ultimaPassagem);
            ultimaPassagem = relogio.elapsed();
            for (QWidget *janela : QApplication::topLevelWidgets())
                if (janela->objectName() == QStringLiteral("FrmEnvioRelatorio") &&
                    janela->isVisible()) {
                    janelaVista = true;
                    if (c.fechaJanelaMs >= 0 && relogio.hasExpired(c.fechaJanelaMs))
                        janela->findChild<QPushButton *>(QStringLiteral("BtnCancelar"))->click();
                }
        });
        const auto guardados = CaixaDeSaida().pendentes().size();
        relogio.start();
        MostraErro(servidor.endereco(), QString::fromLatin1(c.nome));
        const qint64 duracao = relogio.elapsed();
        gravadora.setObservador(nullptr);

        EXPECT_LT(duracao, c.limiteMs);
        EXPECT_GT(duracao, c.fechaJanelaMs);
        EXPECT_LT(maiorIntervalo, 500) << "the message pump waited too long";
        EXPECT_TRUE(janelaVista);
        EXPECT_EQ(CaixaDeSaida().pendentes().size(), guardados + 1);
    }
    EXPECT_TRUE(servidor.recebidas().isEmpty());
}
