#include "Operacoes.h"

#include "Erro.h"
#include "RegistroInstalador.h"

#include <QStringList>

Operacao::~Operacao() = default;

ObservadorOperacoes::~ObservadorOperacoes() = default;
void ObservadorOperacoes::Inicia(std::size_t, const Operacao &) {}
void ObservadorOperacoes::Conclui(std::size_t, const Operacao &) {}
void ObservadorOperacoes::Falha(std::size_t, const Operacao &, const QString &) {}
void ObservadorOperacoes::Desfaz(const Operacao &) {}

namespace {

QString Motivo(const std::exception &erro) {
    if (const auto *nosso = dynamic_cast<const korva::Erro *>(&erro))
        return nosso->mensagem();
    return QString::fromUtf8(erro.what());
}

void DesfazExecutadas(const ListaOperacoes &operacoes, std::size_t executadas,
                      ObservadorOperacoes &observador) {
    for (std::size_t i = executadas; i-- > 0;) {
        Operacao &operacao = *operacoes[i];
        if (!operacao.DesfazNaFalha())
            continue;
        try {
            operacao.desfaz();
            qCInfo(korvaInstalador).noquote() << "Desfeito:" << operacao.Descricao();
            observador.Desfaz(operacao);
        } catch (const std::exception &erro) {
            qCWarning(korvaInstalador).noquote()
                << "Não foi possível desfazer:" << operacao.Descricao() << "-" << Motivo(erro);
        }
    }
}

} // namespace

ResultadoOperacoes ExecutaOperacoes(const ListaOperacoes &operacoes,
                                    ObservadorOperacoes &observador) {
    ResultadoOperacoes resultado;
    for (std::size_t i = 0; i < operacoes.size(); ++i) {
        Operacao &operacao = *operacoes[i];
        observador.Inicia(i, operacao);
        try {
            operacao.executa();
        } catch (const std::exception &erro) {
            resultado.completo = false;
            resultado.falha = Motivo(erro);
            qCCritical(korvaInstalador).noquote()
                << "Falhou:" << operacao.Descricao() << "-" << resultado.falha;
            observador.Falha(i, operacao, resultado.falha);
            DesfazExecutadas(operacoes, resultado.executadas, observador);
            return resultado;
        }
        ++resultado.executadas;
        observador.Conclui(i, operacao);
    }
    return resultado;
}

QStringList VerificaOperacoes(const ListaOperacoes &operacoes) {
    QStringList falhas;
    for (const auto &operacao : operacoes)
        if (const auto motivo = operacao->verifica())
            falhas << operacao->Descricao() + ": " + *motivo;
    return falhas;
}
