/*
 * Provides a page that lists the server's modules in a grid and extracts the chosen one into the
 * program's folder. Each time the page is shown, it reads the installed versions from that
 * folder's record, opens the module list through DMServer, reads each row's signature, fits the
 * columns, selects a starting row and emits ListaLida. ModeloModulos wraps the list dataset,
 * adding the INSTALADA column and per-row marks. Extraction, from the button or Alt+E, confirms an
 * older version, shows a processing window, runs ExtraiModulo, then emits ResultadoExtracao and
 * reports the end. Two connections keep the grid's current row and the dataset's current record in
 * step.
 */
#include "installer/assistente/ufrmConfigModulos.h"

#include "installer/assistente/Fontes.h"
#include "installer/assistente/GradeDados.h"
#include "installer/database/ufrmDMServer.h"
#include "installer/log/LogInstalador.h"
#include "installer/modulo/EscolhaModulo.h"
#include "installer/modulo/ExtracaoModulo.h"
#include "installer/modulo/InstalacaoBanco.h"

#include "shared/ui/Informacao.h"
#include "shared/ui/ufrmProcessando.h"

#include "platform/Aplicacao.h"
#include "platform/Cores.h"
#include "platform/assinatura/AssinaturaEstacao.h"
#include "platform/dados/ModeloGrade.h"
#include "platform/dados/TClientDataSet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include <optional>

namespace korva::instalador {

namespace {

// The button's look: flat; teal with white text, orange under the mouse, light amber while
// pressed, silver with grey text when disabled.
QString EstiloBotaoExtrair() {
    // The three colours come from CorWindows. %1 serves both the normal and the default state, so
    // a default button looks the same as the others.
    return QString(R"(
QPushButton {
    background: %1; color: white; border: none; border-radius: 0;
    text-align: left; padding: 0 4px 0 2px;
}
QPushButton:default { background: %1; color: white; }
QPushButton:hover { background: %2; color: black; }
QPushButton:pressed { background: %3; color: black; }
QPushButton:disabled { background: silver; color: grey; }
)")
        .arg(korva::CorWindows(12030720).name(), korva::CorWindows(39422).name(),
             korva::CorWindows(8902396).name());
}

// The button's glyph: an arrow coming down into a tray, drawn in white.
QIcon GlifoExtrair() {
    // In a 16×16 transparent pixmap, a shaft at x = 8 runs from y 2 to 10 with a chevron head
    // ending at 10.5. A tray open at the top spans x 2 to 14 down to y 14.
    QPixmap glifo(16, 16);
    glifo.fill(Qt::transparent);
    QPainter p(&glifo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(8, 2), QPointF(8, 10));
    QPainterPath ponta;
    ponta.moveTo(4.5, 7);
    ponta.lineTo(8, 10.5);
    ponta.lineTo(11.5, 7);
    p.drawPath(ponta);
    p.drawPolyline(QPolygonF({QPointF(2, 10), QPointF(2, 14), QPointF(14, 14), QPointF(14, 10)}));
    return QIcon(glifo);
}

// The list's columns, then "INSTALADA": the version of the row's program that the record of the
// extraction folder lists as installed. Each row is marked as MarcaDaLinha says: bold when
// newer than the installed version, an icon with its tooltip in the first cell for a state that
// needs attention (its version not validly signed).
class ModeloModulos : public ModeloGrade {
public:
    using ModeloGrade::ModeloGrade;

    // Signatures are held by row position. A shorter or empty list leaves the rows beyond it with
    // no signature. Only the first column is announced as changed.
    void DefineAssinaturas(QList<korva::SituacaoAssinatura> porLinha) {
        assinaturas = std::move(porLinha);
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
    }

