/*
 * Builds the printed error report as a list of positioned elements: the maker's name with a rule
 * under it, the centred title, a memo with the report text, in one variant a thin line, and the
 * support line with the maker's phone. The two variants differ only in the memo height, that line
 * and how low the support line sits.
 */
#include "korvalib/janelas/RelatorioErro.h"

#include "korvalib/janelas/Fabricante.h"

namespace korvalib {

namespace {

using Tipo = korva::ElementoRelatorio::Tipo;

// Margins in the report's units; kLargura is the A4 width less both side margins, 35 in all.
constexpr qreal kMargemEsquerda = 20.0;
constexpr qreal kMargemDireita = 15.0;
constexpr qreal kMargemTopo = 10.0;
// The header band starts this far below the top margin: 10 + 10.3 = 20.3.
constexpr qreal kAlturaTitulo = 10.3;
constexpr qreal kLargura = korva::kLarguraA4 - kMargemEsquerda - kMargemDireita;

QFont Fonte(const char *familia, qreal pontos, bool negrito) {
    QFont fonte(QString::fromLatin1(familia));
    fonte.setPointSizeF(pontos);
    fonte.setBold(negrito);
    return fonte;
}

// Spans the whole printable width from the left margin, centred both ways; callers that want
// another alignment change it afterwards.
korva::ElementoRelatorio Texto(qreal topo, qreal altura, const QString &texto, QFont fonte,
                               QColor cor = Qt::black) {
    korva::ElementoRelatorio e;
    e.tipo = Tipo::Texto;
    e.area = QRectF(kMargemEsquerda, topo, kLargura, altura);
    e.texto = texto;
    e.fonte = fonte;
    e.cor = cor;
    e.alinhamento = Qt::AlignHCenter | Qt::AlignVCenter;
    return e;
}

} // namespace

korva::Relatorio RelatorioErro(const QString &texto, VarianteRelatorio variante) {
    const Fabricante fabricante = DadosFabricante();
    const bool reconciliacao = variante == VarianteRelatorio::Reconciliacao;
    korva::Relatorio r;
    r.titulo = QStringLiteral("RELATÓRIO DE ERRO DO SISTEMA");
    r.margens = QMarginsF(kMargemEsquerda, kMargemTopo, kMargemDireita, 10.0);

    // Title band: the maker's name over a rounded rule.
    korva::ElementoRelatorio nome =
        Texto(kMargemTopo, 8.0, fabricante.nome, Fonte("Times New Roman", 16, true));
    // The maker's name overrides the centred default set by Texto.
    nome.alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    r.elementos << nome;
    korva::ElementoRelatorio regua;
    regua.tipo = Tipo::Retangulo;
    // The rule sits at 10 + 9 = 19 and is 0.8 high, just under the name, whose box runs from 10 to
    // 18.
    regua.area = QRectF(kMargemEsquerda, kMargemTopo + 9.0, kLargura, 0.8);
    r.elementos << regua;

    // Header band.
    const qreal cabecalho = kMargemTopo + kAlturaTitulo;
    r.elementos << Texto(cabecalho, 6.0, r.titulo, Fonte("Arial", 12, true), QColor(0, 0, 128));
    korva::ElementoRelatorio memo;
    memo.tipo = Tipo::Memo;
    // The memo starts at 20.3 + 8.2 = 28.5, with a fixed width of 174.4. It ends at 65.5 in the
    // reconcile variant (height 37.0) and at 66.6 otherwise (height 38.1).
    memo.area = QRectF(kMargemEsquerda, cabecalho + 8.2, 174.4, reconciliacao ? 37.0 : 38.1);
    memo.texto = texto;
    memo.fonte = Fonte("Arial", 9, false);
    r.elementos << memo;
    if (reconciliacao) {
        korva::ElementoRelatorio linha;
        linha.tipo = Tipo::Linha;
        // A zero-height line at 20.3 + 48.4 = 68.7, drawn 0.75 thick, only in the reconcile
        // variant.
        linha.area = QRectF(kMargemEsquerda, cabecalho + 48.4, kLargura, 0);
        linha.espessura = 0.75;
        r.elementos << linha;
    }
    // The support line's top is 69.8 under the reconcile line, or 73.5 in the error variant; the
    // maker's support phone is appended to the fixed text.
    r.elementos << Texto(cabecalho + (reconciliacao ? 49.5 : 53.2), 4.5,
                         QStringLiteral("Encaminhar para Suporte da MONTREL Vazevideder - Fone: ") +
                             fabricante.foneSuporte,
                         Fonte("Arial", 9, false));
    return r;
}

} // namespace korvalib
