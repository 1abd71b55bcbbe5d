#include "shared/ui/JanelaSQL.h"

#include "shared/ui/Informacao.h"

#include "platform/Aplicacao.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korva {

JanelaSQL::JanelaSQL(const QString &sql, QWidget *dono) : QDialog(dono), sql(sql) {
    setObjectName("FrmSQL");
    setWindowTitle(QString::fromLatin1(TituloPrograma) + " - SQL");
    resize(560, 320);

    auto *texto = new QPlainTextEdit(this);
    texto->setObjectName("MmSQL");
    texto->setReadOnly(true);
    texto->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    texto->setPlainText(sql);

    auto *copiar = new QPushButton("&Copiar", this);
    copiar->setObjectName("BtnCopiar");
    auto *fechar = new QPushButton("&Fechar", this);
    fechar->setObjectName("BtnFechar");
    fechar->setDefault(true);
    connect(copiar, &QPushButton::clicked, this, &JanelaSQL::BtnCopiarClick);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(copiar);
    botoes->addWidget(fechar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(texto);
    layout->addLayout(botoes);
}

void JanelaSQL::BtnCopiarClick() {
    Application().setTextoAreaTransferencia(sql);
    MostraInformacao("Comando SQL copiado para área de transferência.");
}

} // namespace korva