    // The whole table is announced as changed, because the INSTALADA column and the row marks
    // depend on this table.
    void DefineInstaladas(const QHash<QString, QString> &versoes) {
        instaladas = versoes;
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    const QHash<QString, QString> &Instaladas() const { return instaladas; }

    // Adds one column after the list's own, but none while the list has no columns, so an empty
    // model shows no lone INSTALADA column.
    int columnCount(const QModelIndex &pai = QModelIndex()) const override {
        const int colunas = ModeloGrade::columnCount(pai);
        return colunas == 0 ? 0 : colunas + 1;
    }
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override {
        // The extra column's index equals the list's column count; with 4 list columns it is
        // column 4.
        const bool instalada = indice.column() == ModeloGrade::columnCount();
        if (instalada && papel == Qt::DisplayRole)
            return instaladas.value(Texto(indice.row(), "EXECUTAVEL").toUpper());
        const QVariant marca = Marca(indice, papel);
        // For the extra column, roles other than display answer only the marks and never reach the
        // list model, which has no such column.
        if (marca.isValid() || instalada)
            return marca;
        return ModeloGrade::data(indice, papel);
    }
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override {
        if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole &&
            secao == ModeloGrade::columnCount())
            return QStringLiteral("INSTALADA");
        return ModeloGrade::headerData(secao, orientacao, papel);
    }

private:
    // Each lookup scans the header titles for the named column; a title not found gives an empty
    // text.
    QString Texto(int linha, const char *coluna) const {
        for (int c = 0; c < ModeloGrade::columnCount(); ++c)
            if (ModeloGrade::headerData(c, Qt::Horizontal).toString() == QLatin1String(coluna))
                return ModeloGrade::data(index(linha, c)).toString();
        return QString();
    }
    // Only the font role, on every column, and the decoration and tooltip roles, on the first
    // column, get marks. Each call rebuilds a Modulo from the row's MODULO, EXECUTAVEL and VERSAO
    // texts and asks MarcaDaLinha again.
    QVariant Marca(const QModelIndex &indice, int papel) const {
        const bool primeira = indice.column() == 0;
        if (papel != Qt::FontRole &&
            !(primeira && (papel == Qt::DecorationRole || papel == Qt::ToolTipRole)))
            return QVariant();
        Modulo linha;
        linha.nome = Texto(indice.row(), "MODULO");
        linha.executavel = Texto(indice.row(), "EXECUTAVEL");
        linha.versao = Texto(indice.row(), "VERSAO");
        // A row beyond the signature list is passed with no signature.
        const auto assinatura =
            indice.row() < assinaturas.size()
                ? std::optional<korva::SituacaoAssinatura>(assinaturas[indice.row()])
                : std::nullopt;
        const MarcaLinha marca = MarcaDaLinha(linha, instaladas, assinatura);
        if (papel == Qt::FontRole) {
            if (!marca.maisNova)
                return QVariant();
            QFont negrito;
            negrito.setBold(true);
            return negrito;
        }
        if (marca.atencao.isEmpty())
            return QVariant();
        if (papel == Qt::ToolTipRole)
            return marca.atencao;
        // The icon is reached only when the attention text is not empty.
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    }

