#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class ExtracaoModulo;
class ModeloGrade;
class QLabel;
class QPushButton;
class QTableView;
class TClientDataSet;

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
    // After each "Extrair arquivo": the module's program and whether it was unpacked.
    void ResultadoExtracao(const QString &executavel, bool extraido);

public slots:
    void BtnExtrairArquivoClick();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void FormCreate();
    void FormShow();
    void CriaComponentes();
    // Downloads, unpacks and makes the launcher; true once the unpacking has completed.
    bool Extrai(ExtracaoModulo &extracao, QPointer<QWidget> &processando);
    void FechaProcessando(QPointer<QWidget> &processando);

    QLabel *Panel8;
    QPushButton *BtnExtrairArquivo;
    QTableView *DbGrdModulos;
    TClientDataSet *CDSModulos;
    TClientDataSet *CDSArquivo;
    ModeloGrade *DSModulos;
};
