#pragma once

// The table of operations that a database driver library hands to the connection layer. The
// library exports one C function (named by the connection's GetDriverFunc) that answers a
// pointer to a static DbxDriver. Every handle is opaque; every call that can fail fills a
// DbxErro and answers a negative value or a null handle. Texts are NUL-terminated bytes in the
// connection's character set.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DBX_VERSAO_TABELA 2u

typedef struct DbxConexao DbxConexao;
typedef struct DbxTransacao DbxTransacao;
typedef struct DbxComando DbxComando;
typedef struct DbxBlob DbxBlob;

#define DBX_MAXIMO_CODIGOS 20

typedef struct DbxErro {
    int codigo;       /* the first ISC code of the server's status, 0 for the driver's own */
    int sqlcode;      /* the status's SQLCODE, 0 when none */
    char sqlstate[8]; /* the status's SQLSTATE, empty when none */
    int totalCodigos; /* how many of codigos are filled */
    long long codigos[DBX_MAXIMO_CODIGOS]; /* every ISC code of the status, in order */
    char texto[4096];                      /* the server's message lines, joined by line feeds */
} DbxErro;

/* How to attach: the attach string and the attach parameters. */
typedef struct DbxParametrosConexao {
    const char *banco; /* "server:path" */
    const char *usuario;
    const char *senha;
    const char *papel;       /* role, may be empty */
    const char *charset;     /* lc_ctype, may be empty */
    int dialeto;             /* SQL dialect, 3 */
    int tempoLimiteSegundos; /* connect time-out; 0 leaves the client's own */
} DbxParametrosConexao;

enum DbxIsolamento { DBX_READ_COMMITTED = 0, DBX_REPEATABLE_READ = 1, DBX_SNAPSHOT = 2 };

/* Kinds of prepared statement that end or begin a transaction (the server's own numbers). */
enum DbxTipoComando {
    DBX_COMANDO_INICIA_TRANSACAO = 9,
    DBX_COMANDO_CONFIRMA = 10,
    DBX_COMANDO_DESFAZ = 11
};

enum DbxTipo {
    DBX_NULO = 0,
    DBX_TEXTO = 1,    /* bytes, length given */
    DBX_INTEIRO = 2,  /* int64 with a decimal scale (value * 10^escala) */
    DBX_REAL = 3,     /* double */
    DBX_DATAHORA = 4, /* DbxDataHora */
    DBX_DATA = 5,     /* DbxDataHora, time part zero */
    DBX_HORA = 6,     /* DbxDataHora, date part zero */
    DBX_BLOB = 7,     /* 8-byte blob identifier, valid in the transaction that read it */
    DBX_BOOLEANO = 8  /* int64 0 or 1 */
};

typedef struct DbxDataHora {
    int ano, mes, dia, hora, minuto, segundo, decimosMilesimo;
} DbxDataHora;

typedef struct DbxColuna {
    const char *nome; /* alias as the statement names it */
    int tipo;         /* DbxTipo */
    int escala;       /* for DBX_INTEIRO */
    int subtipo;      /* blob subtype: 1 text, else binary */
    unsigned tamanho; /* declared length in bytes for texts */
} DbxColuna;

/* A value of the current row; points into the driver's row buffer until the next fetch. */
typedef struct DbxValor {
    int tipo;          /* DBX_NULO when the value is NULL */
    const char *texto; /* DBX_TEXTO */
    unsigned tamanho;  /* DBX_TEXTO length; 8 for DBX_BLOB */
    int64_t inteiro;   /* DBX_INTEIRO, DBX_BOOLEANO */
    int escala;
    double real;           /* DBX_REAL */
    DbxDataHora dataHora;  /* DBX_DATAHORA, DBX_DATA, DBX_HORA */
    unsigned char blob[8]; /* DBX_BLOB */
} DbxValor;

typedef struct DbxVersaoServidor {
    char versao[256];
    char implementacao[256];
    int versaoServico;
} DbxVersaoServidor;

