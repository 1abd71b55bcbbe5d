#include "platform/assinatura/AssinaturaEstacao.h"

#include "platform/Sha256.h"
#include "platform/dados/TSQLDataSet.h"

#include <QLoggingCategory>

#include <memory>

namespace korva {

namespace {

Q_LOGGING_CATEGORY(korvaAssinatura, "korva.assinatura")

PoliticaAssinatura &Politica() {
    static PoliticaAssinatura politica = PoliticaAssinatura::Avisa;
    return politica;
}

std::unique_ptr<ChavesConfiaveis> &Chaves() {
    static std::unique_ptr<ChavesConfiaveis> chaves;
    return chaves;
}

} // namespace

void DefinePoliticaAssinatura(PoliticaAssinatura politica) {
    Politica() = politica;
}

PoliticaAssinatura PoliticaAssinaturaAtual() {
    return Politica();
}

const ChavesConfiaveis &ChavesDaEstacao() {
    std::unique_ptr<ChavesConfiaveis> &chaves = Chaves();
    if (!chaves) {
        const CaminhoLocal pasta = PastaChavesConfiaveis();
        chaves = std::make_unique<ChavesConfiaveis>(ChavesConfiaveis::Le(pasta));
        for (const QString &ignorado : chaves->ignorados())
            qCWarning(korvaAssinatura).noquote() << "Chave confiável ignorada:" << ignorado;
        if (chaves->vazia())
            qCInfo(korvaAssinatura).noquote()
                << "Nenhuma chave confiável para módulos em" << pasta.exibido();
    }
    return *chaves;
}

AssinaturaDaVersao AssinaturaDoModulo(TSQLConnection &conexao, int idModulo,
                                      const QString &versao) {
    const std::optional<int> numero = NumeroVersao(conexao, idModulo, versao);
    if (!numero)
        return {std::nullopt, ConfereAssinatura(std::nullopt, ChavesDaEstacao())};
    return ConfereAssinaturaDaVersao(conexao, *numero, ChavesDaEstacao());
}

SituacaoAssinatura ConfereVersaoGuardada(TSQLConnection &conexao, int idModulo,
                                         const QString &versao) {
    const AssinaturaDaVersao lida = AssinaturaDoModulo(conexao, idModulo, versao);
    if (!lida.assinatura || lida.situacao.estado != EstadoAssinatura::Valida)
        return lida.situacao;
    TSQLDataSet consulta;
    consulta.SQLConnection = &conexao;
    consulta.setCommandText(QStringLiteral("SELECT ARQUIVO FROM UC_VERSAO WHERE UC_IDMODULO = "
                                           ":ID AND VERSAO = :VERSAO"));
    consulta.Params.Add(QStringLiteral("ID"), TFieldType::ftInteger).Value = idModulo;
    consulta.Params.Add(QStringLiteral("VERSAO"), TFieldType::ftString).Value = versao;
    consulta.Open();
    Sha256Continuo resumo;
    if (!consulta.IsEmpty())
        if (const auto &blob = consulta.LinhaAtual()[0].blob)
            blob->Le(
                [&](const char *dados, std::size_t tamanho) { resumo.acrescenta(dados, tamanho); });
    return ConfereArquivoAssinado(lida.situacao, *lida.assinatura, resumo.conclui());
}

} // namespace korva
