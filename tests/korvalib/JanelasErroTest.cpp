#include "tests/korvalib/AmbienteTemporario.h"
#include "tests/korvalib/JanelasKorva.h"
#include "tests/support/FilhoNomeado.h"
#include "tests/support/LeitorMime.h"
#include "tests/support/ServidorSMTPTeste.h"

#include "korvalib/janelas/CaixaDeSaida.h"
#include "korvalib/janelas/Mail.h"
#include "korvalib/janelas/MostrarError.h"
#include "korvalib/janelas/RelatorioAutomatico.h"
#include "korvalib/janelas/TFlatButton.h"
#include "korvalib/janelas/TrataErros.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <sys/stat.h>

using namespace korva;
using namespace korva::teste;
using namespace korvalib;

namespace {

using Tipo = AplicacaoGravadora::Tipo;

const QString kUsuario = QString::fromLatin1(ServidorSMTPTeste::Usuario);
const QString kSenha = QString::fromLatin1(ServidorSMTPTeste::Senha);

QString AvisoPadraoExibido() {
    return TextoExibido(QStringLiteral("Ocorreu um erro inesperado na execução do sistema.\r\n"
                                       "Entre em contato com o serviço de suporte e informe\r\n"
                                       "a mensagem de erro abaixo."));
}

QStringList LinhasCorpo(const MensagemRecebida &recebida) {
    return QString::fromUtf8(LeMime(recebida.dados).partes.value(0).conteudo)
        .split(QStringLiteral("\r\n"));
}

// Position of the first recorded call of a kind.
qsizetype Primeira(const QList<AplicacaoGravadora::Chamada> &chamadas, Tipo tipo) {
    for (qsizetype i = 0; i < chamadas.size(); ++i)
        if (chamadas[i].tipo == tipo)
            return i;
    return -1;
}

// Whether a label shows the whole of its text: laid out in its own font and wrapping, the text
// fits its area.
bool MostraInteiro(const QLabel &rotulo) {
    const QRect area = rotulo.contentsRect();
    const int modo = int(rotulo.alignment()) | (rotulo.wordWrap() ? int(Qt::TextWordWrap) : 0);
    return area.contains(rotulo.fontMetrics().boundingRect(area, modo, rotulo.text()));
}

// The permission bits of a file or folder.
unsigned Modo(const QString &caminho) {
    struct stat dados {};
    return ::stat(QFile::encodeName(caminho).constData(), &dados) == 0 ? dados.st_mode & 07777 : 0;
}

// The top-level window of that name, if one exists.
QWidget *JanelaDeTopo(const QString &nome) {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == nome)
            return w;
    return nullptr;
}

// A dataset of the caller: any QObject with a name.
struct DataSet : QObject {
    DataSet() { setObjectName(QStringLiteral("CDSClientes")); }
};

} // namespace

using JanelaMostrarErro = TesteJanelas;
using DialogoReconciliacao = TesteJanelas;

