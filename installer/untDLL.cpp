#include "untDLL.h"

#include "Unidades.h"
#include "VersaoArquivo.h"

QString ObtemVersaoArquivo(const QString &nomeArquivo, const QString &modo) {
    return korva::TextoVersaoArquivo(korva::CaminhoHost(nomeArquivo), modo);
}
