/*
 * Exercises the mail composer TFrmMail and the CriaEMail entry point against a local test SMTP
 * server, with the recorder capturing message boxes and modal dialogs. Tests reach the form's
 * controls by object name through Filho. They script a modal ahead of time through aoMostrarModal,
 * so file choices and sends happen inside the modal call. Mail's statics (ServidorSMTP,
 * CopiaOculta, EmailEnviado, ModoRelatorioErro, FrmMail) are shared by the form and the tests: the
 * fixture resets three of them, and each sending test sets the server address first. Delivered
 * messages are parsed with LeMime to check headers and MIME parts.
 */
#include "korvalib/janelas/Mail.h"

#include "tests/korvalib/JanelasKorva.h"
#include "tests/support/FilhoNomeado.h"
#include "tests/support/LeitorMime.h"
#include "tests/support/ServidorSMTPTeste.h"

#include "korvalib/janelas/TFlatButton.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

using namespace korva;
using namespace korva::teste;
using namespace korvalib;

namespace {

using Tipo = AplicacaoGravadora::Tipo;

// The style expected on every field-check and send-failure box: an OK button with the error icon,
// combined as bit flags.
constexpr unsigned kErro = MB_OK | MB_ICONERROR;
const QString kFalha =
    QStringLiteral("Falha na conexão com o servidor SMTP, por favor tente novamente!");

// Composer fixture: helpers that script the file dialog, read the attachment list and fill the
// four fields a send checks.
class Composer : public TesteJanelas {
protected:
    // Answers the next file dialog with a file.
    void escolhe(const QString &caminho) {
        // The handler must be installed before the click that opens the dialog; dynamic_cast
        // throws std::bad_cast if some other window is shown instead.
        gravadora.aoMostrarModal([caminho](QWidget &janela) {
            auto &dialogo = dynamic_cast<QFileDialog &>(janela);
            EXPECT_EQ(dialogo.objectName(), QStringLiteral("OpenDlgKorva"));
            dialogo.selectFile(caminho);
            static_cast<QDialog &>(dialogo).accept();
        });
    }
    // Returns the rows' texts in display order, empty rows included, so tests can compare the
    // whole list at once.
    static QStringList lista(const TFrmMail &f) {
        QStringList itens;
        for (int i = 0; i < Filho<QListWidget>(f, "FlatListBxAnexo")->count(); ++i)
            itens << Filho<QListWidget>(f, "FlatListBxAnexo")->item(i)->text();
        return itens;
    }
    // Fills every checked field with a valid value (the test server's user as sender), so a test
    // can spoil just one field. A different senha makes the server refuse the login.
    static void preenche(TFrmMail &f, const QString &senha = ServidorSMTPTeste::Senha) {
        Filho<QLineEdit>(f, "FlatEdtRemetente")
            ->setText(QString::fromLatin1(ServidorSMTPTeste::Usuario));
        Filho<QLineEdit>(f, "FlatEdtSenha")->setText(senha);
        Filho<QLineEdit>(f, "FlatEdtDestinatario")
            ->setText(QStringLiteral("destino@korva.example"));
        Filho<QLineEdit>(f, "FlatEdtAssunto")->setText(QStringLiteral("Assunto"));
    }
};

// What the library logs while a test runs.
QStringList *registros = nullptr;
// Copies each logged text into registros while it points at a list; while it is null the text is
// dropped and not passed on.
void GuardaRegistro(QtMsgType, const QMessageLogContext &, const QString &texto) {
    if (registros)
        registros->append(texto);
}

} // namespace

// The cases show the count of @ must be exactly one and a dot may sit anywhere: "a.b@c" passes
// with its dot before the @, while "a@bc" fails for having no dot and "" fails outright.
TEST(ValidaEmail, UmaArrobaEAoMenosUmPonto) {
    const struct {
        const char *texto;
        bool valido;
    } casos[] = {{"a@b.c", true},   {"@.", true},       {"a.b@c", true}, {"ab.c", false},
                 {"a@@b.c", false}, {"a@b@c.d", false}, {"a@bc", false}, {"", false}};
    for (const auto &c : casos)
        EXPECT_EQ(TFrmMail::ValidaEmail(QString::fromUtf8(c.texto)), c.valido) << c.texto;
}