TEST_F(JanelaMostrarErro, RelatorioAutomaticoAntesDeMostrarEAvisoTrocado) {
    ServidorSMTPTeste servidor;
    QString aviso, memo;
    gravadora.aoMostrarModal([&](QWidget &janela) {
        auto &f = dynamic_cast<TFrmMostrarErro &>(janela);
        aviso = f.Label2->text();
        EXPECT_TRUE(MostraInteiro(*f.Label2));
        memo = f.MemoErro->toPlainText();
        f.BitBtn1->click();
    });
    MostrarErro(QStringLiteral("Divisão por zero\r\nem TotalVenda"), QStringLiteral("Falcira"),
                QStringLiteral("CAIXA-01"), QStringLiteral("Maria"), QStringLiteral("FrmVendas"),
                kUsuario, kSenha, servidor.endereco(), QStringLiteral("Falcira 3.1"));

    const auto chamadas = gravadora.chamadas();
    ASSERT_GE(chamadas.size(), 2);
    const auto mensagens = this->mensagens();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].titulo, QStringLiteral("KORVA"));
    EXPECT_EQ(mensagens[0].estilo, MB_OK | MB_ICONWARNING);
    EXPECT_TRUE(mensagens[0].texto.startsWith(
        QStringLiteral("Ocorreu um erro inesperado na execução do sistema KORVA.\rUm E-mail "
                       "contendo o Relatório de Erros foi enviado ao Suporte da MONTREL.\r"
                       "Maiores informações: ")));
    const auto modais = gravadora.chamadas(Tipo::Modal);
    ASSERT_EQ(modais.size(), 1);
    EXPECT_EQ(modais[0].texto, QStringLiteral("KORVA"));
    // The e-mail's box comes before the window shows.
    EXPECT_LT(Primeira(chamadas, Tipo::Mensagem), Primeira(chamadas, Tipo::Modal));
    EXPECT_EQ(aviso, TextoExibido(AvisoRelatorioEnviado()));
    EXPECT_TRUE(memo.contains(QStringLiteral("Erro ocorrido: \nDivisão por zero\nem TotalVenda")));
    EXPECT_EQ(MostrarError::FrmMostrarErro, nullptr);
    EXPECT_EQ(Mail::FrmMail, nullptr);

    const auto recebidas = servidor.recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    EXPECT_EQ(recebidas[0].destinatarios,
              QStringList({QString::fromLatin1(Suporte), QString::fromLatin1(Copia)}));
    EXPECT_FALSE(recebidas[0].dados.contains(Copia));
    const MensagemMime m = LeMime(recebidas[0].dados);
    EXPECT_EQ(m.cabecalhos.value("subject"), "Post Error - Falcira 3.1");
    EXPECT_EQ(m.cabecalhos.value("to"), Suporte);
    const QStringList corpo = LinhasCorpo(recebidas[0]);
    ASSERT_EQ(corpo.size(), 13);
    EXPECT_EQ(corpo[0], QStringLiteral("Sistema: Falcira") + QString(53, ' '));
    EXPECT_EQ(corpo[5], QStringLiteral("Erro ocorrido: "));
    EXPECT_EQ(corpo[6], QStringLiteral("Divisão por zero"));
    EXPECT_EQ(corpo[7], QStringLiteral("em TotalVenda"));
    EXPECT_EQ(corpo.mid(8),
              QStringList({QString(), QString(), QString(),
                           QStringLiteral("Korva Send Mail - envio de correio eletrônico"),
                           QString::fromUtf8(Copyright)}));
}

// No credentials, a refused connection, a sender that fails the check: the window opens with
// its default notice; only the check's message is shown.
TEST_F(JanelaMostrarErro, SemEnvioOAvisoFicaOPadrao) {
    const struct {
        const char *nome;
        QString servidor, remetente, senha;
        QStringList mensagens;
    } casos[] = {
        {"sem servidor", QString(), kUsuario, kSenha, {}},
        {"sem senha", QStringLiteral("127.0.0.1:25"), kUsuario, QString(), {}},
        {"conexão recusada",
         QStringLiteral("127.0.0.1:%1").arg(PortaFechada()),
         kUsuario,
         kSenha,
         {}},
        {"remetente inválido",
         QStringLiteral("127.0.0.1:%1").arg(PortaFechada()),
         QStringLiteral("sem-arroba"),
         kSenha,
         {QStringLiteral("E-mail inválido!")}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        gravadora.limpa();
        Mail::EmailEnviado = true; // left by an earlier report
        QString aviso;
        gravadora.aoMostrarModal([&](QWidget &janela) {
            aviso = dynamic_cast<TFrmMostrarErro &>(janela).Label2->text();
        });
        EXPECT_NO_THROW(MostrarErro(QStringLiteral("Erro"), QString(), QString(), QString(),
                                    QString(), c.remetente, c.senha, c.servidor, QString()));
        EXPECT_EQ(aviso, AvisoPadraoExibido());
        QStringList textos;
        for (const auto &m : mensagens())
            textos << m.texto;
        EXPECT_EQ(textos, c.mensagens);
    }
    // Only the report that reached for a server is kept; a sender the check refused is not.
    EXPECT_EQ(CaixaDeSaida().pendentes().size(), 1);
}

// A server that does not confirm the message: with a wait of one second the window still opens,
// with the default notice and no box; meanwhile a small window told the user what was going on.
TEST_F(JanelaMostrarErro, ServidorTravadoMostraAJanelaDeEnvioEAbreAJanela) {
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Trava);
    const AmbienteTemporario espera("KORVA_SMTP_ESPERA", "1");
    QStringList etapas;
    gravadora.setObservador([&](const AplicacaoGravadora::Chamada &chamada) {
        QWidget *janela = JanelaDeTopo(QStringLiteral("FrmEnvioRelatorio"));
        if (chamada.tipo == Tipo::ProcessaMensagens && janela && janela->isVisible()) {
            const QString etapa = janela->findChild<QLabel *>(QStringLiteral("LblEtapa"))->text();
            if (etapas.isEmpty() || etapas.last() != etapa)
                etapas << etapa;
        }
    });
    QString aviso;
    gravadora.aoMostrarModal([&](QWidget &janela) {
        aviso = dynamic_cast<TFrmMostrarErro &>(janela).Label2->text();
        EXPECT_EQ(JanelaDeTopo(QStringLiteral("FrmEnvioRelatorio")), nullptr);
    });
    MostrarErro(QStringLiteral("Erro"), QString(), QString(), QString(), QString(), kUsuario,
                kSenha, servidor.endereco(), QString());
    gravadora.setObservador(nullptr);

    EXPECT_EQ(aviso, AvisoPadraoExibido());
    EXPECT_TRUE(mensagens().isEmpty());
    ASSERT_FALSE(etapas.isEmpty());
    EXPECT_TRUE(etapas.contains(QStringLiteral("Enviando a mensagem...")) ||
                etapas.contains(QStringLiteral("Aguardando a resposta do servidor...")))
        << etapas.join(" | ").toStdString();
}

