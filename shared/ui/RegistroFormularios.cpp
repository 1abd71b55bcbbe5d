#include "shared/ui/RegistroFormularios.h"

#include "shared/ui/ufrmMensagem.h"
#include "shared/ui/ufrmProcessando.h"

#include "platform/Erro.h"

#include <QHash>

#include <functional>

namespace korva {

namespace {

using Criador = std::function<QWidget *(QWidget *)>;

template <class Formulario> std::pair<QString, Criador> Registro() {
    return {QString::fromLatin1(Formulario::staticMetaObject.className()),
            [](QWidget *dono) -> QWidget * { return new Formulario(dono); }};
}

const QHash<QString, Criador> &Classes() {
    static const QHash<QString, Criador> classes = {
        Registro<TFrmMensagem>(),
        Registro<TfrmProcessando>(),
    };
    return classes;
}

} // namespace

QWidget *CriaFormulario(const QString &nomeClasse, QWidget *dono) {
    const auto criador = Classes().constFind(nomeClasse);
    if (criador == Classes().cend())
        throw Erro("Classe de formulário não registrada: " + nomeClasse);
    return (*criador)(dono);
}

} // namespace korva