TEST(FiltroRemetente, CaracteresRecusadosETeclasDigitadas) {
    // Each listed character is a single UTF-16 unit, so .at(0) tests the whole character.
    for (const char *recusado :
         {" ", ",", ";", "!", "#", "(", "/", ":", "<", "?", "[", "\\", "]", "{",
          "}", "¢", "£", "¦", "§", "¨", "ª", "°", "²", "³", "¹", "º",  "Ð"})
        EXPECT_FALSE(TFrmMail::CaractereRemetenteAceito(QString::fromUtf8(recusado).at(0)))
            << recusado;
    // Backspace is among the accepted characters, so deleting stays possible in the field.
    for (const char *aceito : {"-", ".", "@", "_", "a", "Z", "0", "ç", "é", "\b"})
        EXPECT_TRUE(TFrmMail::CaractereRemetenteAceito(QString::fromUtf8(aceito).at(0))) << aceito;

    TFrmMail formulario;
    formulario.show();
    // Real key events go through the filter, which drops the space, comma and semicolon, turning
    // "a b,c;d-e.f@g_h" into "abcd-e.f@g_h".
    QTest::keyClicks(Filho<QLineEdit>(formulario, "FlatEdtRemetente"),
                     QStringLiteral("a b,c;d-e.f@g_h"));
    EXPECT_EQ(Filho<QLineEdit>(formulario, "FlatEdtRemetente")->text(),
              QStringLiteral("abcd-e.f@g_h"));
}

// Each failing check shows its message, empties its field, sends nothing, leaves EmailEnviado
// as it was; in a hidden composer nothing raises.
TEST_F(Composer, QuatroVerificacoesDeCampo) {
    // Each case spoils one field (a text put there, or the field emptied).
    const struct {
        const char *nome;
        const char *campo;
        const char *texto;
        const char *mensagem;
    } casos[] = {
        {"remetente", "FlatEdtRemetente", "sem-arroba.example", "E-mail inválido!"},
        {"senha", "FlatEdtSenha", "", "Informe a senha!"},
        {"destinatário", "FlatEdtDestinatario", "a@b@c.example", "E-mail Inválido!"},
        {"assunto", "FlatEdtAssunto", "", "Assunto inválido!"},
    };
    // A port with nothing listening, so no case can deliver mail even if its check let the send go
    // on.
    Mail::ServidorSMTP = QStringLiteral("127.0.0.1:%1").arg(PortaFechada());
    // Each case runs twice: shown, and hidden in report mode, where the box must still be recorded
    // and the form must stay hidden.
    for (bool oculto : {false, true})
        for (const auto &c : casos) {
            SCOPED_TRACE(std::string(c.nome) + (oculto ? " (oculto)" : " (visível)"));
            gravadora.limpa();
            TFrmMail formulario;
            if (!oculto)
                formulario.show();
            Mail::ModoRelatorioErro = oculto;
            // Starting from true shows that a failed check leaves EmailEnviado as it was instead
            // of clearing it.
            Mail::EmailEnviado = true;
            preenche(formulario);
            // Overwrites only the field under test after preenche, so the other three checks pass.
            Filho<QLineEdit>(formulario, c.campo)->setText(QString::fromUtf8(c.texto));
            EXPECT_NO_THROW(formulario.FlatSpBtEnviarEmailClick());
            // Exactly one box means the checks stop at the first failing field and no send is
            // tried.
            ASSERT_EQ(mensagens().size(), 1);
            EXPECT_EQ(mensagens()[0].texto, QString::fromUtf8(c.mensagem));
            EXPECT_EQ(mensagens()[0].titulo, QStringLiteral("Erro"));
            EXPECT_EQ(mensagens()[0].estilo, kErro);
            EXPECT_TRUE(Filho<QLineEdit>(formulario, c.campo)->text().isEmpty());
            EXPECT_TRUE(Mail::EmailEnviado);
            EXPECT_EQ(formulario.isVisible(), !oculto);
        }
}

