// A program that uses a session connection (GetConnection) to the database named by
// KORVA_TESTE_BANCO_SESSAO and ends as programs end: status 0 when it connected, 3 when not.
// With --com-aplicacao it has an application object that goes before the program's own
// clean-up, as a library's goes when it is unloaded; without, it never has one.

#include "installer/database/untFirebird.h"

#include "shared/ui/AplicacaoGravadora.h"

#include "platform/dados/TSQLConnection.h"

#include <QCoreApplication>

#include <optional>

using namespace korva::instalador;

namespace {

struct AplicacaoDoPrograma {
    AplicacaoDoPrograma() { korva::InstalaGravadora(); }
    ~AplicacaoDoPrograma() { korva::InstalaAplicacao(nullptr); }
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication programa(argc, argv);
    std::optional<AplicacaoDoPrograma> aplicacao;
    if (QCoreApplication::arguments().contains(QStringLiteral("--com-aplicacao")))
        aplicacao.emplace();
    gv_Database = qEnvironmentVariable("KORVA_TESTE_BANCO_SESSAO");
    return TFirebird::GetConnection(1).Connected() ? 0 : 3;
}
