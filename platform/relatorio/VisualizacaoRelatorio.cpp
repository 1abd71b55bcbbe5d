#include "platform/relatorio/VisualizacaoRelatorio.h"

#include "platform/Aplicacao.h"
#include "platform/Erro.h"

#include <QFileDialog>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>

namespace korva {

namespace {

Q_LOGGING_CATEGORY(lcRelatorio, "korva.relatorio")

void Imprime(const Relatorio &relatorio, QPrinter &impressora) {
    QPainter pintor(&impressora);
    DesenhaRelatorio(relatorio, pintor, impressora.resolution() / 25.4);
}

QToolButton *BotaoExportar(const Relatorio &relatorio, QWidget &janela, const AposExportar &apos) {
    auto *botao = new QToolButton(&janela);
    botao->setObjectName(QStringLiteral("BotaoExportar"));
    botao->setText(QStringLiteral("Exportar"));
    botao->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(botao);
    for (const DescricaoFormato &d : FormatosRelatorio()) {
        QAction *acao = menu->addAction(QString::fromUtf8(d.nome));
        const FormatoRelatorio formato = d.formato;
        QObject::connect(acao, &QAction::triggered, &janela, [&relatorio, formato, &janela, apos] {
            ExportaComEscolha(relatorio, formato, &janela, apos);
        });
    }
    botao->setMenu(menu);
    return botao;
}

} // namespace

void VisualizaRelatorio(const Relatorio &relatorio, QWidget *pai, const AposExportar &apos) {
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageSize(QPageSize(QPageSize::A4));
    impressora.setPageOrientation(QPageLayout::Portrait);
    impressora.setFullPage(true);
    impressora.setDocName(relatorio.titulo);
    QPrintPreviewDialog previa(&impressora, pai);
    previa.setObjectName(QStringLiteral("VisualizacaoRelatorio"));
    previa.setWindowTitle(relatorio.titulo);
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested,
                     [&relatorio](QPrinter *destino) { Imprime(relatorio, *destino); });
    if (auto *barra = previa.findChild<QToolBar *>())
        barra->addWidget(BotaoExportar(relatorio, previa, apos));
    if (auto *pagina = previa.findChild<QPrintPreviewWidget *>())
        pagina->setZoomFactor(1.0);
    previa.setWindowState(Qt::WindowMaximized);
    Application().ShowModal(previa);
}

void ExportaComEscolha(const Relatorio &relatorio, FormatoRelatorio formato, QWidget *pai,
                       const AposExportar &apos) {
    const DescricaoFormato &d = DescricaoDoFormato(formato);
    QFileDialog dialogo(pai, QStringLiteral("Exportar relatório"));
    dialogo.setObjectName(QStringLiteral("DialogoExportacao"));
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setDefaultSuffix(QString::fromLatin1(d.extensao));
    dialogo.setNameFilter(QStringLiteral("%1 (*.%2)")
                              .arg(QString::fromUtf8(d.nome), QString::fromLatin1(d.extensao)));
    if (Application().ShowModal(dialogo) != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    const QString caminho = dialogo.selectedFiles().constFirst();
    try {
        ExportaRelatorio(relatorio, formato, CaminhoLocal(caminho));
    } catch (const Erro &erro) {
        qCWarning(lcRelatorio) << erro.mensagem();
        Application().MessageBox(erro.mensagem(), QStringLiteral("KORVA - Erro"),
                                 MB_OK | MB_ICONERROR);
        return;
    }
    Application().AbreNoShell(caminho);
    if (apos)
        apos(formato, caminho);
}

} // namespace korva