// The automatic subject is never cut to the length the user may type.
TEST_F(JanelaMostrarErro, AssuntoAutomaticoLongoVaiInteiro) {
    ServidorSMTPTeste servidor;
    const QString sufixo = QStringLiteral("Falcira 3.1 – módulo de vendas ").repeated(7);
    ASSERT_GT(sufixo.size(), TFrmMail::kLimiteAssunto);
    DataSet dados;
    MostrarErro(QStringLiteral("Erro"), QString(), QString(), QString(), QString(), kUsuario,
                kSenha, servidor.endereco(), sufixo);
    HandleReconcileError(&dados, 0, {QStringLiteral("Erro"), QString()}, servidor.endereco(),
                         kUsuario, kSenha, sufixo, QString(), QString(), QString(), QString());
    const auto recebidas = servidor.recebidas();
    ASSERT_EQ(recebidas.size(), 2);
    EXPECT_EQ(DecodificaCabecalho(LeMime(recebidas[0].dados).cabecalhos.value("subject")),
              QStringLiteral("Post Error - ") + sufixo);
    EXPECT_EQ(DecodificaCabecalho(LeMime(recebidas[1].dados).cabecalhos.value("subject")),
              QStringLiteral("Reconcile Error - ") + sufixo);
    // Each window keeps its account until the next call, but not the password past its own.
    for (const korva::ContaSMTP *conta : {&MostrarError::Conta, &TrataErros::Conta}) {
        EXPECT_EQ(conta->servidor, servidor.endereco());
        EXPECT_EQ(conta->usuario, kUsuario);
        EXPECT_TRUE(conta->senha.isEmpty());
    }
}