TEST_F(Composer, ListaDeAnexos) {
    TFrmMail formulario;
    // grava writes the file into the temporary folder and returns its path, which becomes the
    // expected list entry.
    const QString x = pasta.grava(QStringLiteral("x.txt"), "x");
    const QString y = pasta.grava(QStringLiteral("y.txt"), "y");
    // Rows with nothing, one space and two spaces: LimpaItemVazio removes the first two and keeps
    // the two-space row.
    Filho<QListWidget>(formulario, "FlatListBxAnexo")
        ->addItems({QString(), QStringLiteral(" "), QStringLiteral("  ")});
    formulario.LimpaItemVazio();
    EXPECT_EQ(lista(formulario), QStringList{QStringLiteral("  ")});
    Filho<QListWidget>(formulario, "FlatListBxAnexo")->clear();

    // With the list empty, removal only warns and uses the warning style, not kErro.
    Filho<TFlatButton>(formulario, "FlatSpeedButton2")->click();
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_EQ(mensagens()[0].texto, QStringLiteral("Não existe Anexo para ser excluído"));
    EXPECT_EQ(mensagens()[0].titulo, QStringLiteral("KORVA"));
    EXPECT_EQ(mensagens()[0].estilo, MB_OK | MB_ICONWARNING);

    // The empty row added here is gone from the final list, so adding an attachment also drops
    // empty rows.
    Filho<QListWidget>(formulario, "FlatListBxAnexo")->addItem(QString());
    escolhe(x);
    Filho<TFlatButton>(formulario, "FlatSpeedButton1")->click();
    escolhe(y);
    Filho<TFlatButton>(formulario, "FlatSpeedButton1")->click();
    // The third dialog is cancelled and adds nothing. The expected order y, x shows that each new
    // attachment goes to the top.
    gravadora.aoMostrarModal([](QWidget &janela) { static_cast<QDialog &>(janela).reject(); });
    Filho<TFlatButton>(formulario, "FlatSpeedButton1")->click();
    EXPECT_EQ(lista(formulario), QStringList({y, x}));

    gravadora.limpa();
    // With no current row and no selection, removal asks the user to pick one, uses the error
    // style and leaves the list unchanged.
    Filho<QListWidget>(formulario, "FlatListBxAnexo")->setCurrentRow(-1);
    Filho<QListWidget>(formulario, "FlatListBxAnexo")->clearSelection();
    Filho<TFlatButton>(formulario, "FlatSpeedButton2")->click();
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_EQ(mensagens()[0].texto, QStringLiteral("Selecione o anexo que você deseja excluir da "
                                                   "lista depois clique em Excluir Anexo"));
    EXPECT_EQ(mensagens()[0].estilo, kErro);
    EXPECT_EQ(lista(formulario), QStringList({y, x}));

    // Row 0 holds y, the newest attachment, so removing it leaves x alone and records a second,
    // informational box.
    Filho<QListWidget>(formulario, "FlatListBxAnexo")->setCurrentRow(0);
    Filho<TFlatButton>(formulario, "FlatSpeedButton2")->click();
    ASSERT_EQ(mensagens().size(), 2);
    EXPECT_EQ(mensagens()[1].texto, QStringLiteral("Anexo exlcuído com sucesso"));
    EXPECT_EQ(mensagens()[1].estilo, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(lista(formulario), QStringList{x});
}

// A full send: text body, two attachments and a blind copy. Afterwards the test checks the form
// state, the envelope and each MIME part.
TEST_F(Composer, EnviaComAnexosNaOrdemEscolhidaECopiaOculta) {
    ServidorSMTPTeste servidor;
    const QString x = pasta.grava(QStringLiteral("x.txt"), "conteúdo de X");
    const QString y = pasta.grava(QStringLiteral("y.bin"), QByteArray("\0\1\2\xFF", 4));
    TFrmMail formulario;
    formulario.show();
    Mail::ServidorSMTP = servidor.endereco();
    // CopiaOculta is a static read at send time, so it must be set before the click. The fixture
    // clears it before the next test.
    Mail::CopiaOculta = QStringLiteral("oculta@korva.example");
    preenche(formulario);
    Filho<QPlainTextEdit>(formulario, "FlatmmMensagem")
        ->setPlainText(QStringLiteral("Linha 1\nLinha 2 – ação"));
    escolhe(x);
    Filho<TFlatButton>(formulario, "FlatSpeedButton1")->click();
    escolhe(y);
    Filho<TFlatButton>(formulario, "FlatSpeedButton1")->click();
    Filho<TFlatButton>(formulario, "FlatSpBtEnviarEmail")->click();

    // A successful send sets EmailEnviado and hides both the form and its progress bar.
    EXPECT_TRUE(Mail::EmailEnviado);
    EXPECT_FALSE(formulario.isVisible());
    EXPECT_FALSE(Filho<QProgressBar>(formulario, "FlatGaugeSendMail")->isVisible());
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_EQ(mensagens()[0].texto, QStringLiteral("E-mail enviado com sucesso!"));
    EXPECT_EQ(mensagens()[0].titulo, QStringLiteral("KORVA"));
    EXPECT_EQ(mensagens()[0].estilo, MB_OK | MB_ICONWARNING);

    const auto recebidas = servidor.recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    // The blind copy appears only among the SMTP envelope recipients, after the main one, and
    // never in the message data, so other recipients cannot see it.
    EXPECT_EQ(recebidas[0].destinatarios, QStringList({QStringLiteral("destino@korva.example"),
                                                       QStringLiteral("oculta@korva.example")}));
    EXPECT_FALSE(recebidas[0].dados.contains("oculta@korva.example"));
    const MensagemMime m = LeMime(recebidas[0].dados);
    EXPECT_EQ(m.cabecalhos.value("subject"), "Assunto");
    EXPECT_EQ(m.cabecalhos.value("from"), ServidorSMTPTeste::Usuario);
    // Body first, then x, then y: attachments go out in the order chosen, not in the list's
    // newest-first order.
    ASSERT_EQ(m.partes.size(), 3);
    EXPECT_EQ(QString::fromUtf8(m.partes[0].conteudo), QStringLiteral("Linha 1\r\nLinha 2 – ação"));
    EXPECT_TRUE(m.partes[1].cabecalhos.value("content-disposition").contains("x.txt"));
    EXPECT_EQ(m.partes[1].conteudo, QStringLiteral("conteúdo de X").toUtf8());
    EXPECT_TRUE(m.partes[2].cabecalhos.value("content-disposition").contains("y.bin"));
    EXPECT_EQ(m.partes[2].conteudo, QByteArray("\0\1\2\xFF", 4));
}

// CriaEMail opens the composer as a modal, filled from its arguments with most controls locked.
// The handler inspects it and sends from inside the modal call, so delivery is finished when
// CriaEMail returns.
TEST_F(Composer, CriaEMailTravadoEnviaSemTextoComOAnexoDado) {
    ServidorSMTPTeste servidor;
    const QString anexo = pasta.grava(QStringLiteral("relatorio.pdf"), "%PDF-1.4 teste");
    bool conferido = false;
    gravadora.aoMostrarModal([&](QWidget &janela) {
        auto &f = dynamic_cast<TFrmMail &>(janela);
        // While the modal is open, Mail::FrmMail points at the shown form; after CriaEMail returns
        // it is null again.
        EXPECT_EQ(Mail::FrmMail, &f);
        EXPECT_EQ(Filho<QLineEdit>(f, "FlatEdtRemetente")->text(),
                  QString::fromLatin1(ServidorSMTPTeste::Usuario));
        EXPECT_EQ(Filho<QLineEdit>(f, "FlatEdtSenha")->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(Filho<QLineEdit>(f, "FlatEdtDestinatario")->isReadOnly());
        EXPECT_FALSE(Filho<QFrame>(f, "FlatPnMail")->isEnabled());
        EXPECT_FALSE(Filho<QLineEdit>(f, "FlatEdtAssunto")->isEnabled());
        EXPECT_FALSE(Filho<TFlatButton>(f, "FlatSpeedButton1")->isEnabled());
        EXPECT_TRUE(Filho<TFlatButton>(f, "FlatSpBtEnviarEmail")->isEnabled());
        EXPECT_TRUE(Filho<TFlatButton>(f, "FlatSpeedButton3")->isEnabled());
        EXPECT_EQ(lista(f), QStringList{anexo});
        // Sending closes the dialog with Rejected even on success, so callers must read
        // EmailEnviado, not the dialog result.
        Filho<TFlatButton>(f, "FlatSpBtEnviarEmail")->click();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.result(), QDialog::Rejected);
        conferido = true;
    });
    CriaEMail(false, QStringLiteral("destino@korva.example"), QStringLiteral("Nota fiscal"), anexo,
              servidor.endereco(), QString::fromLatin1(ServidorSMTPTeste::Usuario),
              QString::fromLatin1(ServidorSMTPTeste::Senha));
    EXPECT_TRUE(conferido);
    EXPECT_EQ(Mail::FrmMail, nullptr);
    EXPECT_TRUE(Mail::EmailEnviado);
    const auto recebidas = servidor.recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    const MensagemMime m = LeMime(recebidas[0].dados);
    EXPECT_EQ(m.cabecalhos.value("subject"), "Nota fiscal");
    // The body is never set, so the message carries an empty text part followed by the given
    // attachment.
    ASSERT_EQ(m.partes.size(), 2);
    EXPECT_TRUE(m.partes[0].conteudo.isEmpty());
    EXPECT_EQ(m.partes[1].conteudo, QByteArray("%PDF-1.4 teste"));
    const auto modais = gravadora.chamadas(Tipo::Modal);
    ASSERT_EQ(modais.size(), 1);
    EXPECT_EQ(modais[0].titulo, QStringLiteral("korvalib::TFrmMail"));
    EXPECT_TRUE(modais[0].texto.startsWith(QStringLiteral(" Korva Send Mail - ")));
}

// A failed send shows the failure message once, clears EmailEnviado and closes the dialog;
// nothing is delivered, and the reason is logged without the password.
TEST_F(Composer, FalhasDeEnvioNoCriaEMail) {
    // All log output goes to logados for the whole test. The previous handler is put back at the
    // end, and registros is reset so GuardaRegistro stops writing to this local list.
    QStringList logados;
    registros = &logados;
    const QtMessageHandler anterior = qInstallMessageHandler(GuardaRegistro);
    ServidorSMTPTeste servidor;
    const struct {
        const char *nome;
        QString servidor;
        QString senha;
        QString anexo;
        QString motivo; // the second line of the box (its start, for a file's reason)
    } casos[] = {
        {"login recusado", servidor.endereco(), QStringLiteral("errada"), QString(),
         QStringLiteral("O servidor recusou o usuário ou a senha.")},
        {"conexão recusada", QStringLiteral("127.0.0.1:%1").arg(PortaFechada()),
         QString::fromLatin1(ServidorSMTPTeste::Senha), QString(),
         QStringLiteral("O servidor SMTP não respondeu.")},
        {"anexo inexistente", servidor.endereco(), QString::fromLatin1(ServidorSMTPTeste::Senha),
         pasta.arquivo(QStringLiteral("sumiu.txt")),
         QStringLiteral("Não foi possível ler o anexo \"%1\": ")
             .arg(pasta.arquivo(QStringLiteral("sumiu.txt")))},
    };
    // One case per cause: a refused login, nothing listening on the port, and an attachment path
    // that does not exist.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        gravadora.limpa();
        // Starting from true shows that each failure clears the flag.
        Mail::EmailEnviado = true;
        // The handler captures c by reference and is installed again for each case, so each case
        // uses its own password. The dialog must be hidden after the click even though the send
        // failed.
        gravadora.aoMostrarModal([&](QWidget &janela) {
            auto &f = dynamic_cast<TFrmMail &>(janela);
            preenche(f, c.senha);
            Filho<TFlatButton>(f, "FlatSpBtEnviarEmail")->click();
            EXPECT_FALSE(f.isVisible());
        });
        // Every text argument is empty: preenche inside the modal supplies sender, password,
        // recipient and subject, so only the server and the attachment vary.
        CriaEMail(true, QString(), QString(), c.anexo, c.servidor, QString(), QString());
        ASSERT_EQ(mensagens().size(), 1);
        // The fixed text word for word, the reason on the second line.
        EXPECT_EQ(mensagens()[0].texto.section('\r', 0, 0), kFalha);
        // For the missing file, only the start is compared, because more text follows the quoted
        // path.
        EXPECT_TRUE(mensagens()[0].texto.section('\r', 1).startsWith(c.motivo))
            << mensagens()[0].texto.toStdString();
        EXPECT_EQ(mensagens()[0].titulo, QStringLiteral("KORVA - Erro"));
        EXPECT_EQ(mensagens()[0].estilo, kErro);
        EXPECT_FALSE(Mail::EmailEnviado);
    }
    // Restored before the checks, so a failing ASSERT below cannot leave the handler pointing at
    // this test's list.
    qInstallMessageHandler(anterior);
    registros = nullptr;
    EXPECT_TRUE(servidor.recebidas().isEmpty());
    // One logged line per failure. None may contain either the wrong password or the right one.
    ASSERT_EQ(logados.size(), 3);
    for (const QString &linha : logados) {
        EXPECT_FALSE(linha.contains(QStringLiteral("errada"))) << linha.toStdString();
        EXPECT_FALSE(linha.contains(QLatin1String(ServidorSMTPTeste::Senha)))
            << linha.toStdString();
    }
}

