#pragma once

/*
 * KorvaLib: shared services of the KORVA applications, called through plain C functions.
 *
 * Loading and calling
 *   The library is libKorvaLib.so, version 3.1.2.4. It needs libKorvaMM.so (the shared
 *   allocator, found in the library's own folder), OpenSSL 3 libcrypto and Qt 6 Widgets. Every
 *   export has C linkage, an undecorated name and the platform's plain C calling convention, so
 *   a program finds it with dlsym(handle, "GeraEAD") or links against the library.
 *   Call the exports from the thread of the program's QApplication (some show message boxes);
 *   they keep no lock and must not overlap. A QApplication must exist before any call that may
 *   show a message box (GeraEAD, Assina_RSA_MD5); loading the library needs none.
 *
 * Texts
 *   A text is a `char *` made by the shared allocator (KorvaMM.h): the pointer to its first
 *   byte, its 32-bit length stored before it. The null pointer is the empty text; a text may
 *   hold NUL bytes. Characters are Windows-1252 bytes.
 *   - An input text (`const char *`) stays the caller's; the library never writes into it.
 *     It must come from the shared allocator (KorvaMM_CriaTexto) or be null.
 *   - A text result is stored in a caller variable whose address is the last argument
 *     (`char **resultado`). The library first makes the new text, then releases the variable's
 *     previous value (so the variable must hold null or a text of the shared allocator) and
 *     stores the new text there; an empty result stores null. The caller releases the result
 *     with KorvaMM_LiberaTexto. A null address discards the result.
 *   - File names are host paths as Windows-1252 bytes; a file name holding a NUL byte is
 *     refused (the export fails as it does for a file that cannot be opened).
 *
 * Other values
 *   Boolean: one byte, 0 = false, 1 = true. 16-bit key: uint16_t. 32-bit integers: int32_t,
 *   arithmetic wraps. Object references: the address of one of the caller's Qt widgets, passed
 *   as `void *` (a QMenuBar *, QMenu *, QToolBar * or QWidget * converts to it as it stands);
 *   caller and library must use the same Qt. A null object reference is an object with nothing
 *   in it. Menu items and tool-bar buttons are QActions; their tag is the dynamic property
 *   "Tag" (int), 0 when the property is missing.
 *
 * Errors
 *   No C++ exception ever leaves an export. An export that fails answers its neutral value: 0
 *   (KORVA_ACAO_ABORT for HandleReconcileError), a null object reference, or the empty text in
 *   its result variable (the variable's previous value is released). It logs the detail in the
 *   category "korva.lib" and keeps the message (a Windows-1252 text) as the calling thread's
 *   last error, which KorvaUltimoErro hands out; an export that succeeds empties it. "Fails"
 *   below names the cases; an export can also fail when memory runs out ("Memória
 *   insuficiente.").
 */

#include "KorvaMM.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KORVALIB_EXPORTA __attribute__((visibility("default")))

/* ---- File digest and signatures -------------------------------------------------------- */

/*
 * GeraMD5Arquivo: the 128-byte digest block of a file: the byte 16, the file's 16-byte MD5
 * digest (RFC 1321 byte order), then 111 zero bytes. The result is a text of length 128.
 * The file is read under an exclusive advisory lock (flock), taken without waiting, up to the
 * size it had when the call began: bytes another program appends meanwhile are not read.
 * Fails when the file cannot be opened (missing, not a regular file, locked by another holder)
 * or read; the last error names the file and the reason.
 */
KORVALIB_EXPORTA void GeraMD5Arquivo(const char *NomeArquivo, char **resultado);

/*
 * Assina_RSA_MD5: the raw RSA private-key operation of the signing key (no padding, input
 * taken as one big-endian number) applied to the bytes of Texto, which must be as long as the
 * key's modulus (128 bytes for the 1024-bit key, as the digest block is); the result is the
 * operation's bytes as upper-case hexadecimal text, high nibble first (256 characters for the
 * 1024-bit key).
 * Signing key: the PEM file named by the environment variable KORVA_EAD_CHAVE and the pass
 * phrase in KORVA_EAD_SENHA; each one unset or empty means the library's own key and pass
 * phrase. The public key of the library's own key ships beside the library as
 * KorvaLib-EAD-publica.pem.
 * A key file (here and in VerificaEAD) is read only when it is a regular file of at most
 * 64 KiB, opened without waiting: a FIFO, a device or a folder is refused at once.
 * When the key cannot be read (file missing or refused, damaged PEM text, wrong pass phrase),
 * shows the message box "Não foi possível ler a chave privada." (caption "KORVA", error icon),
 * followed by a CR and the reason naming the file when its file is what failed, and then fails
 * with that message. Fails, showing nothing, with "Erro de verificação de intervalo" when
 * the RSA operation fails (Texto not exactly as long as the modulus, or its value not below the
 * modulus).
 */
