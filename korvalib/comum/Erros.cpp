#include "korvalib/comum/Erros.h"

#include "platform/ErroSistema.h"

namespace korvalib {

ErroChave::ErroChave(const QString &detalhe)
    : ErroExecucao(QStringLiteral("Não foi possível ler a chave privada.") +
                   (detalhe.isEmpty() ? QString() : QLatin1Char('\r') + detalhe)) {}

ErroConversao::ErroConversao(const QString &texto)
    : std::invalid_argument(
          QStringLiteral("'%1' não é um valor inteiro válido").arg(texto).toStdString()) {}

ErroIntervalo::ErroIntervalo() : std::range_error("Erro de verificação de intervalo") {}

ErroExecucao ErroArquivo(const QString &acao, const QString &caminho, int codigo) {
    return ErroExecucao(QStringLiteral("Não foi possível %1 o arquivo \"%2\": %3.")
                            .arg(acao, caminho, korva::MotivoErroSistema(codigo)));
}

} // namespace korvalib
