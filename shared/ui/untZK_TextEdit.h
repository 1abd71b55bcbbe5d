#pragma once

#include "shared/ui/EstiloCaixa.h"
#include "shared/ui/RotuloZK.h"

#include <QLineEdit>
#include <QPointer>

class QStringListModel;

// The first value of each switch means yes.
enum TSomenteLetras { slSim, slNão };
enum TCapitular { capSim, capNão };
enum TAutoCompletar { acSim, acNão };
enum TPosicaoLabel { poslLeft, poslTop, poslLeftSemContornoAlEsq, poslLeftSemContornoAlDir };
// Case of what the editor holds: as typed, upper case or lower case.
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// The program's standard single-line input field. It owns a caption label (ZK_Label) that
// follows it on every move and resize in one of four placements, and offers four optional
// behaviours: letters-only input, name-style capitalisation while typing at the end of the
// text, a filler shortcut ("*" or "." fills the field) and a history file that feeds the
// type-ahead list and grows with every accepted value.
class TZK_TextEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TZK_TextEdit(QWidget *parent = nullptr);
    ~TZK_TextEdit() override;

    // The caption label; none once it has been destroyed.
    korva::RotuloZK *ZK_Label() const { return FLabel; }

    TSomenteLetras SomenteLetras() const { return FSomenteLetras; }
    void setSomenteLetras(TSomenteLetras valor) { FSomenteLetras = valor; }
    TCapitular Capitular() const { return FCapitular; }
    void setCapitular(TCapitular valor) { FCapitular = valor; }
    TAutoCompletar AutoCompletar() const { return FAutoCompletar; }
    void setAutoCompletar(TAutoCompletar valor) { FAutoCompletar = valor; }
    // Path of the history file (a Windows path text); loads it when it exists.
    QString ArquivoLookUpItems() const { return FArquivoLookUpItems; }
    void setArquivoLookUpItems(const QString &caminho);
    // Takes effect at the next move or resize.
    TPosicaoLabel PosicaoLabel() const { return FPosicaoLabel; }
    void setPosicaoLabel(TPosicaoLabel valor) { FPosicaoLabel = valor; }

    TEditCharCase CharCase() const { return FCharCase; }
    void setCharCase(TEditCharCase valor);
    // Help number of the field: a click in help mode opens its page when greater than 0.
    int HelpContext() const { return FHelpContext; }
    void setHelpContext(int numero) { FHelpContext = numero; }
    // Look when idle and when focused. The idle background follows the read-only state at
    // every move or resize: #F4F4F4 when read-only, white otherwise.
    korva::EstiloCaixa Estilo() const { return FEstilo; }
    void setEstilo(const korva::EstiloCaixa &estilo);
    korva::EstiloCaixa EstiloFoco() const { return FEstiloFoco; }
    void setEstiloFoco(const korva::EstiloCaixa &estilo);
    // The type-ahead list.
    QStringList LookupItems() const;

    // Places the label beside the edit as PosicaoLabel says.
    void PosicionaLabel();

protected:
    bool event(QEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void keyReleaseEvent(QKeyEvent *evento) override;
    void focusInEvent(QFocusEvent *evento) override;
    void mouseReleaseEvent(QMouseEvent *evento) override;

private:
    void LimitesAlterados();
    void SincronizaLabel();
    void AplicaEstilo();
    bool AceitaTecla(const QKeyEvent &evento);
    void Capitula(const QKeyEvent &evento);
    void PreencheAtalho();
    void Valida();
    void GravaHistorico();
    void CarregaHistorico(bool converteCaixa);
    QString NaCaixa(const QString &texto) const;

    QPointer<korva::RotuloZK> FLabel;
    TSomenteLetras FSomenteLetras = slNão;
    TCapitular FCapitular = capNão;
    TAutoCompletar FAutoCompletar = acNão;
    TPosicaoLabel FPosicaoLabel = poslLeft;
    QString FArquivoLookUpItems;
    bool FPressionouCtrl_C_V = false;

    TEditCharCase FCharCase = ecNormal;
    int FHelpContext = 0;
    korva::EstiloCaixa FEstilo;
    korva::EstiloCaixa FEstiloFoco;
    QStringListModel *FLookupItems;
};
