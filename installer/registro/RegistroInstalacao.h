#pragma once

#include "platform/Caminho.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace korva::instalador {

// What an installation left on a workstation, kept as <system folder>\KORVA_INSTALACAO.json
// (docs/esquemas/instalacao.schema.json describes it). Its entries keep the Windows path texts
// as the file stores them; LocaisRegistrados (LocalRegistrado.h) turns them into places.

// A file an installation wrote, with what it held then.
struct ArquivoRegistrado {
    QString caminho; // C:\KORVA\FALCIRA\KORVA_CLIENTE.INI
    qint64 tamanho = 0;
    QString sha256;   // lowercase hexadecimal
    QString operacao; // the description of the operation that wrote it
    bool operator==(const ArquivoRegistrado &) const = default;
};

// A module program extracted from the database.
struct ModuloRegistrado {
    int numero = 0; // UC_MODULOS.UC_IDMODULO
    QString nome;
    QString programa;
    QString versao;
    QString sha256Arquivo; // of the module's archive as the database stored it
    QStringList arquivos;  // the files extracted from it
    QString atalho;        // the launcher (a host path: desktops are outside the drive table)
    QDateTime quando;      // UTC
    QString assinatura;    // the archive's signature: valida, ausente, invalida (empty: unknown)
    QString idChave;       // the signing key's identifier, when signed
    bool operator==(const ModuloRegistrado &) const = default;
};

struct RegistroInstalacao {
    static constexpr int kVersaoEsquema = 2;
    int versaoEsquema = kVersaoEsquema;
    QString edicao;         // Tondera, Falcira or JOQ
    QString cliente;        // 1.5 or 2.5
    QString unidade;        // C
    QString versaoPrograma; // KORVA_INSTALL's version
    QList<ArquivoRegistrado> arquivos;
    QList<ModuloRegistrado> modulos;
    bool operator==(const RegistroInstalacao &) const = default;

    // Adds or replaces (same path, compared as Windows does: without case, "\\" and "/"
    // alike) a file; for many files, RegistraArquivos costs one pass.
    void RegistraArquivo(const ArquivoRegistrado &arquivo);
    // The same for each file in order: a later one of a path replaces an earlier one.
    void RegistraArquivos(const QList<ArquivoRegistrado> &novos);
    // Adds or replaces (same program, without case) a module; RegistraModulos for many.
    void RegistraModulo(const ModuloRegistrado &modulo);
    void RegistraModulos(const QList<ModuloRegistrado> &novos);
};

// The Windows path of a file of a module's list, as the record stores it: a bare name lives in
// the system folder.
korva::CaminhoWindows CaminhoDoModulo(const korva::CaminhoWindows &pastaSistema,
                                      const QString &registrado);

// True for a file the record lists that an administrator may edit, a configuration file (*.INI,
// without regard to case).
bool ArquivoConfiguracao(const QString &registrado);

// The record's Windows path: <system folder>\KORVA_INSTALACAO.json.
korva::CaminhoWindows CaminhoRegistro(const korva::CaminhoWindows &pastaSistema);

// A module's signature state as the record and the run's result write it: {"estado": "valida",
// "id_chave": "..."}, the key's identifier only when there is one.
QJsonObject JsonAssinatura(const ModuloRegistrado &modulo);

// The record of the system folder; nothing when there is none. Raises korva::Erro naming the
// file when it cannot be read or is not a record of a known schema version.
std::optional<RegistroInstalacao> LeRegistro(const korva::CaminhoWindows &pastaSistema);

// The record's file as GravaRegistro writes it (UTF-8 JSON).
QByteArray JsonDoRegistro(const RegistroInstalacao &registro);
// Writes the record through a fresh file renamed over the name, mode 0640.
void GravaRegistro(const korva::CaminhoWindows &pastaSistema, const RegistroInstalacao &registro);

// Size and SHA-256 of a file (a Windows path, or a host path a launcher has), read in bounded
// memory. Raises korva::Erro when it cannot be read.
ArquivoRegistrado ResumoArquivo(const korva::CaminhoWindows &caminho, const QString &operacao);
// Sizes and digests taken while files were written, by their path.
class ResumosConhecidos {
public:
    void Anota(const ArquivoRegistrado &resumo) { resumos.insert(resumo.caminho, resumo); }
    std::optional<ArquivoRegistrado> De(const korva::CaminhoWindows &caminho) const;

private:
    QHash<QString, ArquivoRegistrado> resumos;
};

// The same, from the size and digest taken while the file was written when there are some
// (nothing is read then), else read now.
ArquivoRegistrado ResumoArquivo(const korva::CaminhoWindows &caminho, const QString &operacao,
                                const std::optional<ArquivoRegistrado> &conhecido);

// The installed version of each module the system folder's record lists, by program name in
// upper case; empty without a readable record (the reason is logged).
QHash<QString, QString> VersoesInstaladas(const korva::CaminhoWindows &pastaSistema);

} // namespace korva::instalador
