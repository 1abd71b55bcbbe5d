#pragma once

#include "platform/dados/DriverDbx.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace korva {

// What an open connection shares with the transactions, commands and large objects made on
// it: the driver's table, the attachment handle and the way texts cross. The attachment is
// detached when the last holder lets go, so a large object read by a client dataset outlives
// a Close of its connection without dangling.
class TransacaoBanco;

class SessaoBanco {
public:
    SessaoBanco(const DbxDriver &driver, DbxConexao *conexao, QString charset, int dialeto);
    ~SessaoBanco();
    SessaoBanco(const SessaoBanco &) = delete;
    SessaoBanco &operator=(const SessaoBanco &) = delete;

    const DbxDriver &driver() const { return tabela; }
    DbxConexao *conexao() const { return anexo; }
    int dialeto() const { return dialetoSql; }

    // Texts to and from the server's bytes: UTF8 as UTF-8; any other set (ISO8859_1, none)
    // as the database's Latin-1 bytes, read with Windows-1252's characters at 0x80-0x9F. A
    // character that the database cannot hold raises EDatabaseError naming it and the field
    // (the column the statement writes it into or compares it with, or the parameter's name),
    // and whether the statement writes it or only uses it.
    QByteArray codifica(const QString &sql) const;
    QByteArray codificaValor(const QString &texto, const QString &campo, bool gravado) const;
    QString decodifica(const char *dados, qsizetype tamanho) const;
    // Raises EDatabaseError with the driver's error, the server's text decoded in this set;
    // for the failure of a statement, without the positions that lie outside its text.
    [[noreturn]] void levanta(const DbxErro &erro, const QString &sql = QString()) const;

    // Detaches now; raises EDatabaseError with the server's text when that fails.
    void desconecta();

    // The read-only transaction that the connection's reads share, while one lives. A
    // transaction that read a table keeps it in use: a change of its metadata is refused
    // until that transaction ends.
    void defineLeituraCompartilhada(const std::shared_ptr<TransacaoBanco> &leitura);
    // After a change refused because an object is in use: ends the shared read transaction
    // when only the connection holds it. Answers whether it did, so the change may be retried.
    bool liberaObjetosEmUso(const DbxErro &erro);

private:
    const DbxDriver &tabela;
    DbxConexao *anexo;
    QString conjunto;
    bool utf8;
    int dialetoSql;
    std::weak_ptr<TransacaoBanco> leituraCompartilhada;
};

// A transaction on a session. Released while still active it is rolled back, or committed
// when it was made implicitly for one reader (as the layer does for statements run outside
// an explicit transaction).
class TransacaoBanco {
public:
    // esperaBloqueios: seconds a write waits for a row another transaction holds (0 none, a
    // negative number as long as the lock lasts).
    TransacaoBanco(std::shared_ptr<SessaoBanco> sessao, int isolamento, int esperaBloqueios,
                   bool somenteLeitura, bool confirmaAoLiberar = false);
    ~TransacaoBanco();
    TransacaoBanco(const TransacaoBanco &) = delete;
    TransacaoBanco &operator=(const TransacaoBanco &) = delete;

    const std::shared_ptr<SessaoBanco> &sessao() const { return sessaoBanco; }
    DbxTransacao *handle() const { return transacao; }
    bool ativa() const { return transacao != nullptr; }

    void confirma();
    void desfaz();
    // After a statement that may have ended the transaction on the server (a COMMIT or
    // ROLLBACK text): the layer lets it go too. Answers whether it is still active.
    bool acompanhaServidor();

private:
    std::shared_ptr<SessaoBanco> sessaoBanco;
    DbxTransacao *transacao;
    bool implicita;
};

// Raises EDatabaseError carrying the driver's error, its texts decoded as they come for a
// connection of that character set; the message keeps no position outside the statement's
// text `sql` when given (the log's detail keeps the server's text whole).
[[noreturn]] void LevantaErroDbx(const DbxErro &erro, const QString &charset,
                                 const QString &sql = QString());
bool ConjuntoUtf8(const QString &charset);

} // namespace korva
