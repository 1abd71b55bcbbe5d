// Database driver library: the Firebird part of the database layer, shipped in the current
// runtime archive and placed beside the installer. Its entry point hands the connection layer
// a table of operations built on the Firebird OO API; the client library is loaded at run
// time by the name the connection gives.

#include "platform/dados/DriverDbx.h"
#include "platform/dados/dbxfb/MensagemFirebird.h"
#include "platform/dados/dbxfb/SinaisPreservados.h"

#include <ibase.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <firebird/Interface.h>

using namespace Firebird;

namespace {

IMaster *mestre = nullptr;
// The classic API's SQLCODE and SQLSTATE of a status vector, from the same client library.
ISC_LONG(ISC_EXPORT *sqlcodeDe)(const ISC_STATUS *) = nullptr;
void(ISC_EXPORT *sqlstateDe)(char *, const ISC_STATUS *) = nullptr;
// Blob writes in 64 KB segments run at the client's best rate.
constexpr size_t kSegmentoEscrita = 65535;

struct Estado {
    CheckStatusWrapper status{mestre->getStatus()};
    ~Estado() { status.dispose(); }
    bool falhou() const { return (status.getState() & IStatus::STATE_ERRORS) != 0; }
};

// Copies the whole status into the caller's error: its message lines, every ISC code, the
// SQLCODE and the SQLSTATE.
bool Falhou(Estado &estado, DbxErro *erro) {
    if (!estado.falhou())
        return false;
    if (!erro)
        return true;
    *erro = {};
    const intptr_t *vetor = estado.status.getErrors();
    for (const intptr_t *p = vetor; *p != isc_arg_end;) {
        const intptr_t tipo = *p++;
        if (tipo == isc_arg_cstring)
            ++p; // a length before the text
        if (tipo == isc_arg_gds && erro->totalCodigos < DBX_MAXIMO_CODIGOS)
            erro->codigos[erro->totalCodigos++] = static_cast<long long>(*p);
        ++p;
    }
    erro->codigo = erro->totalCodigos > 0 ? int(erro->codigos[0]) : 0;
    if (sqlcodeDe)
        erro->sqlcode = int(sqlcodeDe(vetor));
    if (sqlstateDe) {
        char estadoSql[FB_SQLSTATE_SIZE] = {};
        sqlstateDe(estadoSql, vetor);
        std::snprintf(erro->sqlstate, sizeof erro->sqlstate, "%s", estadoSql);
    }
    mestre->getUtilInterface()->formatStatus(erro->texto, sizeof erro->texto - 1, &estado.status);
    erro->texto[sizeof erro->texto - 1] = '\0';
    return true;
}

void ErroProprio(DbxErro *erro, const std::string &texto) {
    if (!erro)
        return;
    *erro = {};
    std::snprintf(erro->texto, sizeof erro->texto, "%s", texto.c_str());
}

bool ClienteCarregado(DbxErro *erro) {
    if (mestre)
        return true;
    ErroProprio(erro, "biblioteca cliente do Firebird não carregada");
    return false;
}

} // namespace

// No statement outlives its caller's use: a statement kept prepared past it would keep the
// metadata it was prepared with (another client's new CHECK, NOT NULL or trigger skipped, a
// changed column read with its old type) and hold its tables in use against other clients'
// changes, and the server gives no cheap sign that the metadata changed.
struct DbxConexao {
    IAttachment *anexo;
};

struct DbxTransacao {
    ITransaction *transacao;
};

struct DbxComando {
    IAttachment *anexo = nullptr;
    IStatement *comando = nullptr;
    ITransaction *transacao = nullptr;
    IResultSet *cursor = nullptr;
    MensagemFirebird entrada;
    MensagemFirebird saida;
};

struct DbxBlob {
    IBlob *blob;
};

