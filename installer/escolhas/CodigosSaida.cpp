#include "installer/escolhas/CodigosSaida.h"

#include <optional>

const QList<DescricaoSaida> &CodigosDeSaida() {
    static const QList<DescricaoSaida> codigos{
        {csInstalado, "instalação concluída"},
        {csErroInesperado, "erro inesperado, fora das etapas da instalação"},
        {csOpcoesInvalidas, "opções, arquivo de respostas ou tabela de unidades inválidos"},
        {csPastaNaoCriada, "não foi possível criar uma pasta do sistema"},
        {csFalhaDescompactacao, "falha ao gravar ou descompactar os arquivos do sistema"},
        {csFalhaConexao, "falha ao gravar a configuração ou ao conectar ao banco de dados"},
        {csFalhaModulo, "módulo não encontrado ou falha ao extraí-lo"},
        {csCancelado, "instalação cancelada: a janela foi fechada antes do fim"},
        {csEmExecucao, "outra execução do instalador está em andamento nesta pasta do sistema"},
        {csSemRegistro, "a pasta do sistema não tem registro de instalação"},
        {csVersaoAnterior, "atualização recusada: um módulo voltaria a uma versão anterior"},
        {csArquivosMantidos, "arquivos alterados foram mantidos em vez de removidos ou "
                             "substituídos"},
        {csPastaSemGravacao, "a pasta do sistema não pode ser gravada"},
        {csCaminhoNaoConfiavel, "o caminho ou o estado da pasta do sistema não é confiável"},
    };
    return codigos;
}

QString EtapaModulo(const QString &programa) {
    return "módulo " + programa.toUpper();
}

void ResultadoEtapas::Registra(const QString &etapa, CodigoSaida resultado) {
    etapas.insert(etapa, resultado);
}

void ResultadoEtapas::Conclui() {
    concluida = true;
}

CodigoSaida ResultadoEtapas::Codigo() const {
    std::optional<CodigoSaida> falha;
    for (const CodigoSaida codigo : etapas)
        if (codigo != csInstalado && (!falha || codigo < *falha))
            falha = codigo;
    if (falha)
        return *falha;
    return concluida ? csInstalado : csCancelado;
}
