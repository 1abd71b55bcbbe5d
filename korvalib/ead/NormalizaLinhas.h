#pragma once

#include <string>
#include <string_view>

namespace korvalib {

// Turns the bytes of a text file, given in pieces, into its lines each followed by CR LF.
class NormalizaLinhas {
public:
    enum class Regra {
        // A text file read line by line: a line ends at LF or at CR LF, a CR not followed by
        // LF is dropped, and the byte 26 ends the text.
        LeituraTexto,
        // A file loaded as a list of lines: a line ends at CR LF, at CR or at LF.
        ListaLinhas,
    };

    explicit NormalizaLinhas(Regra regra) : regra(regra) {}

    // Appends the normalised form of the next piece of the file to `saida`.
    void processa(std::string_view pedaco, std::string &saida);
    // Appends the line end of a last line that had none.
    void termina(std::string &saida);

private:
    Regra regra;
    bool fimDoTexto = false;  // the byte 26 was read (LeituraTexto)
    bool linhaAberta = false; // a line has begun and not ended yet
    bool depoisDeCr = false;  // the last byte ended a line with CR (ListaLinhas)
};

} // namespace korvalib
