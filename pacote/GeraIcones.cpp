// Writes the wizard's icon, the product mark of its window, as PNG files of the freedesktop
// icon theme: <folder>/<size>x<size>/apps/<name>.png for each size given.
//
//   korva_icones <folder> <name> <size>...
#include "installer/assistente/Logotipos.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

using namespace korva::instalador;

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList argumentos = app.arguments();
    if (argumentos.size() < 4) {
        std::fprintf(stderr, "uso: korva_icones PASTA NOME TAMANHO...\n");
        return 2;
    }
    const QString pasta = argumentos[1], nome = argumentos[2];
    for (const QString &texto : argumentos.mid(3)) {
        bool numero = false;
        const int lado = texto.toInt(&numero);
        if (!numero || lado < 8) {
            std::fprintf(stderr, "tamanho inválido: %s\n", qPrintable(texto));
            return 2;
        }
        const QString destino = QString("%1/%2x%2/apps").arg(pasta).arg(lado);
        if (!QDir().mkpath(destino) ||
            !LogotipoQuadrado(lado, lado).save(destino + "/" + nome + ".png", "PNG")) {
            std::fprintf(stderr, "não foi possível gravar o ícone em %s\n", qPrintable(destino));
            return 1;
        }
    }
    return 0;
}
