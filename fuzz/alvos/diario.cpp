// The journal reader: whatever the bytes, every file it yields is a path inside its folder
// (no empty, ".", ".." or separator-holding name, no NUL), and its line reads back the same.

#include "fuzz/ApoioFuzz.h"

#include "installer/registro/LeituraDiario.h"

using namespace korva::instalador;

using namespace korva::fuzz;

namespace {

void ConfereDentro(const korva::CaminhoInterno &caminho) {
    Confere(!caminho.nomes().isEmpty(), "um caminho do diário tem ao menos um nome");
    for (const QString &nome : caminho.nomes())
        Confere(!nome.isEmpty() && nome != u"." && nome != u".." && !nome.contains('/') &&
                    !nome.contains('\\') && !nome.contains(QChar(0)),
                "todo nome do diário fica dentro da sua pasta", nome);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tamanho) {
    const DiarioLido lido = LeDiario(Bytes(dados, tamanho));
    for (const OperacaoAnotada &operacao : lido.operacoes)
        for (const ArquivoAnotado &arquivo : operacao.arquivos) {
            ConfereDentro(arquivo.caminho);
            ConfereDentro(NomeCopia(arquivo.caminho));
            const DiarioLido relido = LeDiario("O\t0\tx\n" + LinhaArquivo(arquivo) + '\n');
            Confere(relido.operacoes.size() == 1 && relido.operacoes[0].arquivos.size() == 1 &&
                        relido.operacoes[0].arquivos[0].caminho == arquivo.caminho,
                    "a linha de um arquivo é relida igual", arquivo.caminho.texto());
        }
    return 0;
}
