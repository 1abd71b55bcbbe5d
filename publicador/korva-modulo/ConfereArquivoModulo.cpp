/*
 * Three checks run in order: the stored names are read through libzip directly, the extractor's
 * own check runs over the entries, and the whole file is hashed. Any Erro from the first two is
 * rewrapped as ErroArquivoRecusado with the archive's name. A failure to read the file for the
 * hash stays a plain Erro.
 */
#include "publicador/korva-modulo/ConfereArquivoModulo.h"

#include "platform/ArquivoZip.h"
#include "platform/Compactador.h"
#include "platform/Sha256.h"

#include <QFile>
#include <QRegularExpression>

#include <zip.h>

namespace korva {

namespace {

// Why a stored name is not a plain relative path; empty when it is.
QString ProblemaNome(const QString &nome) {
    // The checks run in order and the first problem found is the one reported.
    if (nome.isEmpty())
        return QStringLiteral("nome vazio");
    for (const QChar c : nome)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("caractere de controle no nome");
    // Both separators count, as the name is split on both below.
    if (nome.startsWith(u'/') || nome.startsWith(u'\\'))
        return QStringLiteral("caminho absoluto");
    // "C:file" is refused even without a separator after the colon.
    static const QRegularExpression unidade(QStringLiteral("^[A-Za-z]:"));
    if (unidade.match(nome).hasMatch())
        return QStringLiteral("letra de unidade no nome");
    static const QRegularExpression separadores(QStringLiteral("[/\\\\]"));
    const QStringList partes = nome.split(separadores);
    // A trailing empty part is allowed, so a directory entry "dir/" passes. "a//b", "./a" and
    // "a/../b" are refused.
    for (qsizetype i = 0; i < partes.size(); ++i) {
        const bool ultima = i + 1 == partes.size();
        if (partes[i] == u"..")
            return QStringLiteral("parte \"..\" no caminho");
        if (partes[i] == u"." || (partes[i].isEmpty() && !ultima))
            return QStringLiteral("parte vazia ou \".\" no caminho");
    }
    return {};
}

void ConfereNomes(const CaminhoLocal &arquivo) {
    const Zip zip = AbreZip(arquivo);
    const zip_int64_t total = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < total; ++i) {
        // Names are asked for as libzip guesses their encoding and read as UTF-8, so a non-UTF-8
        // name is checked as libzip returns it.
        const char *guardado = zip_get_name(zip.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!guardado)
            throw ErroArquivoRecusado(
                QStringLiteral("A entrada %1 de \"%2\" não pode ser lida: %3.")
                    .arg(i)
                    .arg(arquivo.exibido(), DescreveErroZip(zip_get_error(zip.get()))));
        const QString nome = QString::fromUtf8(guardado);
        if (const QString problema = ProblemaNome(nome); !problema.isEmpty())
            throw ErroArquivoRecusado(QStringLiteral("A entrada \"%1\" de \"%2\" não é segura: %3.")
                                          .arg(nome, arquivo.exibido(), problema));
    }
}

} // namespace

ResumoArquivoModulo ConfereArquivoModulo(const CaminhoLocal &arquivo) {
    ResumoArquivoModulo resumo;
    try {
        ConfereNomes(arquivo);
        Compactador compactador(arquivo, CaminhoLocal(QStringLiteral("/")));
        compactador.ConfereArquivos(QStringLiteral("*.*"));
        resumo.entradas = compactador.NumeroEntradas();
    } catch (const ErroArquivoRecusado &) {
        throw;
    } catch (const Erro &erro) {
        throw ErroArquivoRecusado(
            QStringLiteral("\"%1\" foi recusado: %2").arg(arquivo.exibido(), erro.mensagem()));
    }
    // The size comes from the same opened file that was hashed.
    QFile leitura(arquivo.texto());
    std::optional<QString> sha256;
    if (leitura.open(QIODevice::ReadOnly))
        sha256 = Sha256(leitura);
    if (!sha256)
        throw Erro(QStringLiteral("Não foi possível ler \"%1\": %2.")
                       .arg(arquivo.exibido(), leitura.errorString()));
    resumo.sha256 = *sha256;
    resumo.tamanho = leitura.size();
    return resumo;
}

} // namespace korva
