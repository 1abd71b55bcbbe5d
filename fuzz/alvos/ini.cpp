// The INI reader over any file, and the writer's round trip: a key written reads back as
// written (trimmed, one pair of surrounding quotes removed), and every other key of the file
// keeps the value it had.

#include "fuzz/ApoioFuzz.h"

#include "platform/ArquivoIni.h"
#include "platform/Cp1252.h"
#include "platform/Erro.h"

#include <QHash>

using namespace korva;
using namespace korva::fuzz;

namespace {

// What reading gives back of a value written: trimmed, one pair of matching quotes removed.
QString ValorRelido(const QString &valor) {
    const QString limpo = valor.trimmed();
    if (limpo.size() >= 2 && (limpo.front() == '"' || limpo.front() == '\'') &&
        limpo.back() == limpo.front())
        return limpo.mid(1, limpo.size() - 2);
    return limpo;
}

// Every key of every section with the value it reads, under one name without case.
QHash<QString, QString> Conteudo(const ArquivoIni &ini) {
    QHash<QString, QString> valores;
    for (const QString &secao : ini.Secoes())
        for (const QString &chave : ini.Chaves(secao))
            valores.insert(secao.toCaseFolded() + '\n' + chave.toCaseFolded(),
                           ini.LeTexto(secao, chave, QStringLiteral("\x01ausente")));
    return valores;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tamanho) {
    // section NUL key NUL value NUL file
    const QList<QByteArray> campos = Campos(Bytes(dados, tamanho), 4);
    const QString secao = DeCp1252(campos[0]);
    const QString chave = DeCp1252(campos[1]);
    const QString valor = DeCp1252(campos[2]);
    const ArquivoIni leitura(CaminhoLocal(GravaEntrada(QStringLiteral("arquivo.ini"), campos[3])));
    const QHash<QString, QString> antes = Conteudo(leitura);

    ArquivoIni ini(leitura.caminho());
    try {
        ini.GravaTexto(secao, chave, valor);
    } catch (const Erro &) {
        Confere(Conteudo(ini) == antes, "uma gravação recusada não muda o arquivo");
        return 0;
    }
    const QString relido = ini.LeTexto(secao, chave, QStringLiteral("\x01ausente"));
    Confere(relido == ValorRelido(valor), "a chave gravada é relida com o valor gravado",
            QStringLiteral("[%1] %2=%3 relido como %4").arg(secao, chave, valor, relido));
    QHash<QString, QString> depois = Conteudo(ini);
    depois.remove(secao.trimmed().toCaseFolded() + '\n' + chave.trimmed().toCaseFolded());
    for (auto i = antes.cbegin(); i != antes.cend(); ++i)
        if (i.key() != secao.trimmed().toCaseFolded() + '\n' + chave.trimmed().toCaseFolded())
            Confere(depois.value(i.key()) == i.value(), "as outras chaves não mudam",
                    QStringLiteral("%1: %2 passou a %3")
                        .arg(i.key(), i.value(), depois.value(i.key())));
    return 0;
}
