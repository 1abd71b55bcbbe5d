#pragma once

#include "installer/modulo/ExtracaoModulo.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace korva {
class ModeloGrade;
class TClientDataSet;
} // namespace korva

namespace korva::instalador {

class GradeDados;

// The module page: lists the module programs that the product database stores and extracts
// the chosen one into gv_PastaExtracao, with a desktop launcher named after the module. The
// wizard shows it borderless inside its last page.
class TFrmConfigModulos : public QWidget {
    Q_OBJECT

public:
    explicit TFrmConfigModulos(QWidget *dono = nullptr);
    ~TFrmConfigModulos() override;

    // Folder, with its trailing separator, that receives the archives and their files: the
    // running program's folder until the wizard sets the system folder.
    QString gv_PastaExtracao;

signals:
    // Each time the page is shown: whether the module list could be read.
    void ListaLida(bool lida);
    // After each "Extrair arquivo": the choice as an answer file names it (the program, with
    // "=<version>" when an older row was chosen) and whether the module is complete (unpacked
    // with its launcher).
    void ResultadoExtracao(const QString &escolha, bool completa);

public slots:
    void BtnExtrairArquivoClick();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void FormCreate();
    void FormShow();
    void CriaComponentes();
    // Whether the chosen row may be extracted: a version older than the installed one only when
    // the person says so.
    bool ConfirmaVersao(const Modulo &escolhido) const;
    QList<Modulo> modulos; // the list's rows as read when the page was shown

    QLabel *Panel8;
    QPushButton *BtnExtrairArquivo;
    GradeDados *DbGrdModulos;
    TClientDataSet *CDSModulos;
    TClientDataSet *CDSArquivo;
    ModeloGrade *DSModulos;
};

} // namespace korva::instalador
