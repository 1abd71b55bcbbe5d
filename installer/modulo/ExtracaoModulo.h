#pragma once

#include "platform/ExtracaoContinua.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace korva {
class Compactador;
class TClientDataSet;
} // namespace korva

namespace korva::instalador {

class TDMServer;

// A module program that the product database stores as a ZIP archive.
struct Modulo {
    int id = 0;         // UC_MODULOS.UC_IDMODULO
    QString nome;       // the launcher's name
    QString executavel; // file name of the module's program
    QString versao;     // UC_VERSAO.VERSAO: the stored version of this row
};

// The module list, one row per stored version: ID, MODULO, EXECUTAVEL, VERSAO.
QString ComandoListaModulos();
// The stored archive of one version of a module (the version text quoted, inner quotes doubled).
QString ComandoArquivoModulo(int idModulo, const QString &versao);

// Whether version a comes before version b in numeric order: up to four numbers separated by
// ".", a missing one counting as 0 ("1.0.0.10" after "1.0.0.9", "2.0" equal to "2.0.0.0"); a
// text that holds no number comes before every other.
bool VersaoAnterior(const QString &a, const QString &b);
// The newest version stored for the module number, among the rows of the list.
QString VersaoMaisRecente(const QList<Modulo> &lista, int idModulo);
// The row of the list that one module request names: PROGRAMA is the program's newest version,
// PROGRAMA=VERSAO that version (both compared without regard to case); nothing when the list
// lacks it.
std::optional<Modulo> ModuloDaLista(const QString &pedido, const QList<Modulo> &lista);
// The request as messages name it: "PROGRAMA" or "PROGRAMA versão VERSAO".
QString DescricaoPedido(const QString &pedido);

// Opens the module list in a client dataset through the module's provider "DSPConsulta".
// A database failure (a database without the module tables) has been shown by the module and
// is logged: false.
bool AbreListaModulos(TDMServer &modulo, TClientDataSet &cdsModulos);
// The module on the current row of the list.
Modulo ModuloAtual(const TClientDataSet &cdsModulos);
// Every row of the open list, in its order; the list is left on its first row.
QList<Modulo> ModulosDaLista(TClientDataSet &cdsModulos);
// Opens the archive of the module's version through the provider "DSPConsulta1": true when it
// opened and holds a row. A database failure has been shown by the module.
bool AbreArquivoModulo(TDMServer &modulo, TClientDataSet &cdsArquivo, const Modulo &escolhido);

// The archive's file name: the program's name with the extension of its last name replaced by
// ".ZIP" (appended when it has none). PAINEL.EXE gives PAINEL.ZIP.
QString NomeArquivoModulo(const QString &executavel);

// The steps that extract one module into a folder, each raising an error with its detail:
// the archive is written to <folder><program name with .ZIP>, opened, unpacked with stored
// paths ignored and existing files replaced, a desktop launcher named after the module is
// made for <folder><program>, and the archive is deleted. The folder is a Windows path (or a
// host folder) ending with its separator. Nothing is written outside it but the launcher.
class ExtracaoModulo {
public:
    // Raises korva::Erro when the program name is not a plain file name (empty, "." or "..",
    // holding a path separator, a drive colon or a control character).
    ExtracaoModulo(korva::CaminhoWindows pastaExtracao, Modulo modulo);
    ~ExtracaoModulo();
    ExtracaoModulo(const ExtracaoModulo &) = delete;
    ExtracaoModulo &operator=(const ExtracaoModulo &) = delete;

    const Modulo &modulo() const { return dados; }
    // The archive and the module's program.
    korva::CaminhoWindows ArquivoZip() const;
    korva::CaminhoWindows Programa() const;

    // Streams the ARQUIVO value of the dataset's current row into ArquivoZip() in bounded
    // memory, through a fresh file renamed over the name when complete, and meanwhile
    // extracts the entries that have arrived into hidden files (shown by Descompacta). Raises
    // EDatabaseError when the server fails and korva::Erro when the file cannot be written.
    void GravaArquivo(const TClientDataSet &cdsArquivo);
    // Opens the written archive; raises korva::ErroCompactacao when it is damaged.
    void Abre();
    // Unpacks every entry (putting in place what GravaArquivo extracted, when the archive's
    // directory confirms all of it); raises korva::ErroCompactacao when an entry fails or the
    // archive holds none. Entries before a failure stay extracted.
    void Descompacta();
    // Raises korva::Erro when the launcher cannot be written.
    void CriaAtalho();
    // After GravaArquivo: the SHA-256 of the archive written, taken while it arrived; nothing
    // when the overlapped extraction gave up on it.
    std::optional<QString> Sha256Arquivo();
    // After Descompacta: the files the overlapped extraction put in place, by name, with the
    // size and SHA-256 of what they were given; empty after the ordinary extraction.
    const QHash<QString, korva::ExtracaoContinua::ConteudoExtraido> &Extraidos() const {
        return extraidos;
    }
    // Closes the archive and deletes it; a failure to delete is logged.
    void ApagaArquivo();
    void Fecha();

private:
    korva::CaminhoWindows pasta;
    Modulo dados;
    std::unique_ptr<korva::Compactador> compactador;
    std::unique_ptr<korva::ExtracaoContinua> continua;
    QHash<QString, korva::ExtracaoContinua::ConteudoExtraido> extraidos;
};

} // namespace korva::instalador
