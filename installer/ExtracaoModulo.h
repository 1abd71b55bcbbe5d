#pragma once

#include <QString>

#include <memory>

class TClientDataSet;
class TDMServer;

namespace korva {
class Compactador;
}

// A module program that the product database stores as a ZIP archive.
struct Modulo {
    int id = 0;         // UC_MODULOS.UC_IDMODULO
    QString nome;       // the launcher's name
    QString executavel; // file name of the module's program
};

// The module list, one row per stored version: ID, MODULO, EXECUTAVEL, VERSAO.
QString ComandoListaModulos();
// The stored archives of a module; the first row counts.
QString ComandoArquivoModulo(int idModulo);

// Opens the module list in a client dataset through the module's provider "DSPConsulta".
// A database failure has been shown by the module: false.
bool AbreListaModulos(TDMServer &modulo, TClientDataSet &cdsModulos);
// The module on the current row of the list.
Modulo ModuloAtual(const TClientDataSet &cdsModulos);
// Opens the archive of a module through the provider "DSPConsulta1": true when it opened and
// holds a row. A database failure has been shown by the module.
bool AbreArquivoModulo(TDMServer &modulo, TClientDataSet &cdsArquivo, int idModulo);

// The archive's file name: the program's name with the extension of its last name replaced by
// ".ZIP" (appended when it has none). PAINEL.EXE gives PAINEL.ZIP.
QString NomeArquivoModulo(const QString &executavel);

// The steps that extract one module into a folder, each raising an error with its detail:
// the archive is written to <folder><program name with .ZIP>, opened, unpacked with stored
// paths ignored and existing files replaced, a desktop launcher named after the module is
// made for <folder><program>, and the archive is deleted. The folder is a Windows path text
// (or a host folder) ending with its separator. Nothing is written outside it but the launcher.
class ExtracaoModulo {
public:
    // Raises korva::Erro when the program name is not a plain file name (empty, "." or "..",
    // holding a path separator, a drive colon or a control character).
    ExtracaoModulo(QString pastaExtracao, Modulo modulo);
    ~ExtracaoModulo();
    ExtracaoModulo(const ExtracaoModulo &) = delete;
    ExtracaoModulo &operator=(const ExtracaoModulo &) = delete;

    const Modulo &modulo() const { return dados; }
    // Windows path text of the archive and of the module's program.
    QString ArquivoZip() const;
    QString Programa() const;

    // Streams the ARQUIVO value of the dataset's current row into ArquivoZip() in bounded
    // memory, through a fresh file renamed over the name when complete. Raises
    // EDatabaseError when the server fails and korva::Erro when the file cannot be written.
    void GravaArquivo(const TClientDataSet &cdsArquivo);
    // Opens the written archive; raises korva::ErroCompactacao when it is damaged.
    void Abre();
    // Unpacks every entry; raises korva::ErroCompactacao when an entry fails or the archive
    // holds none. Entries before a failure stay extracted.
    void Descompacta();
    // Raises korva::Erro when the launcher cannot be written.
    void CriaAtalho();
    // Closes the archive and deletes it; a failure to delete is logged.
    void ApagaArquivo();
    void Fecha();

private:
    QString pasta;
    Modulo dados;
    std::unique_ptr<korva::Compactador> compactador;
};