// Reports that cannot go out (server stopped, login refused, no confirmation in time) wait in
// the outbox, each in a file of its own that no one else may read and that holds no password;
// the next report that goes out takes them along, oldest first, with its own account.
TEST_F(JanelaMostrarErro, RelatoriosNaoEnviadosEsperamNaCaixaDeSaida) {
    const AmbienteTemporario espera("KORVA_SMTP_ESPERA", "1");
    const QString caixa = CaixaDeSaida::PastaPadrao();
    ASSERT_EQ(caixa, pasta.arquivo("estado") + QStringLiteral("/korva/caixa-de-saida"));
    ServidorSMTPTeste servidor;
    ServidorSMTPTeste trava(ServidorSMTPTeste::Modo::Trava);
    const QString senhaErrada = QStringLiteral("senha-recusada-9");
    DataSet dados;
    MostrarErro(QStringLiteral("Erro 1"), QString(), QString(), QString(), QString(), kUsuario,
                kSenha, QStringLiteral("127.0.0.1:%1").arg(PortaFechada()),
                QStringLiteral("parado"));
    HandleReconcileError(&dados, 0, {QStringLiteral("Erro 2"), QString()}, servidor.endereco(),
                         kUsuario, senhaErrada, QStringLiteral("login recusado"), QString(),
                         QString(), QString(), QString());
    MostrarErro(QStringLiteral("Erro 3"), QString(), QString(), QString(), QString(), kUsuario,
                kSenha, trava.endereco(), QStringLiteral("sem resposta"));
    EXPECT_TRUE(mensagens().isEmpty());

    const QFileInfoList guardados =
        QDir(caixa).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    ASSERT_EQ(guardados.size(), 3);
    EXPECT_EQ(Modo(caixa), 0700u);
    for (const QFileInfo &guardado : guardados) {
        SCOPED_TRACE(guardado.fileName().toStdString());
        EXPECT_EQ(Modo(guardado.filePath()), 0600u);
        QFile arquivo(guardado.filePath());
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
        const QByteArray conteudo = arquivo.readAll();
        EXPECT_FALSE(conteudo.contains(ServidorSMTPTeste::Senha));
        EXPECT_FALSE(conteudo.contains(senhaErrada.toUtf8()));
    }
    const auto antes = servidor.recebidas().size();

    MostrarErro(QStringLiteral("Erro 4"), QString(), QString(), QString(), QString(), kUsuario,
                kSenha, servidor.endereco(), QStringLiteral("de volta"));

    EXPECT_EQ(QDir(caixa).entryList(QDir::Files | QDir::Hidden),
              QStringList{CaixaDeSaida::ArquivoTrava()});
    const auto recebidas = servidor.recebidas().mid(antes);
    QStringList assuntos;
    for (const MensagemRecebida &r : recebidas) {
        assuntos << DecodificaCabecalho(LeMime(r.dados).cabecalhos.value("subject"));
        EXPECT_EQ(r.remetente, kUsuario);
        EXPECT_EQ(r.destinatarios,
                  QStringList({QString::fromLatin1(Suporte), QString::fromLatin1(Copia)}));
    }
    EXPECT_EQ(assuntos, QStringList({QStringLiteral("Post Error - de volta"),
                                     QStringLiteral("Post Error - parado"),
                                     QStringLiteral("Reconcile Error - login recusado"),
                                     QStringLiteral("Post Error - sem resposta")}));
    ASSERT_EQ(recebidas.size(), 4);
    EXPECT_TRUE(LinhasCorpo(recebidas[1]).contains(QStringLiteral("Erro 1")));
}

// Keeping a report beyond the bounds drops the oldest ones first, never the one just kept.
TEST_F(JanelaMostrarErro, CaixaDeSaidaLimitadaDescartaOsMaisAntigos) {
    const auto mensagem = [](int numero, qsizetype tamanho = 10) {
        MensagemEmail m;
        m.remetente = QStringLiteral("nao-guardado@korva.example");
        m.destinatarios = {QString::fromLatin1(Suporte)};
        m.assunto = QStringLiteral("Relatório %1").arg(numero);
        m.corpo = {QString(tamanho, 'x')};
        return m;
    };
    const auto assuntos = [](const CaixaDeSaida &caixa) {
        QStringList lista;
        for (const RelatorioPendente &r : caixa.pendentes())
            lista << r.mensagem.assunto;
        return lista;
    };
    CaixaDeSaida porNumero(pasta.arquivo("numero"), {3, 1 << 20});
    for (int i = 1; i <= 5; ++i)
        porNumero.guarda(mensagem(i));
    EXPECT_EQ(assuntos(porNumero),
              QStringList({QStringLiteral("Relatório 3"), QStringLiteral("Relatório 4"),
                           QStringLiteral("Relatório 5")}));
    EXPECT_TRUE(porNumero.pendentes().constFirst().mensagem.remetente.isEmpty());

    CaixaDeSaida porTamanho(pasta.arquivo("tamanho"), {50, 2500});
    for (int i = 1; i <= 3; ++i)
        porTamanho.guarda(mensagem(i, 1000));
    EXPECT_EQ(assuntos(porTamanho),
              QStringList({QStringLiteral("Relatório 2"), QStringLiteral("Relatório 3")}));
    porTamanho.guarda(mensagem(4, 5000));
    EXPECT_EQ(assuntos(porTamanho), QStringList{QStringLiteral("Relatório 4")});
}

