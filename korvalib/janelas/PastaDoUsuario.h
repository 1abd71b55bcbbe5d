#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace korvalib {

// A folder of the running user's own, reached without following a link: the last name is
// opened with O_NOFOLLOW | O_DIRECTORY and checked with fstat (a folder, owned by the running
// user), and every file call goes through that descriptor, so a link or another user's folder
// put in its place is never written into, read from or changed. The folder is kept at mode
// 0700. Raises korva::Erro when it cannot be opened or is not the user's.
class PastaDoUsuario {
public:
    enum class Abertura { Existente, Cria };

    // Existente: a missing folder raises too; Cria: the folder (and those above it) is made.
    PastaDoUsuario(const QString &caminho, Abertura abertura);
    ~PastaDoUsuario();
    PastaDoUsuario(const PastaDoUsuario &) = delete;
    PastaDoUsuario &operator=(const PastaDoUsuario &) = delete;

    // Whether the folder exists at all (a link or anything else in its place counts).
    static bool Existe(const QString &caminho);

    int fd() const { return descritor; }
    const QString &caminho() const { return local; }
    QString arquivo(const QString &nome) const;

    // The names of the regular files of the folder whose names end with `sufixo`, sorted;
    // links and other kinds of entries are left out.
    QStringList arquivos(const QString &sufixo) const;
    // The size of a regular file of the folder; -1 when there is none of that name.
    qint64 tamanho(const QString &nome) const;
    // Whether the entry is a regular file owned by the running user.
    bool ehProprio(const QString &nome) const;

    // Reads a file the user wrote for themselves: a regular file owned by the running user, of
    // mode 0600, of at most `limite` bytes. Anything else is not read (nor waited on, as a
    // FIFO would make a reader wait): the answer is empty and `motivo` says why.
    std::optional<QByteArray> leProprio(const QString &nome, qint64 limite, QString *motivo) const;
    // Writes a file of mode 0600 whole: into a fresh file that then takes the name. Raises
    // korva::Erro.
    void grava(const QString &nome, const QByteArray &conteudo) const;
    // Renames inside the folder; false (errno set) on failure.
    bool renomeia(const QString &de, const QString &para) const;
    // Removes a file of the folder; false (errno set) on failure.
    bool remove(const QString &nome) const;

private:
    QString local;
    int descritor = -1;
};

} // namespace korvalib
