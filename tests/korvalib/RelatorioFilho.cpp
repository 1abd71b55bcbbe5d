// A program of its own that shows an error with its automatic report, as each of the
// applications sharing one outbox would: relatorio_filho <SMTP server> <subject suffix>.
// The test recorder answers its windows; the maker's mailboxes and the outbox come from the
// environment. Answers 0 once MostrarErro returned.
#include "tests/support/ServidorSMTPTeste.h"

#include "korvalib/janelas/MostrarError.h"

#include "shared/ui/AplicacaoGravadora.h"
#include "shared/ui/AplicacaoQt.h"

#include <cstdlib>

int main(int argc, char **argv) {
    if (argc != 3)
        return 2;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    korva::QApplicationKorva aplicacao(argc, argv);
    korva::InstalaGravadora();
    using korva::teste::ServidorSMTPTeste;
    korvalib::MostrarErro(QStringLiteral("Erro"), QString(), QString(), QString(), QString(),
                          QString::fromLatin1(ServidorSMTPTeste::Usuario),
                          QString::fromLatin1(ServidorSMTPTeste::Senha),
                          QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    return 0;
}
