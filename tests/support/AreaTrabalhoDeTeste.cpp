#include "tests/support/AreaTrabalhoDeTeste.h"

AreaTrabalhoDeTeste::AreaTrabalhoDeTeste(const QString &pasta)
    : pasta(pasta), casa(qgetenv("HOME")), configuracao(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("HOME", (pasta + "/casa").toUtf8());
    qputenv("XDG_CONFIG_HOME", (pasta + "/config").toUtf8());
}

AreaTrabalhoDeTeste::~AreaTrabalhoDeTeste() {
    qputenv("HOME", casa);
    qputenv("XDG_CONFIG_HOME", configuracao);
}

QString AreaTrabalhoDeTeste::lancador(const QString &nome) const {
    return pasta + "/casa/Desktop/" + nome + ".desktop";
}
