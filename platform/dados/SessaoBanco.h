#pragma once

#include "DriverDbx.h"

#include <QByteArray>
#include <QString>

#include <memory>

// What an open connection shares with the transactions, commands and large objects made on
// it: the driver's table, the attachment handle and the way texts cross. The attachment is
// detached when the last holder lets go, so a large object read by a client dataset outlives
// a Close of its connection without dangling.
class SessaoBanco {
public:
    SessaoBanco(const DbxDriver &driver, DbxConexao *conexao, QString charset, int dialeto);
    ~SessaoBanco();
    SessaoBanco(const SessaoBanco &) = delete;
    SessaoBanco &operator=(const SessaoBanco &) = delete;

    const DbxDriver &driver() const { return tabela; }
    DbxConexao *conexao() const { return anexo; }
    int dialeto() const { return dialetoSql; }

    // Texts to and from the server's bytes: ISO8859_1 (and no character set) as Latin-1,
    // UTF8 as UTF-8.
    QByteArray codifica(const QString &texto) const;
    QString decodifica(const char *dados, qsizetype tamanho) const;

    // Detaches now; raises EDatabaseError with the server's text when that fails.
    void desconecta();

private:
    const DbxDriver &tabela;
    DbxConexao *anexo;
    bool utf8;
    int dialetoSql;
};

// A transaction on a session. Released while still active it is rolled back, or committed
// when it was made implicitly for one reader (as the layer does for statements run outside
// an explicit transaction).
class TransacaoBanco {
public:
    TransacaoBanco(std::shared_ptr<SessaoBanco> sessao, int isolamento, bool esperaBloqueios,
                   bool somenteLeitura, bool confirmaAoLiberar = false);
    ~TransacaoBanco();
    TransacaoBanco(const TransacaoBanco &) = delete;
    TransacaoBanco &operator=(const TransacaoBanco &) = delete;

    const std::shared_ptr<SessaoBanco> &sessao() const { return sessaoBanco; }
    DbxTransacao *handle() const { return transacao; }
    bool ativa() const { return transacao != nullptr; }

    void confirma();
    void desfaz();

private:
    std::shared_ptr<SessaoBanco> sessaoBanco;
    DbxTransacao *transacao;
    bool implicita;
};

// Raises EDatabaseError carrying the driver's error text.
[[noreturn]] void LevantaErroDbx(const DbxErro &erro);