// A link planted in the outbox is never read (and so never sent) nor followed when the box
// drops its oldest reports; the file it names stays as it was.
TEST_F(JanelaMostrarErro, CaixaDeSaidaNaoSegueLinks) {
    const QString segredo = pasta.grava("segredo.json", "{\"assunto\":\"segredo\"}");
    const QString caixaPasta = pasta.arquivo("caixa");
    CaixaDeSaida caixa(caixaPasta, {1, 1 << 20});
    MensagemEmail m;
    m.destinatarios = {QString::fromLatin1(Suporte)};
    m.assunto = QStringLiteral("Relatório");
    caixa.guarda(m);
    ASSERT_TRUE(QFile::link(segredo, QDir(caixaPasta).filePath("000000000000-plantado.json")));

    ASSERT_EQ(caixa.pendentes().size(), 1);
    EXPECT_EQ(caixa.pendentes().constFirst().mensagem.assunto, QStringLiteral("Relatório"));
    caixa.guarda(m);
    EXPECT_TRUE(QFileInfo::exists(segredo));
}

// "&Imprimir" opens the preview; its export menu writes a PDF that reads back, and opens it.
TEST_F(JanelaMostrarErro, ImprimirEExportarPdf) {
    const QString pdf = pasta.arquivo(QStringLiteral("erro.pdf"));
    gravadora.aoMostrarModal(
        [](QWidget &janela) { dynamic_cast<TFrmMostrarErro &>(janela).BtBtnImprimir->click(); });
    gravadora.aoMostrarModal([](QWidget &janela) {
        auto &previa = dynamic_cast<QPrintPreviewDialog &>(janela);
        auto *exportar = previa.findChild<QToolButton *>(QStringLiteral("BotaoExportar"));
        ASSERT_NE(exportar, nullptr);
        QStringList formatos;
        for (QAction *a : exportar->menu()->actions())
            formatos << a->text();
        EXPECT_EQ(formatos, QStringList({"PDF", "HTML", "RTF", "Planilha (CSV)", "JPEG", "BMP",
                                         "PNG", "SVG"}));
        exportar->menu()->actions().first()->trigger();
    });
    gravadora.aoMostrarModal([&](QWidget &janela) {
        auto &dialogo = dynamic_cast<QFileDialog &>(janela);
        dialogo.selectFile(pdf);
        static_cast<QDialog &>(dialogo).accept();
    });
    MostrarErro(QStringLiteral("Tabela bloqueada"), QStringLiteral("Falcira"), QString(),
                QStringLiteral("Maria"), QString(), QString(), QString(), QString(), QString());

    const auto shell = gravadora.chamadas(Tipo::Shell);
    ASSERT_EQ(shell.size(), 1);
    EXPECT_EQ(shell[0].texto, pdf);
    EXPECT_TRUE(mensagens().isEmpty()) << "a PDF is not offered for e-mail";
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString texto =
        QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(texto.contains(QStringLiteral("RELATÓRIO DE ERRO DO SISTEMA")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Tabela bloqueada")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Usuário: Maria")));
}

// The preview's export of the report in a format; the file dialog answers `arquivo`.
void ExportaNaPrevia(AplicacaoGravadora &gravadora, const QString &formato,
                     const QString &arquivo) {
    gravadora.aoMostrarModal([formato](QWidget &janela) {
        auto *exportar = janela.findChild<QToolButton *>(QStringLiteral("BotaoExportar"));
        ASSERT_NE(exportar, nullptr);
        for (QAction *a : exportar->menu()->actions())
            if (a->text() == formato)
                a->trigger();
    });
    gravadora.aoMostrarModal([arquivo](QWidget &janela) {
        auto &dialogo = dynamic_cast<QFileDialog &>(janela);
        dialogo.selectFile(arquivo);
        static_cast<QDialog &>(dialogo).accept();
    });
}

