#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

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

public slots:
    void BtnExtrairArquivoClick();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void FormCreate();
    void FormShow();
    void CriaComponentes();

    QLabel *Panel8;
    QPushButton *BtnExtrairArquivo;
    QTableView *DbGrdModulos;
};