    QHash<QString, QString> instaladas; // program in upper case -> version
    QList<korva::SituacaoAssinatura> assinaturas;
};

// The signature of each row's version, read with the list (the archives' bytes are checked when
// a module is extracted).
void MostraAssinaturas(ModeloGrade *modelo, TDMServer &servidor, const QList<Modulo> &modulos) {
    // One entry per module, in the order of modulos, which FormShow takes from the same list, so
    // entry i belongs to grid row i.
    QList<korva::SituacaoAssinatura> situacoes;
    try {
        for (const Modulo &m : modulos)
            situacoes
                << korva::AssinaturaDoModulo(servidor.SQLConnectionServer, m.id, m.versao).situacao;
    } catch (const korva::Erro &erro) {
        qCWarning(korvaInstalador).noquote()
            << "Não foi possível ler as assinaturas dos módulos:" << erro.mensagem();
        // A single failure drops every entry, so no row shows a partial result; the list itself
        // still shows.
        situacoes.clear();
    }
    // The cast holds because CriaComponentes builds this model as a ModeloModulos.
    static_cast<ModeloModulos *>(modelo)->DefineAssinaturas(situacoes);
}

ModeloModulos &Modelo(ModeloGrade *modelo) {
    return *static_cast<ModeloModulos *>(modelo);
}

void MostraInstaladas(ModeloGrade *modelo, const korva::CaminhoWindows &pastaExtracao) {
    // chopped(1) removes the trailing '/' that FormCreate appends, so "/opt/app/" becomes
    // "/opt/app".
    Modelo(modelo).DefineInstaladas(
        VersoesInstaladas(korva::CaminhoWindows(pastaExtracao.texto().chopped(1))));
}

} // namespace

TFrmConfigModulos::TFrmConfigModulos(QWidget *dono) : QWidget(dono) {
    setObjectName("FrmConfigModulos");
    setWindowTitle("Módulos do Sistema");
    resize(927, 318);
    // Fonte sizes are in pixels, matching the fixed geometry below.
    setFont(Fonte("Tahoma", 11));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    CriaComponentes();
    FormCreate();
}

TFrmConfigModulos::~TFrmConfigModulos() = default;

void TFrmConfigModulos::CriaComponentes() {
    auto *disposicao = new QVBoxLayout(this);
    disposicao->setContentsMargins(0, 0, 0, 0);
    disposicao->setSpacing(0);

    Panel8 = new QLabel("Módulos do Sistema", this);
    Panel8->setObjectName("Panel8");
    Panel8->setFixedHeight(48);
    Panel8->setAlignment(Qt::AlignCenter);
    Panel8->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel8->setFont(Fonte("Verdana", 16, true));
    Panel8->setStyleSheet(QString("QLabel#Panel8 { color: %1; }").arg(QColor(Qt::darkBlue).name()));
    disposicao->addWidget(Panel8);

    // The button is a child of the title label and is placed by absolute geometry over its left
    // side, outside the layout.
    BtnExtrairArquivo = new QPushButton("Extrair arquivo", Panel8);
    BtnExtrairArquivo->setObjectName("BtnExtrairArquivo");
    BtnExtrairArquivo->setGeometry(21, 11, 147, 28);
    BtnExtrairArquivo->setFlat(true);
    BtnExtrairArquivo->setFont(Fonte("Verdana", 13, true));
    BtnExtrairArquivo->setToolTip("Extrair arquivo do Servidor e criar atalho na área de trabalho");
    BtnExtrairArquivo->setIcon(GlifoExtrair());
    BtnExtrairArquivo->setIconSize(QSize(16, 16));
    BtnExtrairArquivo->setStyleSheet(EstiloBotaoExtrair());
    BtnExtrairArquivo->setCursor(Qt::PointingHandCursor);

    CDSModulos = new TClientDataSet(this);
    CDSModulos->setObjectName("CDSModulos");
    CDSArquivo = new TClientDataSet(this);
    CDSArquivo->setObjectName("CDSArquivo");
    // The grid model reads CDSModulos; CDSArquivo is a separate dataset handed to the extraction.
    DSModulos = new ModeloModulos(*CDSModulos, this);
    DSModulos->setObjectName("DSModulos");

    DbGrdModulos = new GradeDados(this);
    DbGrdModulos->setObjectName("DbGrdModulos");
    DbGrdModulos->setModel(DSModulos);
    disposicao->addWidget(DbGrdModulos);
    // The grid's current row is the list's current row.
    connect(DbGrdModulos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &atual) {
                if (atual.isValid())
                    CDSModulos->MoveTo(atual.row());
            });
    // RecNo counts from 1 while grid rows count from 0, hence the -1.
    connect(CDSModulos, &TClientDataSet::DadosAlterados, this, [this] {
        if (CDSModulos->Active() && !CDSModulos->IsEmpty())
            DbGrdModulos->setCurrentIndex(DSModulos->index(CDSModulos->RecNo() - 1, 0));
    });

    // Exceptions from the click, including the one rethrown after a failed extraction, are handled
    // by ExecutaEvento.
    connect(BtnExtrairArquivo, &QPushButton::clicked, this,
            [this] { korva::ExecutaEvento([this] { BtnExtrairArquivoClick(); }); });
    // Alt+E extracts the chosen row; the caption stays as it is.
    auto *atalho = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_E), this);
    // The shortcut works while focus is anywhere inside this page, not across the whole window.
    atalho->setContext(Qt::WidgetWithChildrenShortcut);
    connect(atalho, &QShortcut::activated, BtnExtrairArquivo, &QPushButton::click);
    setTabOrder(DbGrdModulos, BtnExtrairArquivo);
}

