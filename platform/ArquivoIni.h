#pragma once

#include "platform/Caminho.h"

#include <QString>
#include <QStringList>

namespace korva {

// An INI file with the semantics of the Windows profile API: section and key names compared
// trimmed and without regard to case; a value read is trimmed and loses one pair of matching
// surrounding quotes; a missing key reads as the default. Writing replaces a key's value in place
// or adds the key at the end of its section, adding the section at the end of the file when
// missing, and creates the file when missing. Text on disk is Windows-1252 with CR LF line ends;
// every rewrite goes to a fresh file renamed over the original (never written through a link). Each
// call reads the file afresh, as the profile API does. Errors name the file as the user knows it.
class ArquivoIni {
public:
    explicit ArquivoIni(CaminhoLocal caminho);

    const CaminhoLocal &caminho() const { return caminhoArquivo; }

    QString LeTexto(const QString &secao, const QString &chave,
                    const QString &padrao = QString()) const;
    // The section names, and the key names of a section, in file order (the first of names
    // written twice); empty when the file or the section is missing. Raise Erro when the file
    // exists but cannot be read.
    QStringList Secoes() const;
    QStringList Chaves(const QString &secao) const;
    // Raises Erro when the file cannot be written, and before writing anything when the
    // section, the key or the value holds a line break (CR or LF), which would start new lines
    // or sections, or when a name would not read back: a section name holding "]", a key name
    // holding "=" or starting with "[". Names are written trimmed.
    void GravaTexto(const QString &secao, const QString &chave, const QString &valor);

private:
    CaminhoLocal caminhoArquivo;
};

} // namespace korva
