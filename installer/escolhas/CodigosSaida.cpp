/*
 * Keeps the table of exit codes with their descriptions and folds the outcomes of named steps into
 * one exit code. ResultadoEtapas stores each step's latest outcome in a map, Conclui marks that
 * the end was reached, and Codigo reads both to pick the lowest failing code, or else Instalado or
 * Cancelado.
 */
#include "installer/escolhas/CodigosSaida.h"

#include <optional>

namespace korva::instalador {

const QList<DescricaoSaida> &CodigosDeSaida() {
    // Function-local static, built once on the first call and shared by every caller; TextoAjuda
    // lists the codes in exactly this order.
    static const QList<DescricaoSaida> codigos{
        {CodigoSaida::Instalado, "instalação concluída"},
        {CodigoSaida::ErroInesperado, "erro inesperado, fora das etapas da instalação"},
        {CodigoSaida::OpcoesInvalidas,
         "opções, arquivo de respostas ou tabela de unidades inválidos"},
        {CodigoSaida::PastaNaoCriada, "não foi possível criar uma pasta do sistema"},
        {CodigoSaida::FalhaDescompactacao,
         "falha ao gravar ou descompactar os arquivos do sistema"},
        {CodigoSaida::FalhaConexao,
         "falha ao gravar a configuração ou ao conectar ao banco de dados"},
        {CodigoSaida::FalhaModulo, "módulo não encontrado ou falha ao extraí-lo"},
        {CodigoSaida::Cancelado, "instalação cancelada: a janela foi fechada antes do fim"},
        {CodigoSaida::EmExecucao,
         "outra execução do instalador está em andamento nesta pasta do sistema"},
        {CodigoSaida::SemRegistro, "a pasta do sistema não tem registro de instalação"},
        {CodigoSaida::VersaoAnterior,
         "atualização recusada: um módulo voltaria a uma versão anterior"},
        {CodigoSaida::ArquivosMantidos, "arquivos alterados foram mantidos em vez de removidos ou "
                                        "substituídos"},
        {CodigoSaida::PastaSemGravacao, "a pasta do sistema não pode ser gravada"},
        {CodigoSaida::CaminhoNaoConfiavel,
         "o caminho ou o estado da pasta do sistema não é confiável"},
    };
    return codigos;
}

QString EtapaModulo(const QString &programa) {
    // Example: "painel.exe" gives "módulo PAINEL.EXE", so a program named in any case maps to the
    // same step key.
    return "módulo " + programa.toUpper();
}

void ResultadoEtapas::Registra(const QString &etapa, CodigoSaida resultado) {
    // QMap::insert replaces the value of an existing key, which is what lets a later success of a
    // step clear its earlier failure.
    etapas.insert(etapa, resultado);
}

void ResultadoEtapas::Conclui() {
    concluida = true;
}

CodigoSaida ResultadoEtapas::Codigo() const {
    std::optional<CodigoSaida> falha;
    // The lowest failing code wins, not the first recorded: steps holding FalhaModulo (6) and
    // PastaNaoCriada (3) give 3; outcomes equal to Instalado are skipped.
    for (const CodigoSaida codigo : etapas)
        if (codigo != CodigoSaida::Instalado && (!falha || codigo < *falha))
            falha = codigo;
    if (falha)
        return *falha;
    // With no failure left, the result is Cancelado (7) unless Conclui was called, so an object
    // with no steps and no Conclui also gives Cancelado.
    return concluida ? CodigoSaida::Instalado : CodigoSaida::Cancelado;
}

} // namespace korva::instalador
