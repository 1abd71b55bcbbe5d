#include "tests/korvalib/JanelasKorva.h"

#include "korvalib/janelas/Mail.h"

#include <QFile>

namespace korva::teste {

TesteJanelas::TesteJanelas()
    : gravadora(InstalaGravadora()),
      estado("XDG_STATE_HOME", QFile::encodeName(pasta.arquivo("estado"))) {
    qputenv("KORVA_SUPORTE_EMAIL", Suporte);
    qputenv("KORVA_SUPORTE_EMAIL_COPIA", Copia);
    qputenv("KORVA_COPYRIGHT", Copyright);
    // Mail's flags are static and outlive each test, so every test starts with them reset.
    korvalib::Mail::EmailEnviado = false;
    korvalib::Mail::ModoRelatorioErro = false;
    korvalib::Mail::CopiaOculta.clear();
}

TesteJanelas::~TesteJanelas() {
    for (const char *nome : {"KORVA_SUPORTE_EMAIL", "KORVA_SUPORTE_EMAIL_COPIA", "KORVA_COPYRIGHT"})
        qunsetenv(nome);
}

QList<AplicacaoGravadora::Chamada> TesteJanelas::mensagens() const {
    return gravadora.chamadas(AplicacaoGravadora::Tipo::Mensagem);
}

} // namespace korva::teste
