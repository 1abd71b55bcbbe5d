#include "SessaoBanco.h"

#include "EDatabaseError.h"

void LevantaErroDbx(const DbxErro &erro) {
    throw EDatabaseError(QString::fromUtf8(erro.texto).trimmed(), erro.codigo);
}

SessaoBanco::SessaoBanco(const DbxDriver &driver, DbxConexao *conexao, QString charset, int dialeto)
    : tabela(driver), anexo(conexao),
      utf8(charset.compare("UTF8", Qt::CaseInsensitive) == 0 ||
           charset.compare("UNICODE_FSS", Qt::CaseInsensitive) == 0),
      dialetoSql(dialeto) {}

SessaoBanco::~SessaoBanco() {
    if (anexo) {
        DbxErro erro{};
        tabela.desconecta(anexo, &erro);
    }
}

void SessaoBanco::desconecta() {
    DbxErro erro{};
    DbxConexao *conexao = anexo;
    anexo = nullptr;
    if (conexao && tabela.desconecta(conexao, &erro) != 0)
        LevantaErroDbx(erro);
}

QByteArray SessaoBanco::codifica(const QString &texto) const {
    return utf8 ? texto.toUtf8() : texto.toLatin1();
}

QString SessaoBanco::decodifica(const char *dados, qsizetype tamanho) const {
    return utf8 ? QString::fromUtf8(dados, tamanho) : QString::fromLatin1(dados, tamanho);
}

TransacaoBanco::TransacaoBanco(std::shared_ptr<SessaoBanco> sessao, int isolamento,
                               bool esperaBloqueios, bool somenteLeitura, bool confirmaAoLiberar)
    : sessaoBanco(std::move(sessao)), transacao(nullptr), implicita(confirmaAoLiberar) {
    DbxErro erro{};
    transacao = sessaoBanco->driver().iniciaTransacao(sessaoBanco->conexao(), isolamento,
                                                      esperaBloqueios, somenteLeitura, &erro);
    if (!transacao)
        LevantaErroDbx(erro);
}

TransacaoBanco::~TransacaoBanco() {
    if (!transacao || !sessaoBanco->conexao())
        return;
    DbxErro erro{};
    if (!implicita || sessaoBanco->driver().confirma(transacao, &erro) != 0)
        sessaoBanco->driver().desfaz(transacao, &erro);
}

void TransacaoBanco::confirma() {
    if (!transacao)
        throw EDatabaseError("Nenhuma transação ativa.");
    DbxErro erro{};
    if (sessaoBanco->driver().confirma(transacao, &erro) != 0)
        LevantaErroDbx(erro);
    transacao = nullptr;
}

void TransacaoBanco::desfaz() {
    if (!transacao)
        return;
    DbxErro erro{};
    DbxTransacao *antes = transacao;
    transacao = nullptr;
    if (sessaoBanco->driver().desfaz(antes, &erro) != 0)
        LevantaErroDbx(erro);
}
