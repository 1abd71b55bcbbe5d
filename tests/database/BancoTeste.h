#pragma once

#include <QString>

// A product database made from database/*.sql on the running server, under a folder of its own
// that the server can reach; dropped (and its folder removed) at the end.
class BancoTeste {
public:
    // The database of the whole test program: made when first asked for, dropped after the
    // program's last test.
    static const BancoTeste &DoPrograma();

    BancoTeste();
    ~BancoTeste();
    BancoTeste(const BancoTeste &) = delete;
    BancoTeste &operator=(const BancoTeste &) = delete;

    // The folder (host path) and the database file in it.
    const QString &pasta() const { return pastaBanco; }
    QString arquivo() const { return pastaBanco + "/KORVA.FDB"; }
    // The location as the connection factory keeps it: "localhost:" and the file.
    QString local() const { return "localhost:" + arquivo(); }

    // Runs statements through isql-fb on the database (UTF-8 text); raises on failure. With
    // atendeEventos, this thread's event loop runs meanwhile, as a program's does while idle.
    void isql(const QString &comandos, bool atendeEventos = false) const;

private:
    QString pastaBanco;
};