KORVALIB_EXPORTA void Assina_RSA_MD5(const char *Texto, char **resultado);

/*
 * GeraEAD: writes Destino as a signed text file whose last line is "EAD" followed by the
 * signature (Assina_RSA_MD5 of the digest block of every byte before that line), CR LF.
 * - Origem not empty: Destino becomes a copy of the text file Origem with its lines ended by
 *   CR LF. Lines of Origem end at LF or CR LF; a CR not followed by LF is dropped; the byte 26
 *   ends the text.
 * - Origem empty: Destino is signed in place: its lines (ending at CR LF, CR or LF) are
 *   written back each followed by CR LF, then the EAD line.
 * The source is read up to the size it had when the call began. Destino gets its new content
 * only once everything succeeded, from a complete temporary copy; an existing Destino keeps its
 * owner, group, mode and hard links (the copy is renamed over it when that keeps them, else
 * Destino itself is rewritten from the copy, which also works in a folder where no new file
 * may be made; room for the rewrite is reserved first). An existing Destino that is not a
 * regular file is refused. On failure Destino is left as it was (short of a device error in
 * the middle of a rewrite).
 * MostrarMensagem = 1: on success shows "Arquivo assinado com sucesso!", a CR and Destino, in
 * a message box (caption "KORVA", information icon).
 * Any failure shows "Erro na geração do arquivo!" (caption "KORVA", error icon), after the key
 * message of Assina_RSA_MD5 when the key could not be read; the last error holds the reason.
 */
KORVALIB_EXPORTA void GeraEAD(const char *Origem, const char *Destino, uint8_t MostrarMensagem);

/* Results of VerificaEAD. */
enum {
    KORVA_EAD_VALIDO = 0,
    KORVA_EAD_ASSINATURA_INVALIDA = 1,
    KORVA_EAD_SEM_LINHA = 2,
    KORVA_EAD_ILEGIVEL = 3,
    KORVA_EAD_CHAVE_ILEGIVEL = 4
};

/*
 * VerificaEAD: checks the EAD line that closes the signed text file NomeArquivo, as GeraEAD
 * writes it in either mode. The last line of the file must be "EAD", the signature in
 * upper-case hexadecimal (two digits a byte of the key's modulus: 256 for the 1024-bit key)
 * and CR LF; the raw RSA public operation of the key (no padding) applied to the signature
 * must give back the digest block (see GeraMD5Arquivo) of every byte before that line.
 * ChavePublica names a PEM file holding an RSA public key (as `openssl rsa -pubout` writes
 * it); empty, the public half of the key the library was built with is used (the one shipped
 * beside it as KorvaLib-EAD-publica.pem). A library told at run time to sign with another key
 * (KORVA_EAD_CHAVE) is checked with that key's public half, given here.
 * The file is read without a lock, up to the size it had when the call began.
 * Result, one of:
 *   KORVA_EAD_VALIDO               the signature covers the file as it stands;
 *   KORVA_EAD_ASSINATURA_INVALIDA  the last line begins with "EAD" but is malformed, or the
 *                                  signature does not verify: the file was changed after
 *                                  signing, or it was signed with another key;
 *   KORVA_EAD_SEM_LINHA            the last line does not begin with "EAD" (an empty file, a
 *                                  file never signed, a line added after the EAD line);
 *   KORVA_EAD_ILEGIVEL             the file cannot be read (missing, not a regular file, no
 *                                  permission, a name holding a NUL byte), or the check failed
 *                                  for a reason nothing foresaw;
 *   KORVA_EAD_CHAVE_ILEGIVEL       the public key cannot be read or is not an RSA public key.
 * The reason, a Portuguese sentence naming the file, is stored in the text variable `motivo`
 * (the empty text when the file is valid; a null address discards it).
 * Shows nothing and never raises. Every outcome above is a result, not a failure: the call
 * empties the last error. A failure nothing foresaw answers KORVA_EAD_ILEGIVEL, is logged in
 * "korva.lib" and kept for KorvaUltimoErro, whose text is then also the reason.
 */
KORVALIB_EXPORTA uint8_t VerificaEAD(const char *NomeArquivo, const char *ChavePublica,
                                     char **motivo);

/* ---- String ciphers (fail only when memory runs out) ----------------------------------- */

/*
 * EncryptSTR: keyed XOR stream; the result is two upper-case hexadecimal digits per byte of
 * Texto. The running key k starts as Chave; byte i becomes Texto[i] XOR ((k >> 8) AND 255), and
 * then k = (k + code of the first hex digit written) * Multiplicador + Incremento (mod 2^32).
 * Only bits 0 to 15 of the three numbers matter. Texts of any length are processed.
 */
