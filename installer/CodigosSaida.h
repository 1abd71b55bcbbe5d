#pragma once

#include <QList>
#include <QString>

// How KORVA_INSTALL ends, the same with and without windows: the program's exit code.
enum CodigoSaida {
    csInstalado = 0,           // installation complete
    csErroInesperado = 1,      // an error outside every step
    csOpcoesInvalidas = 2,     // bad command line, answer file or drive table
    csPastaNaoCriada = 3,      // a folder of the system tree could not be created
    csFalhaDescompactacao = 4, // a runtime archive could not be written or unpacked
    csFalhaConexao = 5,        // the connection files or the database connection failed
    csFalhaModulo = 6,         // a module could not be found or extracted
    csCancelado = 7,           // the window was closed before the end
};

struct DescricaoSaida {
    CodigoSaida codigo;
    QString texto;
};

// Every exit code with its meaning, in numeric order, as --help and the README list them.
const QList<DescricaoSaida> &CodigosDeSaida();
