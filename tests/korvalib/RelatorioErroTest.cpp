#include "korvalib/janelas/RelatorioErro.h"

#include "tests/korvalib/JanelasKorva.h"

#include "korvalib/janelas/MostrarError.h"
#include "korvalib/janelas/RelatorioAutomatico.h"
#include "korvalib/janelas/TextoRelatorio.h"
#include "korvalib/janelas/TrataErros.h"

#include "platform/relatorio/ExportacaoRelatorio.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QProcess>

using namespace korva;
using namespace korva::teste;
using namespace korvalib;

namespace {

const OrigemErro kOrigem = {QStringLiteral("KORVA Falcira"), QStringLiteral("CAIXA-01"),
                            QStringLiteral("Maria"), QStringLiteral("FrmVendas"),
                            QStringLiteral("13/12/2026 10:20:30")};

// The text pdftotext reads from a PDF, ligatures unfolded.
QString TextoDoPdf(const QString &caminho) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), caminho, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

} // namespace

TEST(TextoRelatorio, LinhasDoRelatorioDeErro) {
    const QString texto =
        TextoRelatorioErro(kOrigem, QStringLiteral("Violação de acesso\r\nno endereço 0"));
    EXPECT_EQ(texto, QStringLiteral("Sistema: KORVA Falcira") + QString(47, ' ') + '\r' +
                         QStringLiteral("Terminal: CAIXA-01") + QString(50, ' ') + '\r' +
                         QStringLiteral("Usuário: Maria\r") +
                         QStringLiteral("Formulário: FrmVendas") + QString(41, ' ') + '\r' +
                         QStringLiteral("Data/Hora: 13/12/2026 10:20:30\r"
                                        "Erro ocorrido: \r"
                                        "Violação de acesso\r\nno endereço 0"));
}

TEST(TextoRelatorio, Preenchimento) {
    EXPECT_EQ(Preenche(QStringLiteral("abc"), 60), QStringLiteral("abc") + QString(57, ' '));
    EXPECT_EQ(Preenche(QString(70, 'x'), 60), QString(70, 'x'));
    EXPECT_EQ(Preenche(QString(), 50), QString(50, ' '));
}

TEST(TextoRelatorio, RelatorioDeReconciliacaoComESemContexto) {
    const QStringList sem =
        TextoRelatorioReconciliacao(kOrigem, QStringLiteral("Chave duplicada"), QString())
            .split('\r');
    ASSERT_EQ(sem.size(), 7);
    EXPECT_EQ(sem[5], QString());
    EXPECT_EQ(sem[6], QStringLiteral("Erro ocorrido: Chave duplicada"));
    const QStringList com = TextoRelatorioReconciliacao(kOrigem, QStringLiteral("Chave duplicada"),
                                                        QStringLiteral("CLIENTES.ID = 7"))
                                .split('\r');
    ASSERT_EQ(com.size(), 8);
    EXPECT_EQ(com[7], QStringLiteral("CLIENTES.ID = 7"));
}

// The two layouts: title band, header band with title, memo and support line in millimetres;
// the reconcile variant has a shorter memo, a rule at 48.4 mm and the support line at 49.5 mm.
TEST(RelatorioErro, LayoutsEmMilimetros) {
    using T = ElementoRelatorio::Tipo;
    for (VarianteRelatorio v : {VarianteRelatorio::Erro, VarianteRelatorio::Reconciliacao}) {
        const bool reconciliacao = v == VarianteRelatorio::Reconciliacao;
        SCOPED_TRACE(reconciliacao ? "reconciliação" : "erro");
        const Relatorio r = RelatorioErro(QStringLiteral("linha 1\rlinha 2"), v);
        EXPECT_EQ(r.margens, QMarginsF(20, 10, 15, 10));
        const qreal cabecalho = 10 + 10.3;
        QList<ElementoRelatorio> memos, linhas, textos;
        for (const ElementoRelatorio &e : r.elementos)
            (e.tipo == T::Memo ? memos : e.tipo == T::Linha ? linhas : textos).append(e);
        ASSERT_EQ(memos.size(), 1);
        EXPECT_EQ(memos[0].texto, QStringLiteral("linha 1\rlinha 2"));
        EXPECT_EQ(memos[0].fonte.family(), QStringLiteral("Arial"));
        EXPECT_DOUBLE_EQ(memos[0].area.top(), cabecalho + 8.2);
        EXPECT_DOUBLE_EQ(memos[0].area.width(), 174.4);
        EXPECT_DOUBLE_EQ(memos[0].area.height(), reconciliacao ? 37.0 : 38.1);
        ASSERT_EQ(linhas.size(), reconciliacao ? 1 : 0);
        if (reconciliacao) {
            EXPECT_DOUBLE_EQ(linhas[0].area.top(), cabecalho + 48.4);
            EXPECT_DOUBLE_EQ(linhas[0].espessura, 0.75);
        }
        const auto suporte = std::find_if(textos.begin(), textos.end(), [](const auto &e) {
            return e.texto.startsWith(QStringLiteral("Encaminhar para Suporte da MONTREL"));
        });
        ASSERT_NE(suporte, textos.end());
        EXPECT_DOUBLE_EQ(suporte->area.top(), cabecalho + (reconciliacao ? 49.5 : 53.2));
        const auto titulo = std::find_if(textos.begin(), textos.end(), [](const auto &e) {
            return e.texto == QStringLiteral("RELATÓRIO DE ERRO DO SISTEMA");
        });
        ASSERT_NE(titulo, textos.end());
        EXPECT_TRUE(titulo->fonte.bold());
        EXPECT_EQ(titulo->cor, QColor(0, 0, 128));
        EXPECT_EQ(titulo->alinhamento & Qt::AlignHCenter, Qt::AlignHCenter);
    }
}

