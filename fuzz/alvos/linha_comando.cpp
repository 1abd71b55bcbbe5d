// The command line: any arguments are read or refused with ErroRespostas; a text answer never
// holds a line break; the check made before any window exists agrees with the full reading.
//
// Input: the arguments after the program name, separated by NUL bytes.

#include "fuzz/ApoioFuzz.h"

#include "installer/escolhas/LinhaComando.h"

#include <vector>

using namespace korva::instalador;

using namespace korva::fuzz;

namespace {

bool TemQuebra(const std::optional<QString> &texto) {
    return texto && (texto->contains('\r') || texto->contains('\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tamanho) {
    const QByteArray entrada = Bytes(dados, tamanho);
    QList<QByteArray> bytes{QByteArrayLiteral("KORVA_INSTALL")};
    if (!entrada.isEmpty())
        bytes += entrada.split('\0');
    QStringList argumentos;
    std::vector<const char *> argv;
    for (const QByteArray &b : bytes) {
        argumentos << QString::fromLocal8Bit(b);
        argv.push_back(b.constData());
    }
    const bool semJanela = PedeSemJanela(int(argv.size()), argv.data());
    LinhaComando linha;
    try {
        linha = InterpretaLinhaComando(argumentos);
    } catch (const ErroRespostas &) {
        return 0;
    }
    Confere(semJanela == (linha.silencioso || linha.ajuda || linha.versao),
            "PedeSemJanela concorda com a leitura da linha de comando");
    const RespostasInstalacao &r = linha.respostas;
    Confere(!TemQuebra(r.apelido) && !TemQuebra(r.servidor) && !TemQuebra(r.banco),
            "nenhuma resposta de texto tem quebra de linha");
    for (const QString &modulo : r.modulos.value_or(QStringList()))
        Confere(!TemQuebra(modulo), "nenhum módulo tem quebra de linha", modulo);
    return 0;
}
