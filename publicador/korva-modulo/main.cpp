// korva-modulo: makes the keys of module publishers, signs module archives and publishes
// module versions in the product database. See ComandosModulo.h and the manual page.

#include "publicador/korva-modulo/ComandosModulo.h"

#include <QCoreApplication>

int main(int argc, char *argv[]) {
    QCoreApplication aplicacao(argc, argv);
    return korva::modulo::Executa(QCoreApplication::arguments().mid(1));
}
