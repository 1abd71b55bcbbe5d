#include "untDLL.h"

#include "Unidades.h"
#include "VersaoArquivo.h"

QString ObtemVersaoArquivo(const QString &nomeArquivo, const QString &modo) {
    QString caminhoHost;
    try {
        caminhoHost = korva::CaminhoHost(nomeArquivo);
    } catch (const korva::ErroUnidade &) {
        // a drive this workstation does not map holds no file: the zero version
    }
    return korva::TextoVersaoArquivo(caminhoHost, modo);
}
