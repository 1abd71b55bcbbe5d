// The answer file: any file is read or refused with ErroRespostas; answers read are written
// again and read back the same.

#include "fuzz/ApoioFuzz.h"

#include "installer/escolhas/RespostasInstalacao.h"

using namespace korva::instalador;

using namespace korva::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tamanho) {
    const QString arquivo = GravaEntrada(QStringLiteral("respostas.ini"), Bytes(dados, tamanho));
    RespostasInstalacao respostas;
    try {
        respostas = LeArquivoRespostas(korva::CaminhoWindows(arquivo));
    } catch (const ErroRespostas &) {
        return 0;
    }
    const QString copia = PastaDoProcesso() + QStringLiteral("/gravadas.ini");
    GravaArquivoRespostas(korva::CaminhoWindows(copia), respostas);
    RespostasInstalacao relidas;
    try {
        relidas = LeArquivoRespostas(korva::CaminhoWindows(copia));
    } catch (const ErroRespostas &e) {
        Falha("as respostas gravadas são relidas", e.mensagem());
    }
    Confere(relidas == respostas, "as respostas gravadas são relidas iguais");
    return 0;
}
