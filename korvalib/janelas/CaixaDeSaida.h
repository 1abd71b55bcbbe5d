#pragma once

#include "platform/smtp/MensagemEmail.h"

#include <QList>
#include <QString>

#include <memory>

namespace korvalib {

class PastaDoUsuario;

// A report kept in the outbox: its file's name and the message it holds (subject and body;
// never a sender, and never recipients: a kept report goes to the library's own ones).
struct RelatorioPendente {
    QString arquivo;
    korva::MensagemEmail mensagem;
};

// The outbox of the automatic error reports that could not be sent: one file per report
// (JSON: subject, body lines, when it was kept; never a sender, a password or a recipient),
// mode 0600, in a folder of the running user's own, mode 0700, that is never a link. Only such
// files of the user's own are read: anything else in the folder (another user's file, a link,
// a file others may read) is left alone and logged, and a folder that is a link or another
// user's is not used at all. Files of older versions that named recipients are read, their
// recipients ignored.
// Bounded in number and bytes: keeping a report drops the oldest ones beyond the bounds (never
// the one just kept), logging each.
// Sending is one program at a time: a sender holds the lock file ".envio" of the folder (flock,
// never waited for) and takes each report out of the box by renaming it before it goes out, so
// that no report goes twice and none is lost when a send fails.
struct LimitesCaixaDeSaida {
    int relatorios = 50;
    qint64 bytes = 2 * 1024 * 1024;
};

class CaixaDeSaida {
public:
    using Limites = LimitesCaixaDeSaida;

    explicit CaixaDeSaida(const QString &pasta = PastaPadrao(), Limites limites = {});

    // $XDG_STATE_HOME/korva/caixa-de-saida ($HOME/.local/state when XDG_STATE_HOME is unset).
    static QString PastaPadrao();
    // The name of the senders' lock file in the folder.
    static QString ArquivoTrava();

    // Keeps a report. Raises korva::Erro when the folder or the file cannot be written, or the
    // folder is not the user's own.
    void guarda(const korva::MensagemEmail &mensagem);
    // The kept reports, oldest first; a file that is not read is skipped and logged.
    QList<RelatorioPendente> pendentes() const;

    // The turn of one sender: while it lives no other program sends from the box.
    class Envio {
    public:
        ~Envio();
        // The reports waiting when the turn began, oldest first.
        const QList<RelatorioPendente> &pendentes() const { return lista; }
        // Takes a report out of the box before it is sent; false when it is gone already.
        bool reserva(const RelatorioPendente &relatorio);
        // The reserved report went out: its file is removed.
        void enviado(const RelatorioPendente &relatorio);
        // The reserved report did not go out: it goes back into the box.
        void devolve(const RelatorioPendente &relatorio);

    private:
        friend class CaixaDeSaida;
        Envio(std::unique_ptr<PastaDoUsuario> pasta, int trava, QList<RelatorioPendente> lista);

        std::unique_ptr<PastaDoUsuario> pasta;
        int trava;
        QList<RelatorioPendente> lista;
    };
    // Begins a sender's turn; none when another program is sending from the box now, or the
    // box is missing or cannot be used (logged).
    std::unique_ptr<Envio> iniciaEnvio() const;

private:
    std::unique_ptr<PastaDoUsuario> abre(bool cria) const;
    QList<RelatorioPendente> le(const PastaDoUsuario &caixa) const;
    void respeitaLimites(const PastaDoUsuario &caixa, const QString &novo);

    QString pasta;
    Limites limites;
};

} // namespace korvalib