// A JPEG of the report may go to support by e-mail: on "Sim" the composer opens addressed to
// support with the window's subject and server, the picture attached, and sends it.
TEST_F(JanelaMostrarErro, JpegExportadoPodeSeguirPorEmail) {
    ServidorSMTPTeste servidor;
    const QString jpeg = pasta.arquivo(QStringLiteral("relatório.jpg"));
    gravadora.respondeMensagens({IDYES});
    gravadora.aoMostrarModal(
        [](QWidget &janela) { dynamic_cast<TFrmMostrarErro &>(janela).BtBtnImprimir->click(); });
    ExportaNaPrevia(gravadora, QStringLiteral("JPEG"), jpeg);
    QString destino, assunto;
    QStringList anexos;
    gravadora.aoMostrarModal([&](QWidget &janela) {
        auto &f = dynamic_cast<TFrmMail &>(janela);
        destino = Filho<QLineEdit>(f, "FlatEdtDestinatario")->text();
        assunto = Filho<QLineEdit>(f, "FlatEdtAssunto")->text();
        for (int i = 0; i < Filho<QListWidget>(f, "FlatListBxAnexo")->count(); ++i)
            anexos << Filho<QListWidget>(f, "FlatListBxAnexo")->item(i)->text();
        Filho<QLineEdit>(f, "FlatEdtRemetente")->setText(kUsuario);
        Filho<QLineEdit>(f, "FlatEdtSenha")->setText(kSenha);
        Filho<TFlatButton>(f, "FlatSpBtEnviarEmail")->click();
    });
    // Server given, no account: no automatic report.
    MostrarErro(QStringLiteral("Tabela bloqueada"), QStringLiteral("Falcira"), QString(),
                QStringLiteral("Maria"), QString(), QString(), QString(), servidor.endereco(),
                QStringLiteral("Falcira 3.1"));

    const auto caixas = mensagens();
    ASSERT_EQ(caixas.size(), 2);
    EXPECT_EQ(caixas[0].texto,
              QStringLiteral("Deseja enviar o arquivo exportado por e-mail?\rrelatório.jpg"));
    EXPECT_EQ(caixas[0].titulo, QStringLiteral("KORVA"));
    EXPECT_EQ(caixas[0].estilo, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(caixas[1].texto, QStringLiteral("E-mail enviado com sucesso!"));
    EXPECT_EQ(destino, QString::fromLatin1(Suporte));
    EXPECT_EQ(assunto, QStringLiteral("Post Error - Falcira 3.1"));
    EXPECT_EQ(anexos, QStringList{jpeg});
    const auto recebidas = servidor.recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    const MensagemMime m = LeMime(recebidas[0].dados);
    ASSERT_EQ(m.partes.size(), 2);
    QFile arquivo(jpeg);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(m.partes[1].conteudo, arquivo.readAll());
}

TEST_F(DialogoReconciliacao, FecharEhSkipOutroFechamentoEhAbort) {
    DataSet dados;
    for (bool fechar : {true, false}) {
        SCOPED_TRACE(fechar ? "Fechar" : "caixa de fechar");
        gravadora.limpa();
        QString legenda, tipo, memo;
        gravadora.aoMostrarModal([&](QWidget &janela) {
            auto &f = dynamic_cast<TReconcileErrorForm &>(janela);
            legenda = f.windowTitle();
            tipo = f.UpdateType->text();
            memo = f.ErrorMsg->toPlainText();
            EXPECT_EQ(f.UpdateData->item(0, 0)->text(), QStringLiteral("<No Records>"));
            EXPECT_EQ(f.Label2->text(), AvisoPadraoExibido());
            if (fechar)
                f.BitBtn3->click();
            else
                f.close();
        });
        const AcaoReconciliacao acao = HandleReconcileError(
            &dados, 1, {QStringLiteral("violation of PRIMARY KEY"), QString()}, QString(), kUsuario,
            kSenha, QString(), QStringLiteral("Falcira"), QStringLiteral("CAIXA-01"),
            QStringLiteral("Maria"), QStringLiteral("FrmClientes"));
        EXPECT_EQ(acao, fechar ? AcaoReconciliacao::Skip : AcaoReconciliacao::Abort);
        EXPECT_EQ(legenda, QStringLiteral("Update Error - CDSClientes"));
        EXPECT_EQ(tipo, QStringLiteral("Inserted"));
        EXPECT_EQ(memo.split('\n').size(), 7);
        EXPECT_TRUE(mensagens().isEmpty());
    }
}

TEST_F(DialogoReconciliacao, SemDataSetAbortaSemMostrarNada) {
    EXPECT_EQ(HandleReconcileError(nullptr, 0, {}, QString(), QString(), QString(), QString(),
                                   QString(), QString(), QString(), QString()),
              AcaoReconciliacao::Abort);
    EXPECT_TRUE(gravadora.chamadas().isEmpty());
}

TEST_F(DialogoReconciliacao, RelatorioAutomaticoAntesDeMostrar) {
    ServidorSMTPTeste servidor;
    DataSet dados;
    QString aviso;
    gravadora.aoMostrarModal([&](QWidget &janela) {
        auto &f = dynamic_cast<TReconcileErrorForm &>(janela);
        aviso = f.Label2->text();
        EXPECT_TRUE(MostraInteiro(*f.Label2));
        f.BitBtn3->click();
    });
    const AcaoReconciliacao acao = HandleReconcileError(
        &dados, 0, {QStringLiteral("Registro alterado por outro usuário"), QStringLiteral("ID=7")},
        servidor.endereco(), kUsuario, kSenha, QStringLiteral("Falcira 3.1"),
        QStringLiteral("Falcira"), QStringLiteral("CAIXA-01"), QStringLiteral("Maria"),
        QStringLiteral("FrmClientes"));
    EXPECT_EQ(acao, AcaoReconciliacao::Skip);
    EXPECT_EQ(aviso, TextoExibido(AvisoRelatorioEnviado()));
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_LT(Primeira(gravadora.chamadas(), Tipo::Mensagem),
              Primeira(gravadora.chamadas(), Tipo::Modal));

    const auto recebidas = servidor.recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    EXPECT_EQ(recebidas[0].destinatarios,
              QStringList({QString::fromLatin1(Suporte), QString::fromLatin1(Copia)}));
    EXPECT_EQ(LeMime(recebidas[0].dados).cabecalhos.value("subject"),
              "Reconcile Error - Falcira 3.1");
    const QStringList corpo = LinhasCorpo(recebidas[0]);
    ASSERT_EQ(corpo.size(), 12);
    EXPECT_EQ(corpo[5], QString());
    EXPECT_EQ(corpo[6], QStringLiteral("Erro ocorrido: Registro alterado por outro usuário"));
    EXPECT_EQ(corpo[7], QStringLiteral("ID=7"));
    EXPECT_EQ(corpo.mid(8),
              QStringList({QStringLiteral(" "), QStringLiteral(" "),
                           QStringLiteral("Korva Send Mail - envio de correio eletrônico"),
                           QString::fromUtf8(Copyright)}));
}

// The reconcile dialog offers its HTML export too; "Não" leaves it there.
TEST_F(DialogoReconciliacao, HtmlExportadoOfereceEnvioPorEmail) {
    DataSet dados;
    gravadora.respondeMensagens({IDNO});
    gravadora.aoMostrarModal([](QWidget &janela) {
        auto &f = dynamic_cast<TReconcileErrorForm &>(janela);
        f.BitBtn2->click();
        f.BitBtn3->click();
    });
    ExportaNaPrevia(gravadora, QStringLiteral("HTML"), pasta.arquivo(QStringLiteral("erro.html")));
    HandleReconcileError(&dados, 2, {QStringLiteral("Erro"), QString()}, QString(), QString(),
                         QString(), QString(), QString(), QString(), QString(), QString());
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_EQ(mensagens()[0].texto,
              QStringLiteral("Deseja enviar o arquivo exportado por e-mail?\rerro.html"));
    EXPECT_EQ(gravadora.chamadas(Tipo::Modal).size(), 3); // dialog, preview, file dialog
}

TEST_F(DialogoReconciliacao, ImprimirAbreAVisualizacao) {
    DataSet dados;
    gravadora.aoMostrarModal([](QWidget &janela) {
        auto &f = dynamic_cast<TReconcileErrorForm &>(janela);
        f.BitBtn2->click();
        f.BitBtn3->click();
    });
    QString titulo;
    gravadora.aoMostrarModal([&](QWidget &janela) {
        titulo = dynamic_cast<QPrintPreviewDialog &>(janela).windowTitle();
    });
    EXPECT_EQ(HandleReconcileError(&dados, 2, {QStringLiteral("Erro"), QString()}, QString(),
                                   QString(), QString(), QString(), QString(), QString(), QString(),
                                   QString()),
              AcaoReconciliacao::Skip);
    const auto modais = gravadora.chamadas(Tipo::Modal);
    ASSERT_EQ(modais.size(), 2);
    EXPECT_EQ(modais[1].titulo, QStringLiteral("QPrintPreviewDialog"));
    EXPECT_EQ(titulo, QStringLiteral("RELATÓRIO DE ERRO DO SISTEMA"));
}
