#include "platform/dados/SessaoBanco.h"

#include "platform/dados/EDatabaseError.h"
#include "platform/dados/MensagemServidor.h"
#include "platform/dados/TextoBanco.h"

#include <QStringDecoder>

#include <algorithm>

namespace korva {

void LevantaErroDbx(const DbxErro &erro, const QString &charset, const QString &sql) {
    // The driver's own texts are UTF-8. The server's come in the connection's set; without
    // one, as the metadata holds them (UTF-8), or as the bytes they are when not valid UTF-8.
    const bool latin1 = erro.totalCodigos > 0 && !charset.isEmpty() &&
                        charset.compare("NONE", Qt::CaseInsensitive) != 0 && !ConjuntoUtf8(charset);
    QString texto;
    if (latin1) {
        texto = DecodificaMensagemServidor(erro.texto);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        texto = utf8(QByteArrayView(erro.texto));
        if (utf8.hasError())
            texto = DecodificaMensagemServidor(erro.texto);
    }
    texto = texto.trimmed();
    throw EDatabaseError(sql.isEmpty() ? texto : SemPosicoesForaDoTexto(texto, sql), erro, texto);
}

bool ConjuntoUtf8(const QString &charset) {
    return charset.compare("UTF8", Qt::CaseInsensitive) == 0 ||
           charset.compare("UNICODE_FSS", Qt::CaseInsensitive) == 0;
}

SessaoBanco::SessaoBanco(const DbxDriver &driver, DbxConexao *conexao, QString charset, int dialeto)
    : tabela(driver), anexo(conexao), conjunto(std::move(charset)), utf8(ConjuntoUtf8(conjunto)),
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
        levanta(erro);
}

QByteArray SessaoBanco::codifica(const QString &sql) const {
    if (utf8)
        return sql.toUtf8();
    QByteArray bytes;
    qsizetype posicao = 0;
    if (!CodificaTextoBanco(sql, bytes, posicao))
        throw EDatabaseError(MensagemCaractereInvalido(sql, posicao, CampoDoCaractere(sql, posicao),
                                                       CaractereGravado(sql, posicao)));
    return bytes;
}

QByteArray SessaoBanco::codificaValor(const QString &texto, const QString &campo,
                                      bool gravado) const {
    if (utf8)
        return texto.toUtf8();
    QByteArray bytes;
    qsizetype posicao = 0;
    if (!CodificaTextoBanco(texto, bytes, posicao))
        throw EDatabaseError(MensagemCaractereInvalido(texto, posicao, campo, gravado));
    return bytes;
}

QString SessaoBanco::decodifica(const char *dados, qsizetype tamanho) const {
    if (tamanho < 0)
        tamanho = qsizetype(qstrlen(dados));
    return utf8 ? QString::fromUtf8(dados, tamanho) : DecodificaTextoBanco(dados, tamanho);
}

void SessaoBanco::defineLeituraCompartilhada(const std::shared_ptr<TransacaoBanco> &leitura) {
    leituraCompartilhada = leitura;
}

bool SessaoBanco::liberaObjetosEmUso(const DbxErro &erro) {
    constexpr long long kIscObjetoEmUso = 335544453;
    if (std::find(erro.codigos, erro.codigos + erro.totalCodigos, kIscObjetoEmUso) ==
        erro.codigos + erro.totalCodigos)
        return false;
    // The connection's own reference and this one: nothing else reads in it.
    const std::shared_ptr<TransacaoBanco> leitura = leituraCompartilhada.lock();
    if (!leitura || !leitura->ativa() || leitura.use_count() > 2)
        return false;
    leitura->confirma();
    return true;
}

void SessaoBanco::levanta(const DbxErro &erro, const QString &sql) const {
    LevantaErroDbx(erro, conjunto, sql);
}

TransacaoBanco::TransacaoBanco(std::shared_ptr<SessaoBanco> sessao, int isolamento,
                               int esperaBloqueios, bool somenteLeitura, bool confirmaAoLiberar)
    : sessaoBanco(std::move(sessao)), transacao(nullptr), implicita(confirmaAoLiberar) {
    DbxErro erro{};
    transacao = sessaoBanco->driver().iniciaTransacao(sessaoBanco->conexao(), isolamento,
                                                      esperaBloqueios, somenteLeitura, &erro);
    if (!transacao)
        sessaoBanco->levanta(erro);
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
    auto confirmou = [&] { return sessaoBanco->driver().confirma(transacao, &erro) == 0; };
    if (!confirmou() && !(sessaoBanco->liberaObjetosEmUso(erro) && confirmou()))
        sessaoBanco->levanta(erro);
    transacao = nullptr;
}

void TransacaoBanco::desfaz() {
    if (!transacao)
        return;
    DbxErro erro{};
    DbxTransacao *antes = transacao;
    transacao = nullptr;
    if (sessaoBanco->driver().desfaz(antes, &erro) != 0)
        sessaoBanco->levanta(erro);
}

bool TransacaoBanco::acompanhaServidor() {
    if (transacao && !sessaoBanco->driver().transacaoAtiva(transacao)) {
        DbxErro erro{};
        sessaoBanco->driver().desfaz(transacao, &erro); // only frees what the server ended
        transacao = nullptr;
    }
    return transacao != nullptr;
}

} // namespace korva
