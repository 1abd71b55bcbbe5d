// The drive table and the conversion of path texts: any table is read or refused with
// ErroUnidade, and a path text on a drive never leaves that drive's folder.
//
// Input: the table (KORVA_UNIDADES) on the first line, then a path text a line.

#include "platform/Unidades.h"

#include "fuzz/ApoioFuzz.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>

using namespace korva;
using namespace korva::fuzz;

namespace {

bool DentroDaPasta(const QString &host, const QString &pasta) {
    if (host == pasta)
        return true;
    const QString raiz = pasta.endsWith('/') ? pasta : pasta + '/';
    if (!host.startsWith(raiz))
        return false;
    const QStringList nomes = host.mid(raiz.size()).split('/');
    return !nomes.contains(QStringLiteral("..")) && !nomes.contains(QStringLiteral("."));
}

// glibc keeps every value setenv was ever given, so that a pointer getenv handed out stays
// valid: one table set per input would grow the process without end. putenv puts this one
// buffer itself in the environment instead, and memory stays flat however many tables are tried.
void DefineTabela(const QByteArray &tabela) {
    static QByteArray atual;
    QByteArray nova = "KORVA_UNIDADES=" + tabela;
    ::putenv(nova.data());
    atual = std::move(nova);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tamanho) {
    // Drive C's default folder lands in the process's folder, never in the user's.
    static const bool ambiente = qputenv("XDG_DATA_HOME", QFile::encodeName(PastaDoProcesso()));
    Confere(ambiente, "XDG_DATA_HOME é definida");
    const QStringList linhas = QString::fromUtf8(Bytes(dados, tamanho)).split('\n');
    DefineTabela(linhas.first().toUtf8());
    QList<Unidade> tabela;
    try {
        tabela = TabelaUnidades();
        UnidadeInicial();
    } catch (const ErroUnidade &) {
        return 0;
    }
    Confere(!tabela.isEmpty(), "a tabela tem ao menos uma unidade");
    const Unidade &primeira = tabela.first();
    for (const QString &caminho : linhas.mid(1)) {
        // Whatever is joined below a drive's root stays on that drive.
        try {
            const QString juntado =
                NoHost(CaminhoWindows(QString(primeira.letra) + ':') / caminho).texto();
            Confere(DentroDaPasta(juntado, primeira.pasta),
                    "o que se junta à raiz fica na pasta da unidade",
                    QStringLiteral("%1 -> %2 (pasta %3)").arg(caminho, juntado, primeira.pasta));
        } catch (const ErroUnidade &) {
        }
        QString host;
        try {
            host = NoHost(CaminhoWindows(caminho)).texto();
        } catch (const ErroUnidade &) {
            continue;
        }
        if (caminho.size() < 2 || caminho[1] != ':' || !caminho[0].isLetter() ||
            caminho[0].unicode() >= 0x80)
            continue;
        const auto unidade = std::find_if(tabela.cbegin(), tabela.cend(), [&](const Unidade &u) {
            return u.letra == caminho[0].toUpper();
        });
        Confere(unidade != tabela.cend(), "só uma unidade da tabela é convertida", caminho);
        Confere(DentroDaPasta(host, unidade->pasta), "o caminho fica na pasta da sua unidade",
                QStringLiteral("%1 -> %2 (pasta %3)").arg(caminho, host, unidade->pasta));
    }
    return 0;
}