// Every export format holds the report: images of the A4 page at 96 dpi (JPEG progressive),
// the texts in PDF, SVG, HTML, RTF and the spreadsheet without blank lines.
TEST(RelatorioErro, ExportaEmTodosOsFormatos) {
    PastaTemporaria pasta;
    const QString texto = TextoRelatorioErro(kOrigem, QStringLiteral("Falha <grave> & \"séria\""));
    const Relatorio r = RelatorioErro(texto, VarianteRelatorio::Erro);
    for (const DescricaoFormato &d : FormatosRelatorio()) {
        SCOPED_TRACE(d.nome);
        const QString caminho = pasta.arquivo(QStringLiteral("relatorio.") + d.extensao);
        ExportaRelatorio(r, d.formato, korva::CaminhoLocal(caminho));
        const QByteArray dados = pasta.le(QStringLiteral("relatorio.") + d.extensao);
        ASSERT_FALSE(dados.isEmpty());
        switch (d.formato) {
        case FormatoRelatorio::JPEG:
        case FormatoRelatorio::BMP:
        case FormatoRelatorio::PNG: {
            const QImage imagem(caminho);
            EXPECT_EQ(imagem.size(), QSize(794, 1123));
            EXPECT_LT(imagem.pixelColor(400, 74).lightness(), 200); // the title band's rule
            if (d.formato == FormatoRelatorio::JPEG) {
                EXPECT_TRUE(dados.contains("\xFF\xC2")); // progressive frame
            }
            break;
        }
        case FormatoRelatorio::PDF: {
            const QString lido = TextoDoPdf(caminho);
            EXPECT_TRUE(lido.contains(QStringLiteral("RELATÓRIO DE ERRO DO SISTEMA")));
            EXPECT_TRUE(lido.contains(QStringLiteral("MONTREL Vazevideder")));
            EXPECT_TRUE(lido.contains(QStringLiteral("Usuário: Maria")));
            EXPECT_TRUE(lido.contains(QStringLiteral("Falha <grave> & \"séria\"")));
            EXPECT_TRUE(lido.contains(
                QStringLiteral("Encaminhar para Suporte da MONTREL Vazevideder - Fone:")));
            break;
        }
        case FormatoRelatorio::SVG:
            EXPECT_TRUE(dados.contains("<svg"));
            EXPECT_TRUE(QString::fromUtf8(dados).contains(QStringLiteral("Usuário: Maria")));
            break;
        case FormatoRelatorio::HTML:
            EXPECT_TRUE(QString::fromUtf8(dados).contains(
                QStringLiteral("Falha &lt;grave&gt; &amp; &quot;séria&quot;")));
            EXPECT_TRUE(dados.contains("<title>RELAT"));
            break;
        case FormatoRelatorio::RTF:
            EXPECT_TRUE(dados.startsWith("{\\rtf1"));
            EXPECT_TRUE(dados.contains("Usu\\u225?rio: Maria"));
            break;
        case FormatoRelatorio::Planilha: {
            const QStringList linhas =
                QString::fromUtf8(dados.mid(3)).split(QStringLiteral("\r\n"));
            EXPECT_TRUE(linhas.contains(QStringLiteral("\"Usuário: Maria\"")));
            EXPECT_TRUE(linhas.contains(QStringLiteral("\"Falha <grave> & \"\"séria\"\"\"")));
            EXPECT_EQ(linhas.count(QString()), 1); // only after the last row
            break;
        }
        }
    }
}