typedef struct DbxDriver {
    unsigned versaoTabela; /* DBX_VERSAO_TABELA */

    /* Loads the client library (a file name or path); once per process. */
    int (*carregaCliente)(const char *bibliotecaCliente, DbxErro *erro);

    DbxConexao *(*conecta)(const DbxParametrosConexao *parametros, DbxErro *erro);
    int (*desconecta)(DbxConexao *conexao, DbxErro *erro); /* frees the handle in any case */
    /* Creates an empty database and attaches to it; removes one (the handle is freed). */
    DbxConexao *(*criaBanco)(const DbxParametrosConexao *parametros, int tamanhoPagina,
                             DbxErro *erro);
    int (*excluiBanco)(DbxConexao *conexao, DbxErro *erro);

    /* esperaBloqueios: 0 a write that meets a locked row fails at once, a positive number
       waits up to that many seconds, a negative one waits as long as the lock lasts. */
    DbxTransacao *(*iniciaTransacao)(DbxConexao *conexao, int isolamento, int esperaBloqueios,
                                     int somenteLeitura, DbxErro *erro);
    int (*confirma)(DbxTransacao *transacao, DbxErro *erro); /* frees on success */
    int (*desfaz)(DbxTransacao *transacao, DbxErro *erro);   /* frees in any case */
    /* 1 while the transaction lives on the server, 0 once a statement ended it. */
    int (*transacaoAtiva)(DbxTransacao *transacao);

    /* Runs a statement without parameters or result set in one exchange; answers 0 or -1.
       A statement that ends the transaction (COMMIT, ROLLBACK) leaves it inactive. */
    int64_t (*executaDireto)(DbxConexao *conexao, DbxTransacao *transacao, const char *sql,
                             int dialeto, DbxErro *erro);

    DbxComando *(*prepara)(DbxConexao *conexao, DbxTransacao *transacao, const char *sql,
                           int dialeto, DbxErro *erro);
    unsigned (*numeroParametros)(DbxComando *comando);
    /* The statement's kind as the server classified it (DbxTipoComando and others). */
    int (*tipoComando)(DbxComando *comando);
    /* Sets input parameter i (from 0) as text (converted by the server), as the bytes of a
       large object for a blob parameter, or NULL (texto 0). */
    int (*defineParametro)(DbxComando *comando, unsigned indice, const char *texto,
                           unsigned tamanho, DbxErro *erro);
    /* Sets blob parameter i from a reader called until it answers 0 (or -1 for a failure). */
    int (*defineParametroFluxo)(DbxComando *comando, unsigned indice,
                                int64_t (*le)(void *contexto, void *destino, size_t tamanho),
                                void *contexto, DbxErro *erro);
    /* Runs the prepared statement: opens a cursor when it has a result set. */
    int64_t (*executa)(DbxComando *comando, DbxErro *erro);
    unsigned (*numeroColunas)(DbxComando *comando);
    int (*coluna)(DbxComando *comando, unsigned indice, DbxColuna *coluna);
    /* Fetches the next row: 1 a row, 0 the end, -1 an error. */
    int (*proxima)(DbxComando *comando, DbxErro *erro);
    int (*valor)(DbxComando *comando, unsigned indice, DbxValor *valor);
    void (*liberaComando)(DbxComando *comando);

    DbxBlob *(*abreBlob)(DbxConexao *conexao, DbxTransacao *transacao, const unsigned char id[8],
                         DbxErro *erro);
    /* Reads up to tamanho bytes: answers bytes read, 0 at the end, -1 on error. */
    int64_t (*leBlob)(DbxBlob *blob, void *destino, size_t tamanho, DbxErro *erro);
    void (*fechaBlob)(DbxBlob *blob);

    /* The server's version through the services manager of "server" (host name). */
    int (*versaoServidor)(const DbxParametrosConexao *parametros, DbxVersaoServidor *versao,
                          DbxErro *erro);
} DbxDriver;

typedef const DbxDriver *(*DbxFuncaoDriver)(void);

#ifdef __cplusplus
}
#endif