void TFrmConfigModulos::FormCreate() {
    // The extraction folder is the executable's folder, kept with a trailing '/'.
    gv_PastaExtracao = QCoreApplication::applicationDirPath() + '/';
}

void TFrmConfigModulos::showEvent(QShowEvent *evento) {
    QWidget::showEvent(evento);
    // FormShow runs on every show, so the list and the installed versions are read again each
    // time.
    korva::ExecutaEvento([this] { FormShow(); });
}

void TFrmConfigModulos::FormShow() {
    // Clearing first means a failed read leaves no stale modules for RegistraEscolhaVersao and
    // EscolhaDoModulo.
    modulos.clear();
    MostraInstaladas(DSModulos, korva::CaminhoWindows(gv_PastaExtracao));
    const bool lida = AbreListaModulos(*DMServer, *CDSModulos);
    if (lida) {
        modulos = ModulosDaLista(*CDSModulos);
        MostraAssinaturas(DSModulos, *DMServer, modulos);
        DbGrdModulos->AjustaColunas();
        // A negative row means no row is selected.
        const int inicial = LinhaInicial(modulos, Modelo(DSModulos).Instaladas());
        if (inicial >= 0)
            DbGrdModulos->setCurrentIndex(DSModulos->index(inicial, 0));
    }
    // Emitted whether or not the list was read.
    emit ListaLida(lida);
}

void TFrmConfigModulos::BtnExtrairArquivoClick() {
    // An inactive or empty list makes the click do nothing.
    if (!CDSModulos->Active() || CDSModulos->IsEmpty())
        return;
    // Confirmation comes before any change to the page, so answering No leaves everything
    // untouched.
    if (!ConfirmaVersao(ModuloAtual(*CDSModulos)))
        return;
    korva::Application().setCursor(korva::Cursor::Ampulheta);
    BtnExtrairArquivo->setEnabled(false);
    QPointer<QWidget> processando = AbreProcessando(this, "Carregando arquivo...", false, 100);
    // One pass of the message pump lets the window appear before the work blocks the thread;
    // afterwards each status change repaints it at once.
    korva::Application().ProcessMessages();
    CDSModulos->DisableControls();
    // termina restores the cursor, closes the processing window, re-enables the button and the
    // grid's updates. It runs on both paths before any signal or message, so the page is usable
    // when a box appears.
    const auto termina = [&] {
        korva::Application().setCursor(korva::Cursor::Padrao);
        FechaProcessando(processando);
        BtnExtrairArquivo->setEnabled(true);
        CDSModulos->EnableControls();
    };
    const korva::CaminhoWindows pasta = korva::CaminhoWindows(gv_PastaExtracao);
    std::optional<Modulo> modulo;
    FimExtracao fim;
    try {
        // The module is read inside the try block: if reading it fails, modulo stays empty and no
        // result is emitted.
        modulo = ModuloAtual(*CDSModulos);
        RegistraEscolhaVersao(modulos, *modulo);
        fim = ExtraiModulo(*DMServer, *CDSArquivo, pasta, *modulo,
                           [](const QString &texto) { AtualizaProcessando(texto); });
    } catch (...) {
        termina();
        // A failure is reported only for a module already known.
        if (modulo)
            emit ResultadoExtracao(EscolhaDoModulo(modulos, *modulo), false);
        throw; // the standard error box shows it; the downloaded archive stays
    }
    termina();
    // The installation writes its record on the result; the column reads it then.
    emit ResultadoExtracao(EscolhaDoModulo(modulos, *modulo), fim.completa());
    MostraInstaladas(DSModulos, pasta);
    InformaFimExtracao(fim, pasta);
}

bool TFrmConfigModulos::ConfirmaVersao(const Modulo &escolhido) const {
    // When a version is answered, the user is asked with No as the default button, and only Yes
    // continues; with no answer, extraction proceeds without a question.
    const auto instalada = VersaoSubstituidaPorAntiga(escolhido, Modelo(DSModulos).Instaladas());
    return !instalada ||
           korva::Application().MessageBox(
               PerguntaVersaoAntiga(escolhido, *instalada), korva::TituloPrograma,
               korva::MB_YESNO | korva::MB_ICONQUESTION | korva::MB_DEFBUTTON2) == korva::IDYES;
}

} // namespace korva::instalador