KORVALIB_EXPORTA void EncryptSTR(const char *Texto, int32_t Chave, int32_t Multiplicador,
                                 int32_t Incremento, char **resultado);

/*
 * DecryptSTR: inverse of EncryptSTR with the same three numbers. Each pair of characters
 * gives one byte; a digit counts code - 48 for '0' to '9' and code - 55 for any other
 * character (so only upper-case hexadecimal gives back what EncryptSTR made). A last unpaired
 * character is ignored.
 */
KORVALIB_EXPORTA void DecryptSTR(const char *Texto, int32_t Chave, int32_t Multiplicador,
                                 int32_t Incremento, char **resultado);

/*
 * CriptoGrafa: byte i (1-based) becomes (byte + (Chave AND 255) + i) mod 256. The result has
 * the length of Texto and may hold NUL bytes.
 */
KORVALIB_EXPORTA void CriptoGrafa(const char *Texto, uint16_t Chave, char **resultado);

/* DescriptoGrafa: inverse of CriptoGrafa: (byte - (Chave AND 255) - i) mod 256. */
KORVALIB_EXPORTA void DescriptoGrafa(const char *Texto, uint16_t Chave, char **resultado);

/* ---- Update check ---------------------------------------------------------------------- */

/*
 * ExisteAtualizacao: 1 when VersaoNova is a newer version than VersaoAtual, else 0.
 * A version is up to four components separated by "." (major, minor, release, build); a
 * missing component counts as 0; components compare as non-negative decimal integers of any
 * size, in that order (so 10.0.0.1 is newer than 9.0.0.1 and 1.2.3 equals 1.2.3.0).
 * Fails (answering 0) when a component of either text is not a non-negative decimal integer
 * (the empty text, "7a", a fifth component); the last error is then "'7a' não é um valor
 * inteiro válido", naming the component.
 */
KORVALIB_EXPORTA uint8_t ExisteAtualizacao(const char *VersaoNova, const char *VersaoAtual);

/* ---- Buttons and build information ------------------------------------------------------ */

/*
 * DefineToolButtons: for each action of ToolBar (a QToolBar) in order, finds the menu items of
 * Menu (a QMenuBar or QMenu) with the same tag and copies the item's enabled and then visible
 * state to the button. Search, three levels deep: a matching top-level item is copied and ends
 * the search; otherwise within each top-level item's submenu the first matching item is
 * copied, else within each of its items' submenus the first matching item; every such deeper
 * match is copied in search order, so the last one wins. A button without a match is left
 * alone.
 */
KORVALIB_EXPORTA void DefineToolButtons(void *Menu, void *ToolBar);

/*
 * DefinePanelFlatButtons: the same search for each direct child widget of Painel (any
 * QWidget) whose class name is exactly "TFlatButton" (TFlatButton.h), copying only the
 * enabled state. Other children, derived classes included, are left alone.
 */
KORVALIB_EXPORTA void DefinePanelFlatButtons(void *Menu, void *Painel);

/*
 * GetBuildInfo: the file version of the file NomeArquivo (a Windows PE file's version
 * resource, or the version section of a KORVA ELF binary) as "major.minor.release"; when Modo
 * is "BUILD" in any letter case, ".build" follows. Numbers in decimal without leading zeros.
 * A file that is missing or has no version information gives "0.0.0" ("0.0.0.0" in build
 * mode).
 */
KORVALIB_EXPORTA void GetBuildInfo(const char *NomeArquivo, const char *Modo, char **resultado);

/* ---- Windows: e-mail composer, error display, reconcile dialog ------------------------- */

/*
 * These exports show modal windows: a QApplication must exist and they must be called from its
 * thread. SMTP failures never leave them: they are shown (composer) or kept silent (automatic
 * reports). ServidorSMTP is "host" (port 25) or "host:porta". The SMTP exchange uses AUTH LOGIN
 * and switches to TLS (STARTTLS) when the server offers it; the server's certificate is checked
 * against the system's authorities, or against the file named by KORVA_SMTP_CA. The password is
 * never logged, stored or shown. Failures are logged in the category "korva.smtp".
 * Every wait of the exchange is bounded: the connection, each reply of the server and the
 * message data moving, KORVA_SMTP_ESPERA seconds each (60 at most, the default). The exchange
 * runs on a thread of its own while the calling thread passes the message pump every few
 * milliseconds, so the caller's windows paint and its timers fire throughout. While an
 * automatic report goes out, a small window names the step; closing it gives the send up. The
 * message pump never runs deletions the caller scheduled (QObject::deleteLater).
 * Every window of these exports is freed before the export returns, so none is left for the
 * caller's next event loop to delete, and their message boxes belong to no window: a window of
 * the caller that goes while a box is up never takes the box with it.
 * An automatic report that cannot go out (no server, login refused, time-out, given up) is kept
 * in the outbox $XDG_STATE_HOME/korva/caixa-de-saida ($HOME/.local/state/... without it): one
 * file per report, mode 0600, no password and no recipient, at most 50 reports and 2 MiB, the
 * oldest dropped first. After the next automatic report that goes out, the kept ones follow
 * with that call's account, to the support mailboxes below, one program at a time (a lock file
 * in the outbox), each removed as it goes out. Only the user's own files of mode 0600 are read,
 * in an outbox that is the user's own folder and not a link; anything else is left alone and
 * logged. An automatic report's call, kept reports included, spends at most KORVA_SMTP_ESPERA
 * seconds (and a couple more while a stalled exchange is cut) on servers, whatever they do.
 * The automatic reports go to the maker's support mailbox (setting KORVA_SUPORTE_EMAIL) with a
 * blind copy to a second mailbox (KORVA_SUPORTE_EMAIL_COPIA); the windows show the support
 * contact (KORVA_SUPORTE_NOME, KORVA_SUPORTE_FONE) and the copyright line (KORVA_COPYRIGHT).
 */

