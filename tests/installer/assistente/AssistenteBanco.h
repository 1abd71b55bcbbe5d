#pragma once

// The wizard against the real Firebird server, on a database made from database/ for the
// suite: the fixture the wizard's database tests share, the wizard driven by clicks, keys and
// typing.

#include "tests/database/BancoTeste.h"
#include "tests/installer/assistente/RoteiroAssistente.h"
#include "tests/support/AreaTrabalhoDeTeste.h"
#include "tests/support/PortaFechada.h"
#include "tests/support/SemPrivilegios.h"
#include "tests/support/ServidorMudo.h"
#include "tests/support/UnidadesDeTeste.h"
#include "tests/support/ZipTeste.h"

#include "installer/assistente/ufrmPrincipal.h"
#include "installer/registro/ResumoExecucao.h"

#include "platform/dados/TClientDataSet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <memory>

using namespace korva::instalador;

using korva::AplicacaoGravadora;
using korva::teste::EntradaZip;
using korva::teste::GravaZip;
using korva::teste::ServidorMudo;
using Tipo = korva::AplicacaoGravadora::Tipo;

namespace assistente_banco {

inline QByteArray Zip(const std::vector<EntradaZip> &entradas) {
    korva::teste::PastaTemporaria pasta;
    GravaZip(pasta.arquivo("m.zip"), entradas);
    return pasta.le("m.zip");
}

// Records the status line of every progress window each time it is painted.
class StatusProcessando : public QObject {
public:
    StatusProcessando() { qApp->installEventFilter(this); }
    ~StatusProcessando() override { qApp->removeEventFilter(this); }
    QStringList textos;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override {
        if (evento->type() == QEvent::Paint && objeto->objectName() == "LblMensagem") {
            const QString texto = static_cast<QLabel *>(objeto)->text();
            if (textos.isEmpty() || textos.last() != texto)
                textos << texto;
        }
        return false;
    }
};

class AssistenteBancoTest : public UnidadesDeTeste {
protected:
    static void SetUpTestSuite() {
        if (banco)
            return; // the suites of this fixture share the rows made once
        banco = &BancoTeste::DoPrograma();
        const auto hex = [](const QByteArray &b) { return QString::fromLatin1(b.toHex()); };
        banco->isql(QString("INSERT INTO UC_MODULOS VALUES (1, 'Painel de Vendas', 'PAINEL.EXE');\n"
                            "INSERT INTO UC_MODULOS VALUES (2, 'Relatórios', 'RELATORIO.EXE');\n"
                            "INSERT INTO UC_MODULOS VALUES (3, 'Vazio', 'VAZIO.EXE');\n"
                            "INSERT INTO UC_VERSAO VALUES (1, 1, '1.0.0.1', x'%1');\n"
                            "INSERT INTO UC_VERSAO VALUES (2, 1, '1.0.0.2', x'%2');\n"
                            "INSERT INTO UC_VERSAO VALUES (3, 2, '2.0.0.0', x'%3');\n"
                            "INSERT INTO UC_VERSAO VALUES (4, 3, '0.0.0.1', x'%4');\n")
                        .arg(hex(Zip({{"bin/PAINEL.EXE", "painel 1"}, {"LEIAME.TXT", "versão 1"}})),
                             hex(Zip({{"PAINEL.EXE", "painel 2"}})),
                             hex(QByteArray("isto não é um arquivo compactado")),
                             hex(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'))));
    }

    void SetUp() override {
        UnidadesDeTeste::SetUp();
        area = std::make_unique<AreaTrabalhoDeTeste>(raiz.caminho());
        // The wizard puts the driver beside the program: each test starts without it.
        QFile::remove(driverNaPastaPrograma);
        // Each wizard is a run of its own, as the program's start makes it: nothing an earlier
        // test's run gathered goes into this one's record.
        ResumoExecucao::Inicia("instalacao");
        form = std::make_unique<TForm1>();
        roteiro = std::make_unique<RoteiroAssistente>(*form);
        form->show();
        limpa();
        // A pass of the message pump is a real one: windows shown before it appear.
        app->setObservador([](const AplicacaoGravadora::Chamada &c) {
            if (c.tipo == Tipo::ProcessaMensagens)
                QCoreApplication::processEvents();
        });
    }
    // Forgets the calls so far; the factory's and the module's dialogs keep being read.
    void limpa() {
        app->limpa();
        dialogos.clear();
        app->aoMostrarModal([this](QWidget &janela) { GuardaDialogo(janela); });
    }
    void TearDown() override {
        app->setObservador(nullptr);
        roteiro.reset();
        form.reset();
        QFile::remove(driverNaPastaPrograma);
        area.reset();
        UnidadesDeTeste::TearDown();
    }

    void GuardaDialogo(QWidget &janela) {
        if (auto *texto = janela.findChild<QPlainTextEdit *>("MmMensagem"))
            dialogos << texto->toPlainText();
        app->aoMostrarModal([this](QWidget &j) { GuardaDialogo(j); });
    }

    // Falcira on drive D, from the selection page to the connection page.
    void InstalaFalcira() {
        roteiro->clicaItem("RdGrpSelecaoSistema", 1);
        roteiro->escolheUnidade('D');
        roteiro->clica("BtnAvancarSistema");
        ASSERT_EQ(roteiro->paginaAtual(), "TbShtConexao");
        limpa();
    }
    void PreencheConexao(const QString &servidor, const QString &banco) {
        roteiro->digita("ZK_TextEdit_ApelidoConexao", "Loja");
        roteiro->digita("ZK_TextEdit_NomeServidorBD", servidor);
        roteiro->digita("ZK_TextEdit_CaminhoBD", banco);
    }
    // From the selection page to the module page on the suite's database.
    void ChegaAosModulos() {
        InstalaFalcira();
        PreencheConexao("localhost", banco->arquivo());
        roteiro->clica("BtnAvancarConexao");
        ASSERT_EQ(roteiro->paginaAtual(), "TbShtExtrairModulo");
        limpa();
    }
    void Extrai(int linha) {
        roteiro->clicaLinhaModulo(linha);
        roteiro->clica("BtnExtrairArquivo");
    }

    // The box of the default signature policy for a version of a database without signatures.
    static QString AvisoSemAssinatura(const QString &programa, const QString &versao) {
        return QString("KORVA | O módulo %1 versão %2 não tem assinatura válida (ausente): a "
                       "versão não tem assinatura.")
            .arg(programa, versao);
    }
    QStringList mensagens() const {
        QStringList textos;
        for (const auto &c : app->chamadas())
            if (c.tipo == Tipo::Mensagem || c.tipo == Tipo::Erro)
                textos << (c.tipo == Tipo::Erro ? "ERRO" : c.titulo) + " | " + c.texto;
        return textos;
    }
    QList<korva::Cursor> cursores() const {
        QList<korva::Cursor> lista;
        for (const auto &c : app->chamadas(Tipo::Cursor))
            lista << korva::Cursor(c.estilo);
        return lista;
    }
    QByteArray clienteIni() const { return raiz.le("d/KORVA/FALCIRA/KORVA_CLIENTE.INI"); }
    QStringList arquivosSistema() const {
        return QDir(host('D', "KORVA/FALCIRA")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The end steps have run: button enabled, cursor back, no progress window.
    void EstadoRestaurado() const {
        EXPECT_TRUE(roteiro->componente("BtnExtrairArquivo")->isEnabled());
        EXPECT_EQ(app->cursor(), korva::Cursor::Padrao);
        for (QWidget *janela : QApplication::topLevelWidgets())
            EXPECT_STRNE(janela->metaObject()->className(), "TfrmProcessando");
    }

    static inline const BancoTeste *banco = nullptr;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<RoteiroAssistente> roteiro;
    QStringList dialogos;
    std::unique_ptr<AreaTrabalhoDeTeste> area;
    const QString driverNaPastaPrograma = QCoreApplication::applicationDirPath() + "/libdbxfb.so";
};

inline const QString kSucessoExtracao = "KORVA | Arquivo extraido com sucesso na pasta\r\n"
                                        "D:\\KORVA\\FALCIRA\\";

} // namespace assistente_banco
