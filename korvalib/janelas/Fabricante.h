#pragma once

#include <QString>

namespace korvalib {

// The maker's data shown in the library's windows and reports and used by the automatic error
// reports. Each is a setting read from the environment when used, with a default of ours:
//   KORVA_SUPORTE_EMAIL        support mailbox of the automatic reports
//   KORVA_SUPORTE_EMAIL_COPIA  second mailbox, blind copy of the automatic reports
//   KORVA_SUPORTE_NOME         support contact name
//   KORVA_SUPORTE_FONE         support telephone number
//   KORVA_COPYRIGHT            copyright line (maker and year)
struct Fabricante {
    QString nome; // the maker's name, as the fixed texts show it
    QString emailSuporte;
    QString emailCopia;
    QString nomeSuporte;
    QString foneSuporte;
    QString copyright;

    // "<nome do suporte> - Fone: <telefone>"
    QString contatoSuporte() const;
};

Fabricante DadosFabricante();

} // namespace korvalib