// Checks the form's fixed geometry, the subject's typing limit, that every child fits inside the
// form, and the password help panel's toggle.
TEST_F(Composer, PainelDeAjudaDaSenha) {
    TFrmMail formulario;
    EXPECT_EQ(formulario.size(), QSize(652, 402));
    EXPECT_EQ(Filho<QLineEdit>(formulario, "FlatEdtRemetente")->width(), 384);
    EXPECT_EQ(Filho<QPlainTextEdit>(formulario, "FlatmmMensagem")->size(), QSize(481, 126));
    // The user types at most 120 characters; a text the program sets stays whole.
    QTest::keyClicks(Filho<QLineEdit>(formulario, "FlatEdtAssunto"), QString(130, 'a'));
    EXPECT_EQ(Filho<QLineEdit>(formulario, "FlatEdtAssunto")->text(), QString(120, 'a'));
    Filho<QLineEdit>(formulario, "FlatEdtAssunto")->setText(QString(200, 'b'));
    EXPECT_EQ(Filho<QLineEdit>(formulario, "FlatEdtAssunto")->text().size(), 200);
    // Maps each child's bottom-right corner into form coordinates. Any child reaching past the
    // form's rectangle fails with its object name.
    for (QWidget *w : formulario.findChildren<QWidget *>())
        EXPECT_TRUE(formulario.rect().contains(w->mapTo(&formulario, w->rect().bottomRight())))
            << w->objectName().toStdString();
    formulario.show();
    // The help panel starts hidden. The FlatPanel1 button opens it, and a click on its Label6
    // closes it again.
    EXPECT_FALSE(Filho<QFrame>(formulario, "FlatPanelHelp")->isVisible());
    EXPECT_EQ(Filho<QToolButton>(formulario, "FlatPanel1")->toolTip(),
              QStringLiteral("Esta é a senha do servidor SMTP"));
    Filho<QToolButton>(formulario, "FlatPanel1")->click();
    EXPECT_TRUE(Filho<QFrame>(formulario, "FlatPanelHelp")->isVisible());
    QTest::mouseClick(
        Filho<QFrame>(formulario, "FlatPanelHelp")->findChild<QLabel *>(QStringLiteral("Label6")),
        Qt::LeftButton);
    EXPECT_FALSE(Filho<QFrame>(formulario, "FlatPanelHelp")->isVisible());
}
