#include "platform/relatorio/ExportacaoRelatorio.h"

#include "platform/Erro.h"
#include "platform/GravaArquivo.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>

namespace korva {

namespace {

constexpr int kDpiImagem = 96;
constexpr int kDpiPdf = 300;

// The texts of the report in page order: top to bottom, then left to right.
QList<ElementoRelatorio> TextosEmOrdem(const Relatorio &relatorio) {
    QList<ElementoRelatorio> textos;
    for (const ElementoRelatorio &e : relatorio.elementos)
        if (e.tipo == ElementoRelatorio::Tipo::Texto || e.tipo == ElementoRelatorio::Tipo::Memo)
            textos.append(e);
    std::stable_sort(textos.begin(), textos.end(), [](const auto &a, const auto &b) {
        return a.area.top() != b.area.top() ? a.area.top() < b.area.top()
                                            : a.area.left() < b.area.left();
    });
    return textos;
}

QImage Imagem(const Relatorio &relatorio) {
    const qreal pontosPorMm = kDpiImagem / 25.4;
    QImage imagem(qRound(kLarguraA4 * pontosPorMm), qRound(kAlturaA4 * pontosPorMm),
                  QImage::Format_RGB32);
    imagem.setDotsPerMeterX(qRound(pontosPorMm * 1000));
    imagem.setDotsPerMeterY(qRound(pontosPorMm * 1000));
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    DesenhaRelatorio(relatorio, pintor, pontosPorMm);
    return imagem;
}

QByteArray ImagemEm(const Relatorio &relatorio, const char *formato) {
    QByteArray dados;
    QBuffer buffer(&dados);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter escritor(&buffer, formato);
    if (qstrcmp(formato, "jpeg") == 0) {
        escritor.setProgressiveScanWrite(true);
        escritor.setQuality(90);
    }
    if (!escritor.write(Imagem(relatorio)))
        throw Erro(QStringLiteral("Não foi possível gerar a imagem do relatório: %1.")
                       .arg(escritor.errorString()));
    return dados;
}

QByteArray Pdf(const Relatorio &relatorio) {
    QByteArray dados;
    QBuffer buffer(&dados);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(relatorio.titulo);
        pdf.setCreator(QStringLiteral("KORVA"));
        pdf.setResolution(kDpiPdf);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF());
        QPainter pintor(&pdf);
        DesenhaRelatorio(relatorio, pintor, kDpiPdf / 25.4);
    }
    return dados;
}

QByteArray Svg(const Relatorio &relatorio) {
    QByteArray dados;
    QBuffer buffer(&dados);
    buffer.open(QIODevice::WriteOnly);
    const qreal pontosPorMm = kDpiImagem / 25.4;
    const QSize tamanho(qRound(kLarguraA4 * pontosPorMm), qRound(kAlturaA4 * pontosPorMm));
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setTitle(relatorio.titulo);
    svg.setResolution(kDpiImagem);
    svg.setSize(tamanho);
    svg.setViewBox(QRect(QPoint(), tamanho));
    QPainter pintor(&svg);
    DesenhaRelatorio(relatorio, pintor, pontosPorMm);
    pintor.end();
    return dados;
}

QString EstiloHtml(const ElementoRelatorio &e) {
    QString estilo = QStringLiteral("font-family:'%1'; font-size:%2pt; color:%3;")
                         .arg(e.fonte.family())
                         .arg(e.fonte.pointSizeF())
                         .arg(e.cor.name());
    if (e.fonte.bold())
        estilo += QStringLiteral(" font-weight:bold;");
    if (e.alinhamento & Qt::AlignHCenter)
        estilo += QStringLiteral(" text-align:center;");
    return estilo;
}

QByteArray Html(const Relatorio &relatorio) {
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta "
                                  "charset=\"utf-8\">\n<title>%1</title>\n</head>\n<body>\n")
                       .arg(relatorio.titulo.toHtmlEscaped());
    for (const ElementoRelatorio &e : TextosEmOrdem(relatorio)) {
        const QString texto = LinhasMemo(e.texto).join('\n').toHtmlEscaped();
        const bool memo = e.tipo == ElementoRelatorio::Tipo::Memo;
        html += QStringLiteral("<%1 style=\"%2\">%3</%1>\n")
                    .arg(memo ? QStringLiteral("pre") : QStringLiteral("p"), EstiloHtml(e), texto);
    }
    html += QStringLiteral("</body>\n</html>\n");
    return html.toUtf8();
}

