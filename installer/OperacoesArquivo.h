#pragma once

#include "Operacoes.h"

#include <QByteArray>

#include <sys/types.h>

// Makes one folder (its parent must exist), as CriaPasta does. Undo removes it again when this
// operation made it and it is empty.
class OpCriaPasta : public Operacao {
public:
    explicit OpCriaPasta(QString pasta);
    QString Descricao() const override;
    void executa() override;
    void desfaz() override;
    std::optional<QString> verifica() const override;
    bool Alterou() const override { return criada; }
    const QString &Pasta() const { return pasta; }

private:
    QString pasta;
    bool criada = false;
};

// Writes a whole file through a fresh file renamed over the name (never through a link). Undo
// gives a replaced file its previous bytes, mode and owner back, and removes a new one.
class OpGravaArquivo : public Operacao {
public:
    OpGravaArquivo(QString arquivo, QByteArray conteudo, bool desfazNaFalha);
    QString Descricao() const override;
    void executa() override;
    void desfaz() override;
    std::optional<QString> verifica() const override;
    bool DesfazNaFalha() const override { return desfazNaFalha; }
    QStringList Gravados() const override;
    bool Alterou() const override { return !anterior || anterior->bytes != conteudo; }

private:
    QString arquivo;
    QByteArray conteudo;
    bool desfazNaFalha;
    struct Anterior {
        QByteArray bytes;
        mode_t modo;
        uid_t dono;
        gid_t grupo;
    };
    std::optional<Anterior> anterior; // the file replaced, once executa ran
    bool executada = false;
};
