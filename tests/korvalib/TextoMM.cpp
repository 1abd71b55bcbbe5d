#include "tests/korvalib/TextoMM.h"

#include "korvalib/memoria/KorvaMM.h"

namespace korva::teste {

TextoMM::TextoMM(const QByteArray &bytes)
    : texto(KorvaMM_CriaTexto(bytes.constData(), uint32_t(bytes.size()))) {}

TextoMM::~TextoMM() {
    KorvaMM_LiberaTexto(texto);
}

QByteArray TextoMM::bytes() const {
    return QByteArray(texto, qsizetype(KorvaMM_TamanhoTexto(texto)));
}

} // namespace korva::teste
