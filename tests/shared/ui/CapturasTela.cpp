// Draws the shared interface's windows as they appear on screen and saves them as PNG files in
// the folder given as the first argument (for the README and for checking the look by eye):
// mensagem.png, mensagem-confirmacao.png, processando.png, campos.png.
// Run it under a display, e.g. xvfb-run -a -s "-screen 0 1024x768x24" korva_ui_capturas <pasta>.

#include "shared/ui/AplicacaoGravadora.h"
#include "shared/ui/AplicacaoQt.h"
#include "shared/ui/ufrmProcessando.h"
#include "shared/ui/untLib_Mensagem.h"
#include "shared/ui/untZK_TextEdit.h"

#include <QDir>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace korva;

namespace {

void Salva(QWidget &janela, const QString &arquivo) {
    if (!QTest::qWaitForWindowExposed(&janela))
        std::fprintf(stderr, "A janela não apareceu: %s\n", qPrintable(arquivo));
    QTest::qWait(200);
    if (!janela.grab().save(arquivo))
        std::fprintf(stderr, "Não foi possível gravar %s\n", qPrintable(arquivo));
}

void CapturaMensagem(AplicacaoGravadora &gravadora, const QString &arquivo, int opcoes,
                     const QString &texto, const QString &confirmacao, const QString &sql) {
    gravadora.aoMostrarModal([&](QWidget &janela) { Salva(janela, arquivo); });
    ExibeMensagem(2, texto, opcoes, confirmacao, QString(), 0, {}, 0, true, sql);
}

void CapturaCampos(const QString &arquivo) {
    QWidget pagina;
    pagina.resize(600, 140);
    const struct {
        const char *rotulo;
        const char *valor;
        int y;
    } campos[] = {{" Apelido da Conexão", "KORVA", 20},
                  {" IP ou Nome do Servidor do Banco de Dados", "192.168.0.10", 48},
                  {" Caminho e nome do Banco de Dados", "C:\\KORVA\\FALCIRA\\DADOS.FDB", 80}};
    TZK_TextEdit *primeiro = nullptr;
    for (const auto &c : campos) {
        auto *campo = new TZK_TextEdit(&pagina);
        campo->ZK_Label()->setText(QString::fromUtf8(c.rotulo));
        campo->ZK_Label()->resize(250, 22);
        campo->setGeometry(260, c.y, 300, 22);
        campo->setText(QString::fromUtf8(c.valor));
        if (!primeiro)
            primeiro = campo;
    }
    pagina.show();
    pagina.activateWindow();
    primeiro->setFocus();
    Salva(pagina, arquivo);
}

} // namespace

int main(int argc, char **argv) {
    QApplicationKorva app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: korva_ui_capturas <pasta>\n");
        return 2;
    }
    const QDir pasta(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(pasta.path());
    AplicacaoGravadora &gravadora = InstalaGravadora();

    CapturaMensagem(gravadora, pasta.filePath("mensagem.png"), 16,
                    "\r\nNão foi possível conectar ao banco de dados.\r\n"
                    "Servidor: 192.168.0.10\r\nVerifique se o serviço do Firebird está ativo.",
                    QString(), "SELECT * FROM UC_MODULOS");
    CapturaMensagem(gravadora, pasta.filePath("mensagem-confirmacao.png"), 32 + 4,
                    "\r\nDeseja substituir o arquivo existente?",
                    "Entendo que o arquivo atual "
                    "será perdido",
                    QString());

    const std::unique_ptr<QWidget> processando(
        AbreProcessando(nullptr, "Descompactando arquivo...", false, 0));
    Salva(*processando, pasta.filePath("processando.png"));
    processando->close();

    CapturaCampos(pasta.filePath("campos.png"));
    return 0;
}
