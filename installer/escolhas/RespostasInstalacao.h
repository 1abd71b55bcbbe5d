#pragma once

#include "installer/escolhas/Edicoes.h"

#include "platform/Caminho.h"
#include "platform/Erro.h"
#include "platform/assinatura/PoliticaAssinatura.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

namespace korva::instalador {

// A bad command line or answer file; the message names the option and what is wrong.
class ErroRespostas : public korva::Erro {
public:
    using Erro::Erro;
};

// The choices of an installation as the command line or an answer file give them, each absent
// until given. No password is ever among them.
struct RespostasInstalacao {
    std::optional<Edicao> sistema;
    std::optional<GeracaoFirebird> firebird;
    std::optional<QChar> unidade; // upper case
    std::optional<bool> dllsAntigas;
    std::optional<QString> apelido;
    std::optional<QString> servidor;
    std::optional<QString> banco;
    std::optional<QStringList> modulos; // program file names (EXECUTAVEL) to extract
    std::optional<bool> todosModulos;
    // What to do with a module version that is not validly signed.
    std::optional<korva::PoliticaAssinatura> assinatura;

    bool operator==(const RespostasInstalacao &) const = default;
};

// Names of the answers: the command-line options (--sistema) and the answer file's keys.
namespace resposta {
inline const QString Sistema = "sistema";
inline const QString Firebird = "firebird";
inline const QString Unidade = "unidade";
inline const QString DllsAntigas = "dlls-antigas";
inline const QString Apelido = "apelido";
inline const QString Servidor = "servidor";
inline const QString Banco = "banco";
inline const QString Modulo = "modulo";   // command line: one program, repeatable
inline const QString Modulos = "modulos"; // answer file: programs separated by ";"
inline const QString TodosModulos = "todos-modulos";
inline const QString Assinatura = "assinatura";
} // namespace resposta

// Sets the answer called nome from its text. Systems: Tondera (or Tondéra), Falcira, JOQ,
// without regard to case; Firebird: 1.5, 2.5; drive: one letter, a colon allowed after it;
// yes/no answers: sim, nao (or não); signatures: exige, avisa, ignora. Raises ErroRespostas for an
// unknown name or a value outside the answer's set.
void DefineResposta(RespostasInstalacao &respostas, const QString &nome, const QString &valor);

// The answers of base with every answer given in prioritarias put over them; the module
// choice (programs or all) counts as one answer.
RespostasInstalacao Sobrepoe(const RespostasInstalacao &base,
                             const RespostasInstalacao &prioritarias);

// The answer file: an INI file (Windows-1252, CR LF) with one section [INSTALACAO] holding a
// key per given answer, named as the options; a value with blanks at either end is quoted.
// Reading raises ErroRespostas for a missing or unreadable file, another section, an unknown
// key or a bad value. Writing replaces the file as a whole; raises korva::Erro when it cannot.
// The path is the text given on the command line: a host path, or a Windows path on a drive
// of the drive table; messages name it as given.
RespostasInstalacao LeArquivoRespostas(const korva::CaminhoWindows &caminho);
void GravaArquivoRespostas(const korva::CaminhoWindows &caminho,
                           const RespostasInstalacao &respostas);

} // namespace korva::instalador
