#include "shared/ui/untZK_TextEdit.h"

#include "shared/ui/CaixaTexto.h"
#include "shared/ui/EnderecosAjuda.h"
#include "shared/ui/untLib_ZK_TratamentoTexto.h"

#include "platform/Aplicacao.h"
#include "platform/Cores.h"
#include "platform/Cp1252.h"
#include "platform/Erro.h"
#include "platform/ListaLinhas.h"
#include "platform/Unidades.h"

#include <QCompleter>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStringListModel>

using namespace korva;

namespace {

const QColor FundoSomenteLeitura(0xF4, 0xF4, 0xF4);
// Qt's "no limit" for the length of a line edit.
constexpr int SemLimite = 32767;

QString Folha(const EstiloCaixa &normal, const EstiloCaixa &foco) {
    const auto regra = [](const EstiloCaixa &e) {
        const QString borda =
            e.contorno ? QString("1px solid %1").arg(e.corBorda.name()) : QString("none");
        return QString("border: %1; background: %2;").arg(borda, e.corFundo.name());
    };
    return QString("QLineEdit { %1 padding: 0 2px; } QLineEdit:focus { %2 }")
        .arg(regra(normal), regra(foco));
}

Qt::KeyboardModifiers Modificadores(const QKeyEvent &evento) {
    return evento.modifiers() &
           (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// Caps Lock shows in a letter whose case is the opposite of what the Shift key asks for.
bool CapsLockLigado(const QKeyEvent &evento) {
    const QString texto = evento.text();
    if (texto.size() != 1 || !texto[0].isLetter() || texto[0].isUpper() == texto[0].isLower())
        return false;
    return texto[0].isUpper() != evento.modifiers().testFlag(Qt::ShiftModifier);
}

// Keys whose release never capitalises: Tab, Enter, Page Up, End, Left, Right.
bool TeclaIgnoradaAoCapitular(int tecla) {
    switch (tecla) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    default:
        return false;
    }
}

} // namespace

TZK_TextEdit::TZK_TextEdit(QWidget *parent) : QLineEdit(parent) {
    FEstilo = {CorWindows(13743256), Qt::white, true};
    FEstiloFoco = {CorWindows(7452927), CorWindows(13828095), true};
    setGeometry(85, y(), 400, 22);
    setFont(QFont("Verdana", 9, QFont::Bold));
    AplicaEstilo();

    FLookupItems = new QStringListModel(this);
    auto *completador = new QCompleter(FLookupItems, this);
    completador->setCompletionMode(QCompleter::InlineCompletion);
    completador->setCaseSensitivity(Qt::CaseInsensitive);
    setCompleter(completador);

    FLabel = new RotuloZK(parentWidget());
    SincronizaLabel();

    connect(this, &QLineEdit::textChanged, this, &TZK_TextEdit::PreencheAtalho);
    connect(this, &QLineEdit::editingFinished, this, &TZK_TextEdit::Valida);
    connect(this, &QLineEdit::textEdited, this, [this](const QString &texto) {
        if (FCharCase == ecNormal)
            return;
        const int posicao = cursorPosition();
        setText(NaCaixa(texto));
        setCursorPosition(posicao);
        setModified(true);
    });
}

TZK_TextEdit::~TZK_TextEdit() {
    delete FLabel.data();
}

void TZK_TextEdit::setArquivoLookUpItems(const QString &caminho) {
    if (caminho == FArquivoLookUpItems)
        return;
    FArquivoLookUpItems = caminho;
    CarregaHistorico(true);
}

void TZK_TextEdit::setCharCase(TEditCharCase valor) {
    FCharCase = valor;
    setText(NaCaixa(text()));
}

void TZK_TextEdit::setEstilo(const EstiloCaixa &estilo) {
    FEstilo = estilo;
    AplicaEstilo();
}

void TZK_TextEdit::setEstiloFoco(const EstiloCaixa &estilo) {
    FEstiloFoco = estilo;
    AplicaEstilo();
}

QStringList TZK_TextEdit::LookupItems() const {
    return FLookupItems->stringList();
}

void TZK_TextEdit::AplicaEstilo() {
    setStyleSheet(Folha(FEstilo, FEstiloFoco));
}

QString TZK_TextEdit::NaCaixa(const QString &texto) const {
    switch (FCharCase) {
    case ecUpperCase:
        return Maiusculas(texto);
    case ecLowerCase:
        return Minusculas(texto);
    default:
        return texto;
    }
}

bool TZK_TextEdit::event(QEvent *evento) {
    const bool resultado = QLineEdit::event(evento);
    switch (evento->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        LimitesAlterados();
        break;
    case QEvent::ParentChange:
        if (FLabel) {
            FLabel->setParent(parentWidget());
            SincronizaLabel();
        }
        break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        SincronizaLabel();
        break;
    default:
        break;
    }
    return resultado;
}

void TZK_TextEdit::LimitesAlterados() {
    PosicionaLabel();
    FEstilo.corFundo = isReadOnly() ? FundoSomenteLeitura : QColor(Qt::white);
    AplicaEstilo();
}

// The label shows with the edit, and never as a window of its own.
void TZK_TextEdit::SincronizaLabel() {
    if (FLabel)
        FLabel->setVisible(FLabel->parentWidget() && !isHidden());
}

void TZK_TextEdit::PosicionaLabel() {
    if (!FLabel)
        return;
    const int largura = FLabel->width();
    if (FPosicaoLabel == poslTop)
        FLabel->setGeometry(x(), y() - height() + 4, largura, height());
    else
        FLabel->setGeometry(x() - largura + 2, y(), largura, height());

    switch (FPosicaoLabel) {
    case poslLeft:
        FLabel->setTransparente(false);
        FLabel->setEstilo(RotuloZK::EstiloPadrao());
        FLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    case poslLeftSemContornoAlEsq:
    case poslLeftSemContornoAlDir:
    case poslTop: {
        FLabel->setTransparente(true);
        EstiloCaixa estilo = FLabel->Estilo();
        estilo.contorno = false;
        FLabel->setEstilo(estilo);
        if (FPosicaoLabel != poslTop)
            FLabel->setAlignment(
                (FPosicaoLabel == poslLeftSemContornoAlEsq ? Qt::AlignLeft : Qt::AlignRight) |
                Qt::AlignVCenter);
        break;
    }
    }
    SincronizaLabel();
}

void TZK_TextEdit::keyPressEvent(QKeyEvent *evento) {
    if (FSomenteLetras == slSim && !AceitaTecla(*evento))
        return;
    QLineEdit::keyPressEvent(evento);
}

// Letters-only typing: Ctrl+C and Ctrl+V pass (a paste is checked when the value is
// committed), control keys such as backspace pass, and a character that is not permitted is
// dropped after the message that names it.
bool TZK_TextEdit::AceitaTecla(const QKeyEvent &evento) {
    FPressionouCtrl_C_V = Modificadores(evento) == Qt::ControlModifier &&
                          (evento.key() == Qt::Key_C || evento.key() == Qt::Key_V);
    if (FPressionouCtrl_C_V)
        return true;
    const QString texto = evento.text();
    if (texto.isEmpty() || !texto[0].isPrint())
        return true;
    return ValidaSomenteLetras(Maiusculas(texto), true, "texto");
}

void TZK_TextEdit::keyReleaseEvent(QKeyEvent *evento) {
    QLineEdit::keyReleaseEvent(evento);
    if (FCapitular == capSim && FCharCase == ecNormal)
        Capitula(*evento);
}

void TZK_TextEdit::Capitula(const QKeyEvent &evento) {
    const Qt::KeyboardModifiers modificadores = Modificadores(evento);
    if (modificadores == Qt::ShiftModifier || modificadores == Qt::ControlModifier ||
        modificadores == Qt::AltModifier)
        return;
    if (TeclaIgnoradaAoCapitular(evento.key()) || !isModified() || CapsLockLigado(evento))
        return;
    const int posicao = cursorPosition();
    if (posicao != text().size())
        return;
    // Blanks typed before the first word stay as typed: only what follows them is capitalised
    // (capitalising the whole text would fold a run of them into one while typing).
    qsizetype brancos = 0;
    while (brancos < text().size() && text()[brancos] == u' ')
        ++brancos;
    const QString capitulado = text().left(brancos) + CapitulaTexto(text().mid(brancos));
    if (capitulado == text())
        return;
    setText(capitulado);
    setCursorPosition(qMin(posicao, int(capitulado.size())));
    setModified(true);
}

// "*" fills the field with asterisks, "." with dot-dash pairs, up to the maximum length (none:
// the field empties); the focus then moves on.
void TZK_TextEdit::PreencheAtalho() {
    if (FAutoCompletar != acSim || (text() != "*" && text() != "."))
        return;
    const int tamanho = maxLength() >= SemLimite ? 0 : maxLength();
    if (text() == "*")
        setText(QString(tamanho, '*'));
    else
        setText(QString(".-").repeated((tamanho + 1) / 2).left(tamanho));
    focusNextChild();
}

void TZK_TextEdit::focusInEvent(QFocusEvent *evento) {
    QLineEdit::focusInEvent(evento);
    setModified(false);
    if (!FArquivoLookUpItems.isEmpty())
        CarregaHistorico(false);
}

// A committed value (changed since the field was entered, then Enter or leaving the field):
// letters-only fields drop what is not permitted (after telling the user), the history file
// learns the value, and the caret goes to the end.
void TZK_TextEdit::Valida() {
    if (!isModified())
        return;
    setModified(false);
    if (FSomenteLetras == slSim && !text().trimmed().isEmpty() &&
        !ValidaSomenteLetras(text(), true, "texto")) {
        setText(RemoveNaoPermitidos(text()));
        if (isVisible() && isEnabled())
            setFocus();
    }
    if (!FArquivoLookUpItems.isEmpty())
        GravaHistorico();
    setCursorPosition(text().size());
}

void TZK_TextEdit::mouseReleaseEvent(QMouseEvent *evento) {
    QLineEdit::mouseReleaseEvent(evento);
    if (evento->button() != Qt::LeftButton)
        return;
    if (text().trimmed().isEmpty()) {
        deselect();
        setCursorPosition(0);
    }
    if (Application().cursor() == Cursor::Ajuda) {
        Application().setCursor(Cursor::Padrao);
        if (FHelpContext > 0)
            Application().AbreNoShell(EnderecoAjudaVariavel(FHelpContext));
    }
}

void TZK_TextEdit::CarregaHistorico(bool converteCaixa) {
    if (FArquivoLookUpItems.isEmpty())
        return;
    try {
        const CaminhoLocal arquivo = NoHost(CaminhoWindows(FArquivoLookUpItems));
        if (!QFileInfo::exists(arquivo.texto()))
            return;
        QStringList itens;
        for (const QByteArray &linha : CarregaLinhas(arquivo))
            itens.append(converteCaixa ? NaCaixa(DeCp1252(linha)) : DeCp1252(linha));
        FLookupItems->setStringList(itens);
    } catch (const Erro &) {
        // An unreadable history loads nothing.
    }
}

void TZK_TextEdit::GravaHistorico() {
    const QString valor = NaCaixa(text());
    QStringList itens = FLookupItems->stringList();
    if (itens.contains(valor))
        return;
    itens.append(valor);
    FLookupItems->setStringList(itens);
    QList<QByteArray> linhas;
    for (const QString &item : itens)
        linhas.append(ParaCp1252(item));
    try {
        SalvaLinhas(NoHost(CaminhoWindows(FArquivoLookUpItems)), linhas);
    } catch (const Erro &) {
        // The value stays in the list in memory.
    }
}
