#include "shared/ui/Traducoes.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

namespace korva {

namespace {

Q_LOGGING_CATEGORY(logTraducoes, "korva.traducoes")

} // namespace

void CarregaTraducoes() {
    static bool carregadas = false;
    if (carregadas || !QCoreApplication::instance())
        return;
    carregadas = true;
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brasil);
    auto *traducao = new QTranslator(QCoreApplication::instance());
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (traducao->load(brasil, "qtbase", "_", pasta))
        QCoreApplication::installTranslator(traducao);
    else
        qCWarning(logTraducoes).noquote()
            << "Tradução do Qt para o português não encontrada em" << pasta
            << "(pacote qt6-translations-l10n): os textos do Qt ficam em inglês.";
}

} // namespace korva