namespace {

// Frees a statement and its cursor on the client and the server.
void LiberaInterfaces(DbxComando *comando) {
    if (comando->cursor) {
        Estado estado;
        comando->cursor->close(&estado.status);
        if (estado.falhou())
            comando->cursor->release();
    }
    if (comando->comando)
        comando->comando->release();
    delete comando;
}

int CarregaCliente(const char *biblioteca, DbxErro *erro) {
    if (mestre)
        return 0;
    SinaisPreservados sinais;
    void *modulo = dlopen(biblioteca, RTLD_NOW | RTLD_GLOBAL);
    if (!modulo) {
        ErroProprio(erro,
                    std::string("biblioteca cliente do Firebird não encontrada: ") + biblioteca);
        return -1;
    }
    auto mestreDe = reinterpret_cast<IMaster *(*)()>(dlsym(modulo, "fb_get_master_interface"));
    if (!mestreDe) {
        ErroProprio(erro, std::string("biblioteca cliente do Firebird inválida: ") + biblioteca);
        return -1;
    }
    sqlcodeDe = reinterpret_cast<decltype(sqlcodeDe)>(dlsym(modulo, "isc_sqlcode"));
    sqlstateDe = reinterpret_cast<decltype(sqlstateDe)>(dlsym(modulo, "fb_sqlstate"));
    mestre = mestreDe();
    return 0;
}

// The attach parameters; the password is wiped from the buffer once used.
class ParametrosAnexo {
public:
    ParametrosAnexo(const DbxParametrosConexao &p, unsigned tipo, Estado &estado)
        : xpb(mestre->getUtilInterface()->getXpbBuilder(&estado.status, tipo, nullptr, 0)) {
        const bool servico = tipo == IXpbBuilder::SPB_ATTACH;
        if (p.usuario && *p.usuario)
            xpb->insertString(&estado.status, isc_dpb_user_name, p.usuario);
        if (p.senha && *p.senha)
            xpb->insertString(&estado.status, isc_dpb_password, p.senha);
        if (p.tempoLimiteSegundos > 0)
            xpb->insertInt(&estado.status, isc_dpb_connect_timeout, p.tempoLimiteSegundos);
        if (!servico) {
            if (p.papel && *p.papel)
                xpb->insertString(&estado.status, isc_dpb_sql_role_name, p.papel);
            if (p.charset && *p.charset)
                xpb->insertString(&estado.status, isc_dpb_lc_ctype, p.charset);
            xpb->insertInt(&estado.status, isc_dpb_sql_dialect, p.dialeto ? p.dialeto : 3);
        }
    }
    ~ParametrosAnexo() {
        CheckStatusWrapper status(mestre->getStatus());
        auto *dados = const_cast<unsigned char *>(xpb->getBuffer(&status));
        std::memset(dados, 0, xpb->getBufferLength(&status));
        status.dispose();
        xpb->dispose();
    }
    IXpbBuilder *xpb;
};

DbxConexao *Conecta(const DbxParametrosConexao *p, DbxErro *erro) {
    if (!ClienteCarregado(erro))
        return nullptr;
    Estado estado;
    ParametrosAnexo dpb(*p, IXpbBuilder::DPB, estado);
    if (Falhou(estado, erro))
        return nullptr;
    SinaisPreservados sinais;
    IAttachment *anexo = mestre->getDispatcher()->attachDatabase(
        &estado.status, p->banco, dpb.xpb->getBufferLength(&estado.status),
        dpb.xpb->getBuffer(&estado.status));
    if (Falhou(estado, erro))
        return nullptr;
    return new DbxConexao{anexo};
}

DbxConexao *CriaBanco(const DbxParametrosConexao *p, int tamanhoPagina, DbxErro *erro) {
    if (!ClienteCarregado(erro))
        return nullptr;
    Estado estado;
    ParametrosAnexo dpb(*p, IXpbBuilder::DPB, estado);
    if (tamanhoPagina > 0)
        dpb.xpb->insertInt(&estado.status, isc_dpb_page_size, tamanhoPagina);
    if (p->charset && *p->charset)
        dpb.xpb->insertString(&estado.status, isc_dpb_set_db_charset, p->charset);
    if (Falhou(estado, erro))
        return nullptr;
    SinaisPreservados sinais;
    IAttachment *anexo = mestre->getDispatcher()->createDatabase(
        &estado.status, p->banco, dpb.xpb->getBufferLength(&estado.status),
        dpb.xpb->getBuffer(&estado.status));
    if (Falhou(estado, erro))
        return nullptr;
    return new DbxConexao{anexo};
}

int Desconecta(DbxConexao *conexao, DbxErro *erro) {
    Estado estado;
    conexao->anexo->detach(&estado.status);
    const bool falhou = Falhou(estado, erro);
    if (falhou)
        conexao->anexo->release();
    delete conexao;
    return falhou ? -1 : 0;
}

int ExcluiBanco(DbxConexao *conexao, DbxErro *erro) {
    Estado estado;
    conexao->anexo->dropDatabase(&estado.status);
    if (Falhou(estado, erro))
        return -1; // still attached: the caller disconnects
    delete conexao;
    return 0;
}

DbxTransacao *IniciaTransacao(DbxConexao *conexao, int isolamento, int espera, int leitura,
                              DbxErro *erro) {
    std::vector<unsigned char> tpb{isc_tpb_version3,
                                   (unsigned char)(leitura ? isc_tpb_read : isc_tpb_write)};
    switch (isolamento) {
    case DBX_READ_COMMITTED:
        tpb.push_back(isc_tpb_read_committed);
        tpb.push_back(isc_tpb_rec_version);
        break;
    case DBX_SNAPSHOT:
        tpb.push_back(isc_tpb_consistency);
        break;
    default:
        tpb.push_back(isc_tpb_concurrency);
        break;
    }
    tpb.push_back(espera != 0 ? isc_tpb_wait : isc_tpb_nowait);
    if (espera > 0) {
        tpb.push_back(isc_tpb_lock_timeout);
        tpb.push_back(4);
        for (int deslocamento = 0; deslocamento < 32; deslocamento += 8)
            tpb.push_back((unsigned char)((unsigned(espera) >> deslocamento) & 0xFF));
    }
    Estado estado;
    ITransaction *transacao =
        conexao->anexo->startTransaction(&estado.status, unsigned(tpb.size()), tpb.data());
    if (Falhou(estado, erro))
        return nullptr;
    return new DbxTransacao{transacao};
}

int Confirma(DbxTransacao *transacao, DbxErro *erro) {
    if (!transacao->transacao) {
        ErroProprio(erro, "a transação já foi encerrada por um comando");
        return -1;
    }
    Estado estado;
    transacao->transacao->commit(&estado.status);
    if (Falhou(estado, erro))
        return -1;
    delete transacao;
    return 0;
}

int Desfaz(DbxTransacao *transacao, DbxErro *erro) {
    if (!transacao->transacao) { // a statement ended it on the server
        delete transacao;
        return 0;
    }
    Estado estado;
    transacao->transacao->rollback(&estado.status);
    const bool falhou = Falhou(estado, erro);
    if (falhou)
        transacao->transacao->release();
    delete transacao;
    return falhou ? -1 : 0;
}

int TransacaoAtiva(DbxTransacao *transacao) {
    return transacao->transacao != nullptr;
}

// The server answers the transaction that is current after the statement: after a COMMIT or
// a ROLLBACK text it is none, and the one passed in is already gone.
int64_t ExecutaDireto(DbxConexao *conexao, DbxTransacao *transacao, const char *sql, int dialeto,
                      DbxErro *erro) {
    if (!transacao->transacao) {
        ErroProprio(erro, "a transação já foi encerrada por um comando");
        return -1;
    }
    Estado estado;
    ITransaction *atual =
        conexao->anexo->execute(&estado.status, transacao->transacao, 0, sql, unsigned(dialeto),
                                nullptr, nullptr, nullptr, nullptr);
    if (Falhou(estado, erro))
        return -1;
    transacao->transacao = atual;
    return 0;
}

void LiberaComando(DbxComando *comando) {
    if (comando)
        LiberaInterfaces(comando);
}

// Prepares the text in the caller's transaction, with its messages.
DbxComando *Prepara(DbxConexao *conexao, DbxTransacao *transacao, const char *sql, int dialeto,
                    DbxErro *erro) {
    auto comando = std::make_unique<DbxComando>();
    comando->anexo = conexao->anexo;
    comando->transacao = transacao->transacao;
    Estado estado;
    comando->comando =
        comando->anexo->prepare(&estado.status, comando->transacao, 0, sql, unsigned(dialeto),
                                IStatement::PREPARE_PREFETCH_METADATA);
    if (Falhou(estado, erro))
        return nullptr;
    IMessageMetadata *entrada = comando->comando->getInputMetadata(&estado.status);
    IMessageMetadata *saida = comando->comando->getOutputMetadata(&estado.status);
    if (!Falhou(estado, erro)) {
        comando->entrada.preparaEntrada(entrada, estado.status);
        comando->saida.preparaSaida(saida, estado.status);
    }
    if (entrada)
        entrada->release();
    if (saida)
        saida->release();
    if (Falhou(estado, erro)) {
        LiberaInterfaces(comando.release());
        return nullptr;
    }
    return comando.release();
}

unsigned NumeroParametros(DbxComando *comando) {
    return comando->entrada.colunas();
}

// A new large object filled from a reader, in segments; its identifier goes into the parameter.
int DefineParametroFluxo(DbxComando *comando, unsigned indice,
                         int64_t (*le)(void *contexto, void *destino, size_t tamanho),
                         void *contexto, DbxErro *erro) {
    if (!comando->entrada.ehBlob(indice)) {
        ErroProprio(erro, "parâmetro " + std::to_string(indice + 1) + " não é um objeto grande");
        return -1;
    }
    Estado estado;
    ISC_QUAD id{};
    IBlob *blob = comando->anexo->createBlob(&estado.status, comando->transacao, &id, 0, nullptr);
    if (Falhou(estado, erro))
        return -1;
    std::vector<unsigned char> pedaco(kSegmentoEscrita);
    for (;;) {
        const int64_t lidos = le(contexto, pedaco.data(), pedaco.size());
        if (lidos < 0) {
            ErroProprio(erro, "falha ao ler os dados do objeto grande");
            blob->cancel(&estado.status);
            return -1;
        }
        if (lidos == 0)
            break;
        blob->putSegment(&estado.status, unsigned(lidos), pedaco.data());
        if (Falhou(estado, erro)) {
            Estado cancela;
            blob->cancel(&cancela.status);
            if (cancela.falhou())
                blob->release();
            return -1;
        }
    }
    blob->close(&estado.status); // releases the interface on success
    if (Falhou(estado, erro)) {
        blob->release();
        return -1;
    }
    comando->entrada.defineBlob(indice, id);
    return 0;
}

int DefineParametro(DbxComando *comando, unsigned indice, const char *texto, unsigned tamanho,
                    DbxErro *erro) {
    if (texto && comando->entrada.ehBlob(indice)) {
        struct Memoria {
            const char *dados;
            size_t resto;
        } memoria{texto, tamanho};
        auto le = [](void *contexto, void *destino, size_t maximo) -> int64_t {
            auto *m = static_cast<Memoria *>(contexto);
            const size_t n = std::min(maximo, m->resto);
            std::memcpy(destino, m->dados, n);
            m->dados += n;
            m->resto -= n;
            return int64_t(n);
        };
        return DefineParametroFluxo(comando, indice, le, &memoria, erro);
    }
    if (!comando->entrada.defineTexto(indice, texto, tamanho)) {
        ErroProprio(erro, "parâmetro " + std::to_string(indice + 1) + " longo demais");
        return -1;
    }
    return 0;
}

// Runs the statement: opens its cursor, or executes it and answers the rows it changed.
int64_t Executa(DbxComando *comando, DbxErro *erro) {
    Estado estado;
    const unsigned flags = comando->comando->getFlags(&estado.status);
    if (Falhou(estado, erro))
        return -1;
    if (flags & IStatement::FLAG_HAS_CURSOR) {
        comando->cursor = comando->comando->openCursor(
            &estado.status, comando->transacao, comando->entrada.metadados(),
            comando->entrada.buffer(), comando->saida.metadados(), 0);
        return Falhou(estado, erro) ? -1 : 0;
    }
    comando->comando->execute(&estado.status, comando->transacao, comando->entrada.metadados(),
                              comando->entrada.buffer(), comando->saida.metadados(),
                              comando->saida.buffer());
    if (Falhou(estado, erro))
        return -1;
    // A statement that answers one row without a cursor (EXECUTE PROCEDURE): that row is
    // the result set, delivered by the first fetch.
    comando->saida.marcaLinhaUnica(comando->saida.colunas() > 0);
    const int64_t linhas = int64_t(comando->comando->getAffectedRecords(&estado.status));
    return Falhou(estado, erro) ? -1 : linhas;
}

int TipoComando(DbxComando *comando) {
    Estado estado;
    const unsigned tipo = comando->comando->getType(&estado.status);
    return estado.falhou() ? 0 : int(tipo);
}

unsigned NumeroColunas(DbxComando *comando) {
    return comando->saida.colunas();
}

int Coluna(DbxComando *comando, unsigned indice, DbxColuna *coluna) {
    return comando->saida.coluna(indice, coluna) ? 0 : -1;
}

int Proxima(DbxComando *comando, DbxErro *erro) {
    if (!comando->cursor)
        return comando->saida.consomeLinhaUnica() ? 1 : 0;
    Estado estado;
    const int resultado = comando->cursor->fetchNext(&estado.status, comando->saida.buffer());
    if (Falhou(estado, erro))
        return -1;
    return resultado == IStatus::RESULT_OK ? 1 : 0;
}

int Valor(DbxComando *comando, unsigned indice, DbxValor *valor) {
    return comando->saida.valor(*mestre->getUtilInterface(), indice, valor) ? 0 : -1;
}

DbxBlob *AbreBlob(DbxConexao *conexao, DbxTransacao *transacao, const unsigned char id[8],
                  DbxErro *erro) {
    ISC_QUAD quad;
    std::memcpy(&quad, id, sizeof quad);
    Estado estado;
    IBlob *blob = conexao->anexo->openBlob(&estado.status, transacao->transacao, &quad, 0, nullptr);
    if (Falhou(estado, erro))
        return nullptr;
    return new DbxBlob{blob};
}

int64_t LeBlob(DbxBlob *blob, void *destino, size_t tamanho, DbxErro *erro) {
    auto *cursor = static_cast<unsigned char *>(destino);
    size_t lidos = 0;
    Estado estado;
    while (lidos < tamanho) {
        const unsigned pedido = unsigned(std::min<size_t>(tamanho - lidos, 65535));
        unsigned recebidos = 0;
        const int resultado =
            blob->blob->getSegment(&estado.status, pedido, cursor + lidos, &recebidos);
        if (Falhou(estado, erro))
            return -1;
        if (resultado == IStatus::RESULT_NO_DATA)
            break;
        lidos += recebidos;
    }
    return int64_t(lidos);
}

void FechaBlob(DbxBlob *blob) {
    Estado estado;
    blob->blob->close(&estado.status); // releases the interface on success
    if (estado.falhou())
        blob->blob->release();
    delete blob;
}

// Reads the text or integer items of a services answer.
int VersaoServidor(const DbxParametrosConexao *p, DbxVersaoServidor *versao, DbxErro *erro) {
    if (!ClienteCarregado(erro))
        return -1;
    Estado estado;
    ParametrosAnexo spb(*p, IXpbBuilder::SPB_ATTACH, estado);
    if (Falhou(estado, erro))
        return -1;
    const std::string servico =
        (p->banco && *p->banco) ? std::string(p->banco) + ":service_mgr" : "service_mgr";
    SinaisPreservados sinais;
    IService *gerente = mestre->getDispatcher()->attachServiceManager(
        &estado.status, servico.c_str(), spb.xpb->getBufferLength(&estado.status),
        spb.xpb->getBuffer(&estado.status));
    if (Falhou(estado, erro))
        return -1;
    const unsigned char pedidos[] = {isc_info_svc_server_version, isc_info_svc_implementation,
                                     isc_info_svc_version};
    unsigned char resposta[1024] = {};
    gerente->query(&estado.status, 0, nullptr, sizeof pedidos, pedidos, sizeof resposta, resposta);
    const bool falhou = Falhou(estado, erro);
    Estado saida;
    gerente->detach(&saida.status);
    if (saida.falhou())
        gerente->release();
    if (falhou)
        return -1;
    *versao = {};
    const unsigned char *p2 = resposta;
    const unsigned char *fim = resposta + sizeof resposta;
    auto inteiro = [](const unsigned char *b, int n) {
        int v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | b[i];
        return v;
    };
    while (p2 < fim && *p2 != isc_info_end) {
        const unsigned char item = *p2++;
        if (item == isc_info_svc_version) {
            versao->versaoServico = inteiro(p2, 4);
            p2 += 4;
            continue;
        }
        const int tamanho = inteiro(p2, 2);
        p2 += 2;
        char *destino = item == isc_info_svc_server_version   ? versao->versao
                        : item == isc_info_svc_implementation ? versao->implementacao
                                                              : nullptr;
        if (!destino || p2 + tamanho > fim)
            break;
        std::snprintf(destino, 256, "%.*s", tamanho, reinterpret_cast<const char *>(p2));
        p2 += tamanho;
    }
    return 0;
}

const DbxDriver tabela = {
    DBX_VERSAO_TABELA,
    CarregaCliente,
    Conecta,
    Desconecta,
    CriaBanco,
    ExcluiBanco,
    IniciaTransacao,
    Confirma,
    Desfaz,
    TransacaoAtiva,
    ExecutaDireto,
    Prepara,
    NumeroParametros,
    TipoComando,
    DefineParametro,
    DefineParametroFluxo,
    Executa,
    NumeroColunas,
    Coluna,
    Proxima,
    Valor,
    LiberaComando,
    AbreBlob,
    LeBlob,
    FechaBlob,
    VersaoServidor,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const DbxDriver *getSQLDriverINTERBASE() {
    return &tabela;
}
