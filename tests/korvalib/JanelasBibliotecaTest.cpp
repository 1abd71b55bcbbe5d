// The windows of KorvaLib as an application reaches them: the built library opened with dlopen,
// its exports found by name, its own application object showing real modal windows, which a
// timer answers as a person would.

#include "tests/korvalib/AmbienteTemporario.h"
#include "tests/korvalib/BibliotecaKorva.h"
#include "tests/korvalib/TextoMM.h"
#include "tests/support/LeitorMime.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/ServidorSMTPTeste.h"

#include "platform/Cp1252.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <dlfcn.h>

using namespace korva;
using namespace korva::teste;

namespace {

template <typename Funcao> Funcao Exportacao(const char *nome) {
    void *biblioteca = dlopen(CaminhoKorvaLib(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(biblioteca, nullptr) << dlerror();
    void *simbolo = biblioteca ? dlsym(biblioteca, nome) : nullptr;
    EXPECT_NE(simbolo, nullptr) << nome;
    return reinterpret_cast<Funcao>(simbolo);
}

// Answers the library's modal windows: message boxes with their first button, the error window
// and the reconcile dialog with "&Fechar", the composer with "Enviar E-mail" and, should it
// still be open after that, with "Cancelar".
class Pessoa {
public:
    Pessoa() {
        relogio.setInterval(10);
        QObject::connect(&relogio, &QTimer::timeout, [this] { atende(); });
        relogio.start();
    }
    QStringList caixas;  // texts of the message boxes
    QStringList janelas; // object names of the windows, with the notice they showed

private:
    void atende() {
        QWidget *janela = QApplication::activeModalWidget();
        if (!janela || !janela->isVisible())
            return;
        if (auto *caixa = qobject_cast<QMessageBox *>(janela)) {
            caixas << caixa->text();
            clica(caixa->buttons().constFirst());
            return;
        }
        const QString nome = janela->objectName();
        auto *aviso = janela->findChild<QLabel *>(QStringLiteral("Label2"));
        janelas << nome + (aviso ? ": " + aviso->text() : QString());
        const bool composer = nome == QStringLiteral("FrmMail");
        const char *botao = composer
                                ? (composerAtendido++ ? "FlatSpeedButton3" : "FlatSpBtEnviarEmail")
                            : nome == QStringLiteral("FrmMostrarErro") ? "BitBtn1"
                                                                       : "BitBtn3";
        if (auto *b = janela->findChild<QAbstractButton *>(QString::fromLatin1(botao)))
            clica(b);
    }
    // Clicked after the timer's slot returned: a timer does not fire again inside its own
    // slot, so a window that a click opens would never be answered.
    void clica(QAbstractButton *botao) {
        relogio.stop();
        QTimer::singleShot(0, botao, [this, botao] {
            relogio.start();
            botao->click();
        });
    }
    QTimer relogio;
    int composerAtendido = 0;
};

// Whether a window of that name is still among the application's top-level widgets.
bool JanelaExiste(const QString &nome) {
    const QWidgetList janelas = QApplication::topLevelWidgets();
    return std::any_of(janelas.cbegin(), janelas.cend(),
                       [&](const QWidget *janela) { return janela->objectName() == nome; });
}

// Counts the events of one type that reach the objects it filters.
class ContaEventos : public QObject {
public:
    ContaEventos(QEvent::Type tipo, int &contagem) : tipo(tipo), contagem(contagem) {}
    bool eventFilter(QObject *, QEvent *evento) override {
        if (evento->type() == tipo)
            ++contagem;
        return false;
    }

private:
    QEvent::Type tipo;
    int &contagem;
};

QByteArray Cp(const QString &texto) {
    return ParaCp1252(texto);
}

} // namespace

TEST(JanelasBiblioteca, MostrarErroEnviaOAvisoEMostraAJanela) {
    ServidorSMTPTeste servidor;
    Pessoa pessoa;
    const auto mostrarErro = Exportacao<decltype(&::MostrarErro)>("MostrarErro");
    ASSERT_NE(mostrarErro, nullptr);
    TextoMM erro(Cp(QStringLiteral("Violação de acesso"))), sistema("Falcira"), terminal("CX1"),
        usuario(Cp(QStringLiteral("João"))), formulario("FrmVendas"),
        remetente(ServidorSMTPTeste::Usuario), senha(ServidorSMTPTeste::Senha),
        smtp(servidor.endereco().toLatin1()), sufixo("Falcira 3.1");
    mostrarErro(erro.get(), sistema.get(), terminal.get(), usuario.get(), formulario.get(),
                remetente.get(), senha.get(), smtp.get(), sufixo.get());

    ASSERT_EQ(pessoa.caixas.size(), 1);
    EXPECT_TRUE(pessoa.caixas[0].contains(QStringLiteral("Relatório de Erros foi enviado")));
    ASSERT_EQ(pessoa.janelas.size(), 1);
    EXPECT_TRUE(pessoa.janelas[0].startsWith(QStringLiteral(
        "FrmMostrarErro: Ocorreu um erro inesperado na execução do sistema KORVA !")));
    const auto recebidas = servidor.recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    const MensagemMime m = LeMime(recebidas[0].dados);
    EXPECT_EQ(m.cabecalhos.value("subject"), "Post Error - Falcira 3.1");
    const QString corpo = QString::fromUtf8(m.partes.value(0).conteudo);
    EXPECT_TRUE(corpo.contains(QStringLiteral("Usuário: João\r\n")));
    EXPECT_TRUE(corpo.contains(QStringLiteral("Erro ocorrido: \r\nViolação de acesso\r\n")));
}

// A caller's handler schedules an object for deletion, then shows an error with its automatic
// report: the library's message pump during the send leaves the object alone; the caller's own
// loop deletes it afterwards.
TEST(JanelasBiblioteca, MostrarErroNaoExecutaAsExclusoesAgendadasPeloChamador) {
    ServidorSMTPTeste servidor;
    Pessoa pessoa;
    const auto mostrarErro = Exportacao<decltype(&::MostrarErro)>("MostrarErro");
    ASSERT_NE(mostrarErro, nullptr);
    TextoMM erro("Erro"), remetente(ServidorSMTPTeste::Usuario), senha(ServidorSMTPTeste::Senha),
        smtp(servidor.endereco().toLatin1());
    QPointer<QObject> agendado;
    bool vivoAoVoltar = false;
    QEventLoop laco;
    QTimer::singleShot(0, &laco, [&] {
        agendado = new QObject;
        agendado->deleteLater();
        mostrarErro(erro.get(), nullptr, nullptr, nullptr, nullptr, remetente.get(), senha.get(),
                    smtp.get(), nullptr);
        vivoAoVoltar = !agendado.isNull();
        laco.quit();
    });
    laco.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(servidor.recebidas().size(), 1);
    EXPECT_TRUE(vivoAoVoltar);
    EXPECT_TRUE(agendado.isNull());
}

TEST(JanelasBiblioteca, CriaEMailTravadoEnvia) {
    ServidorSMTPTeste servidor;
    Pessoa pessoa;
    const auto criaEMail = Exportacao<decltype(&::CriaEMail)>("CriaEMail");
    ASSERT_NE(criaEMail, nullptr);
    TextoMM destino("destino@korva.example"), assunto(Cp(QStringLiteral("Cotação"))),
        smtp(servidor.endereco().toLatin1()), remetente(ServidorSMTPTeste::Usuario),
        senha(ServidorSMTPTeste::Senha);
    criaEMail(0, destino.get(), assunto.get(), nullptr, smtp.get(), remetente.get(), senha.get());
    EXPECT_EQ(pessoa.caixas, QStringList{QStringLiteral("E-mail enviado com sucesso!")});
    const auto recebidas = servidor.recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    EXPECT_EQ(DecodificaCabecalho(LeMime(recebidas[0].dados).cabecalhos.value("subject")),
              QStringLiteral("Cotação"));
}

TEST(JanelasBiblioteca, HandleReconcileErrorFecharEhSkipSemDataSetEhAbort) {
    Pessoa pessoa;
    const auto trata = Exportacao<decltype(&::HandleReconcileError)>("HandleReconcileError");
    ASSERT_NE(trata, nullptr);
    QObject dados;
    dados.setObjectName(QStringLiteral("CDSPedidos"));
    TextoMM mensagem("violation of FOREIGN KEY"), contexto("PEDIDOS.CLIENTE");
    const KorvaErroReconciliacao erro{mensagem.get(), contexto.get()};
    EXPECT_EQ(trata(&dados, KORVA_EXCLUIDO, &erro, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr),
              KORVA_ACAO_SKIP);
    EXPECT_EQ(pessoa.janelas.size(), 1);
    EXPECT_TRUE(pessoa.caixas.isEmpty());
    EXPECT_EQ(trata(nullptr, KORVA_MODIFICADO, &erro, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr),
              KORVA_ACAO_ABORT);
    EXPECT_EQ(pessoa.janelas.size(), 1);
}

// The windows of an export are freed before it returns. A later export's message box, shown
// straight from the caller's code with no event loop running (the box's own loop is the first
// to run), is never deleted under it by a deletion the earlier export left pending.
TEST(JanelasBiblioteca, MostrarErroEDepoisGeraEADComMensagem) {
    Pessoa pessoa;
    const auto mostrarErro = Exportacao<decltype(&::MostrarErro)>("MostrarErro");
    const auto geraEAD = Exportacao<decltype(&::GeraEAD)>("GeraEAD");
    ASSERT_NE(mostrarErro, nullptr);
    ASSERT_NE(geraEAD, nullptr);
    const PastaTemporaria pasta;
    const QString destino = pasta.arquivo("assinado.txt");
    TextoMM erro("Erro"), origem(Cp(pasta.grava("origem.txt", "A\r\n"))), textoDestino(Cp(destino));

    mostrarErro(erro.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(JanelaExiste(QStringLiteral("FrmMostrarErro")));
    geraEAD(origem.get(), textoDestino.get(), 1);

    EXPECT_EQ(pessoa.janelas.size(), 1);
    EXPECT_EQ(pessoa.caixas,
              QStringList{QStringLiteral("Arquivo assinado com sucesso!\r") + destino});
    EXPECT_TRUE(pasta.le("assinado.txt").startsWith("A\r\nEAD"));
}

// The reconcile dialog, then the composer whose locked sender is invalid: the composer's box
// ("E-mail inválido!") comes up and is answered, and the composer is cancelled.
TEST(JanelasBiblioteca, ReconciliacaoEDepoisComposerComRemetenteInvalido) {
    Pessoa pessoa;
    const auto trata = Exportacao<decltype(&::HandleReconcileError)>("HandleReconcileError");
    const auto criaEMail = Exportacao<decltype(&::CriaEMail)>("CriaEMail");
    ASSERT_NE(trata, nullptr);
    ASSERT_NE(criaEMail, nullptr);
    QObject dados;
    dados.setObjectName(QStringLiteral("CDSPedidos"));
    TextoMM mensagem("violation of FOREIGN KEY"), contexto("PEDIDOS.CLIENTE"),
        destino("destino@korva.example"), assunto("Pedido"), smtp("localhost"),
        remetente("remetente-sem-arroba"), senha("senha");
    const KorvaErroReconciliacao erro{mensagem.get(), contexto.get()};

    EXPECT_EQ(trata(&dados, KORVA_EXCLUIDO, &erro, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr),
              KORVA_ACAO_SKIP);
    EXPECT_FALSE(JanelaExiste(QStringLiteral("ReconcileErrorForm")));
    criaEMail(0, destino.get(), assunto.get(), nullptr, smtp.get(), remetente.get(), senha.get());

    EXPECT_EQ(pessoa.caixas, QStringList{QStringLiteral("E-mail inválido!")});
    ASSERT_EQ(pessoa.janelas.size(), 3);
    EXPECT_TRUE(pessoa.janelas[0].startsWith(QStringLiteral("ReconcileErrorForm")));
    for (const QString &janela : pessoa.janelas.mid(1))
        EXPECT_TRUE(janela.startsWith(QStringLiteral("FrmMail"))) << janela.toStdString();
    EXPECT_FALSE(JanelaExiste(QStringLiteral("FrmMail")));
}

// A window of the caller, active, released with deleteLater just before the caller signs a file
// with its message: the deletion runs inside the message box's loop (the first loop to run),
// and the box, which belongs to no window, stays up until it is answered.
TEST(JanelasBiblioteca, JanelaDoChamadorLiberadaNaoLevaACaixaDeGeraEAD) {
    Pessoa pessoa;
    const auto geraEAD = Exportacao<decltype(&::GeraEAD)>("GeraEAD");
    ASSERT_NE(geraEAD, nullptr);
    const PastaTemporaria pasta;
    const QString destino = pasta.arquivo("assinado.txt");
    TextoMM origem(Cp(pasta.grava("origem.txt", "A\r\n"))), textoDestino(Cp(destino));
    QPointer<QWidget> janela = new QWidget;
    janela->show();
    QApplication::setActiveWindow(janela);
    ASSERT_EQ(QApplication::activeWindow(), janela.data());

    janela->deleteLater();
    geraEAD(origem.get(), textoDestino.get(), 1);

    EXPECT_TRUE(janela.isNull());
    EXPECT_EQ(pessoa.caixas,
              QStringList{QStringLiteral("Arquivo assinado com sucesso!\r") + destino});
}

// A report whose server accepts the data and never answers its end: the call is back within
// the wait and a couple of seconds, the caller's own timer ticked all along and the progress
// window painted meanwhile. Closing that window gives the send up at once.
TEST(JanelasBiblioteca, MostrarErroComServidorParadoMantemOLacoDoChamador) {
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Trava, 3600);
    PastaTemporaria pasta;
    const AmbienteTemporario estado("XDG_STATE_HOME", QFile::encodeName(pasta.caminho()));
    Pessoa pessoa;
    const auto mostrarErro = Exportacao<decltype(&::MostrarErro)>("MostrarErro");
    ASSERT_NE(mostrarErro, nullptr);
    TextoMM erro("Erro"), remetente(ServidorSMTPTeste::Usuario), senha(ServidorSMTPTeste::Senha),
        smtp(servidor.endereco().toLatin1());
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
        qint64 ultimoTique = 0, maiorIntervalo = 0;
        int pinturas = 0;
        QPointer<QWidget> janela;
        ContaEventos contador(QEvent::Paint, pinturas);
        QTimer tique;
        tique.setInterval(20);
        QObject::connect(&tique, &QTimer::timeout, [&] {
            maiorIntervalo = qMax(maiorIntervalo, relogio.elapsed() - ultimoTique);
            ultimoTique = relogio.elapsed();
            for (QWidget *w : QApplication::topLevelWidgets())
                if (!janela && w->objectName() == QStringLiteral("FrmEnvioRelatorio") &&
                    w->isVisible()) {
                    janela = w;
                    w->installEventFilter(&contador);
                }
            if (janela && janela->isVisible() && c.fechaJanelaMs >= 0 &&
                relogio.hasExpired(c.fechaJanelaMs))
                janela->close();
        });
        tique.start();
        relogio.start();
        mostrarErro(erro.get(), nullptr, nullptr, nullptr, nullptr, remetente.get(), senha.get(),
                    smtp.get(), nullptr);
        const qint64 duracao = relogio.elapsed();
        tique.stop();

        EXPECT_LT(duracao, c.limiteMs);
        EXPECT_GT(duracao, c.fechaJanelaMs);
        EXPECT_LT(maiorIntervalo, 500) << "the caller's loop was not served";
        EXPECT_GT(pinturas, 0) << "the progress window never painted";
    }
    EXPECT_TRUE(servidor.recebidas().isEmpty());
}