/*
 * CriaEMail: the e-mail composer, modal. Editavel = 1: the user types sender and password
 * (EmailRemetente and SenhaEmail are ignored). Editavel = 0: sender and password are
 * EmailRemetente and SenhaEmail, and every field is locked; only "Enviar E-mail" and
 * "Cancelar" remain. Destinatario, Assunto and Anexo (a host path; empty for none) pre-fill the
 * form. Returns when the dialog closes; a send, successful or not, closes it.
 */
KORVALIB_EXPORTA void CriaEMail(uint8_t Editavel, const char *Destinatario, const char *Assunto,
                                const char *Anexo, const char *ServidorSMTP,
                                const char *EmailRemetente, const char *SenhaEmail);

/*
 * MostrarErro: the error window, modal, with the report of Erro (system, terminal, user, form,
 * date and time, error text), printing and export. When ServidorSMTP, EmailRemetente and
 * SenhaEmail are all given, the report is first e-mailed to support with the subject
 * "Post Error - " + SufixoAssunto. Returns the address the window had: it is freed before the
 * call returns, an opaque value the caller must not use.
 */
KORVALIB_EXPORTA void *MostrarErro(const char *Erro, const char *Sistema, const char *Terminal,
                                   const char *Usuario, const char *Formulario,
                                   const char *EmailRemetente, const char *SenhaEmail,
                                   const char *ServidorSMTP, const char *SufixoAssunto);

/* A rejected update: its message and context texts (KorvaMM texts or null). */
typedef struct KorvaErroReconciliacao {
    const char *Mensagem;
    const char *Contexto;
} KorvaErroReconciliacao;

/* Update kinds and reconcile actions. */
enum { KORVA_MODIFICADO = 0, KORVA_INSERIDO = 1, KORVA_EXCLUIDO = 2 };
enum {
    KORVA_ACAO_SKIP = 0,
    KORVA_ACAO_ABORT = 1,
    KORVA_ACAO_MERGE = 2,
    KORVA_ACAO_CORRECT = 3,
    KORVA_ACAO_CANCEL = 4,
    KORVA_ACAO_REFRESH = 5
};

/*
 * HandleReconcileError: the reconcile dialog, modal, for a rejected update of DataSet (a
 * QObject; its objectName is shown in the caption "Update Error - <name>"). When ServidorSMTP,
 * EmailRemetente and SenhaEmail are all given, the report is e-mailed to support with the
 * subject "Reconcile Error - " + SufixoAssunto before the dialog shows. Returns
 * KORVA_ACAO_SKIP when the user closes it with "&Fechar", KORVA_ACAO_ABORT when it is closed
 * any other way, and KORVA_ACAO_ABORT at once, showing nothing, when DataSet is null. A null
 * ErroReconciliacao is an error without texts. A failure answers KORVA_ACAO_ABORT.
 */
KORVALIB_EXPORTA uint8_t HandleReconcileError(void *DataSet, uint8_t UpdateKind,
                                              const KorvaErroReconciliacao *ErroReconciliacao,
                                              const char *ServidorSMTP, const char *EmailRemetente,
                                              const char *SenhaEmail, const char *SufixoAssunto,
                                              const char *Sistema, const char *Terminal,
                                              const char *Usuario, const char *Formulario);

/* ---- Errors ---------------------------------------------------------------------------- */

/*
 * KorvaUltimoErro: the message of the last export that failed on the calling thread (see
 * Errors above), or the empty text when the thread's last call succeeded. Reading it changes
 * nothing: it stays until the thread's next call of another export.
 */
KORVALIB_EXPORTA void KorvaUltimoErro(char **resultado);

#ifdef __cplusplus
}
#endif
