/*
 * Maps a Windows path text to the host through the drive table and hands it to the platform's
 * version reader.
 */
#include "installer/arquivos/untDLL.h"

#include "platform/Unidades.h"
#include "platform/VersaoArquivo.h"

namespace korva::instalador {

QString ObtemVersaoArquivo(const QString &nomeArquivo, const QString &modo) {
    return korva::TextoVersaoArquivo(korva::NoHost(korva::CaminhoWindows(nomeArquivo)), modo);
}

} // namespace korva::instalador