QByteArray TextoRtf(const QString &texto) {
    QByteArray saida;
    for (QChar c : texto) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}')
            saida += '\\' + QByteArray(1, char(u));
        else if (u == '\n')
            saida += "\\line ";
        else if (u >= 0x20 && u < 0x7F)
            saida += char(u);
        else if (u >= 0x20)
            saida += "\\u" + QByteArray::number(qint16(u)) + '?';
    }
    return saida;
}

QByteArray Rtf(const Relatorio &relatorio) {
    QList<QString> fontes;
    QByteArray corpo;
    for (const ElementoRelatorio &e : TextosEmOrdem(relatorio)) {
        if (!fontes.contains(e.fonte.family()))
            fontes.append(e.fonte.family());
        corpo += "{\\pard";
        corpo += (e.alinhamento & Qt::AlignHCenter) ? "\\qc" : "\\ql";
        corpo += "\\f" + QByteArray::number(fontes.indexOf(e.fonte.family()));
        corpo += "\\fs" + QByteArray::number(qRound(e.fonte.pointSizeF() * 2));
        corpo += e.fonte.bold() ? "\\b " : "\\b0 ";
        corpo += TextoRtf(LinhasMemo(e.texto).join('\n')) + "\\par}\n";
    }
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl";
    for (qsizetype i = 0; i < fontes.size(); ++i)
        rtf += "{\\f" + QByteArray::number(i) + ' ' + TextoRtf(fontes[i]) + ";}";
    rtf += "}\n{\\info{\\title " + TextoRtf(relatorio.titulo) + "}}\n";
    rtf += "\\paperw11906\\paperh16838\\margl" +
           QByteArray::number(qRound(relatorio.margens.left() * 56.6929)) + "\\margr" +
           QByteArray::number(qRound(relatorio.margens.right() * 56.6929)) + "\\margt" +
           QByteArray::number(qRound(relatorio.margens.top() * 56.6929)) + "\\margb" +
           QByteArray::number(qRound(relatorio.margens.bottom() * 56.6929)) + '\n';
    return rtf + corpo + "}\n";
}

QByteArray Planilha(const Relatorio &relatorio) {
    QByteArray csv = "\xEF\xBB\xBF";
    for (const ElementoRelatorio &e : TextosEmOrdem(relatorio))
        for (const QString &linha : LinhasMemo(e.texto)) {
            if (linha.trimmed().isEmpty())
                continue;
            QString celula = linha;
            celula.replace('"', QStringLiteral("\"\""));
            csv += '"' + celula.toUtf8() + "\"\r\n";
        }
    return csv;
}

} // namespace

const QList<DescricaoFormato> &FormatosRelatorio() {
    static const QList<DescricaoFormato> formatos = {
        {FormatoRelatorio::PDF, "PDF", "pdf"},
        {FormatoRelatorio::HTML, "HTML", "html"},
        {FormatoRelatorio::RTF, "RTF", "rtf"},
        {FormatoRelatorio::Planilha, "Planilha (CSV)", "csv"},
        {FormatoRelatorio::JPEG, "JPEG", "jpg"},
        {FormatoRelatorio::BMP, "BMP", "bmp"},
        {FormatoRelatorio::PNG, "PNG", "png"},
        {FormatoRelatorio::SVG, "SVG", "svg"},
    };
    return formatos;
}

const DescricaoFormato &DescricaoDoFormato(FormatoRelatorio formato) {
    for (const DescricaoFormato &d : FormatosRelatorio())
        if (d.formato == formato)
            return d;
    return FormatosRelatorio().constFirst();
}

QByteArray RelatorioEm(const Relatorio &relatorio, FormatoRelatorio formato) {
    switch (formato) {
    case FormatoRelatorio::PDF:
        return Pdf(relatorio);
    case FormatoRelatorio::HTML:
        return Html(relatorio);
    case FormatoRelatorio::RTF:
        return Rtf(relatorio);
    case FormatoRelatorio::Planilha:
        return Planilha(relatorio);
    case FormatoRelatorio::JPEG:
        return ImagemEm(relatorio, "jpeg");
    case FormatoRelatorio::BMP:
        return ImagemEm(relatorio, "bmp");
    case FormatoRelatorio::PNG:
        return ImagemEm(relatorio, "png");
    case FormatoRelatorio::SVG:
        return Svg(relatorio);
    }
    return {};
}

void ExportaRelatorio(const Relatorio &relatorio, FormatoRelatorio formato,
                      const CaminhoLocal &caminho) {
    GravaArquivo(caminho, RelatorioEm(relatorio, formato));
}

} // namespace korva
