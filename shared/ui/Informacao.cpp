#include "shared/ui/Informacao.h"

#include "platform/Aplicacao.h"

namespace korva {

void MostraInformacao(const QString &texto) {
    Application().MessageBox(texto, QString::fromLatin1(TituloPrograma),
                             MB_OK | MB_ICONINFORMATION);
}

} // namespace korva
