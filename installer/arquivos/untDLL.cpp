#include "installer/arquivos/untDLL.h"

#include "platform/Unidades.h"
#include "platform/VersaoArquivo.h"

QString ObtemVersaoArquivo(const QString &nomeArquivo, const QString &modo) {
    return korva::TextoVersaoArquivo(korva::NoHost(korva::CaminhoWindows(nomeArquivo)), modo);
}
