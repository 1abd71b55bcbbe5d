#include "installer/instalacao/VerificacaoInstalacao.h"

#include "installer/arquivos/ArquivosSistema.h"
#include "installer/arquivos/ConfiguracaoCliente.h"
#include "installer/instalacao/PassosInstalacao.h"
#include "installer/instalacao/VerificacaoBanco.h"
#include "installer/log/LogInstalador.h"
#include "installer/operacoes/OperacoesArquivo.h"
#include "installer/registro/ArquivosDivergentes.h"
#include "installer/registro/Diario.h"
#include "installer/registro/ResumoExecucao.h"

#include "platform/EspacoLivre.h"
#include "platform/Recursos.h"
#include "platform/Unidades.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace korva::instalador {

namespace {

struct Runtime {
    QString recurso;
    QString arquivo;
};

// Why a file of the folder could not be written (a folder in its place, no permission).
std::optional<QString> FalhaAoGravar(const korva::CaminhoWindows &arquivo) {
    return OpGravaArquivo(arquivo, QByteArray(), false).verifica();
}

// The first entry of the archive that could not be unpacked into the folder (stored paths are
// ignored, as the extraction does).
std::optional<QString> FalhaAoDescompactar(const korva::CaminhoWindows &pasta,
                                           const QStringList &nomes) {
    for (const QString &nome : nomes)
        if (!nome.endsWith('/'))
            if (auto falha = FalhaAoGravar(pasta / nome.section('/', -1)))
                return falha;
    return std::nullopt;
}

// The nearest folder of a host path that exists: where new files and folders would go.
QString PastaExistente(const QString &host) {
    QFileInfo info(host);
    while (!info.exists() && !info.isRoot())
        info = QFileInfo(info.absolutePath());
    return info.absoluteFilePath();
}

// The recorded files that differ from the disk, each logged and listed in the result: a
// repair would write them again. A record that cannot be read is said so; the run would go on.
void ConfereArquivosRegistrados(const korva::CaminhoWindows &pastaSistema) {
    const QString descricao =
        "Conferir os arquivos do registro " + CaminhoRegistro(pastaSistema).texto();
    QString motivo;
    try {
        const auto registro = LeRegistro(pastaSistema);
        if (!registro)
            return; // nothing installed yet
        const QList<ArquivoDivergente> divergentes = ArquivosDivergentes(pastaSistema, *registro);
        for (const ArquivoDivergente &d : divergentes) {
            qCWarning(korvaInstalador).noquote()
                << "Verificado: arquivo registrado" << d.caminho << d.motivo;
            ResumoExecucao::RegistraArquivoDivergente(d.caminho, d.motivo);
        }
        if (!divergentes.isEmpty())
            motivo = QString("%1 arquivo(s) diferem do registro: um reparo os gravaria de novo")
                         .arg(divergentes.size());
    } catch (const korva::Erro &erro) {
        motivo = erro.mensagem();
        qCWarning(korvaInstalador).noquote() << "Verificado:" << motivo;
    }
    ResumoExecucao::RegistraOperacao(descricao, ResumoExecucao::kVerificada, 0, motivo);
}

class Preflight {
public:
    // Logs and reports one check; the code of the earliest failing step is kept.
    bool Registra(const QString &descricao, const std::optional<QString> &falha,
                  CodigoSaida codigoFalha) {
        if (falha) {
            qCCritical(korvaInstalador).noquote() << "Falharia:" << descricao << "-" << *falha;
            if (codigo == CodigoSaida::Instalado || codigoFalha < codigo)
                codigo = codigoFalha;
        } else {
            qCInfo(korvaInstalador).noquote() << "Verificado:" << descricao;
        }
        ResumoExecucao::RegistraOperacao(
            descricao, falha ? ResumoExecucao::kFalharia : ResumoExecucao::kVerificada, 0,
            falha.value_or(QString()));
        return !falha;
    }

    CodigoSaida codigo = CodigoSaida::Instalado;
};

} // namespace

CodigoSaida VerificaInstalacao(const EscolhasInstalacao &escolhas) {
    const SelecaoSistema &selecao = escolhas.selecao;
    Preflight preflight;
    const korva::CaminhoWindows pastaSistema = PastaDoSistema(selecao.unidade, selecao.edicao);
    // A check writes nothing, so it never takes the journal nor undoes what it tells.
    const QString diario = Diario::Caminho(pastaSistema).texto();
    QString motivo;
    switch (Diario::Consulta(pastaSistema, &motivo)) {
    case Diario::Estado::Recusada:
        preflight.Registra("Abrir a pasta do sistema " + pastaSistema.texto(), motivo,
                           CodigoSaida::CaminhoNaoConfiavel);
        return preflight.codigo;
    case Diario::Estado::NaoConfiavel:
        qCWarning(korvaInstalador).noquote() << "Verificado:" << motivo;
        ResumoExecucao::RegistraOperacao("Pôr de lado o diário " + diario,
                                         ResumoExecucao::kVerificada, 0, motivo);
        break;
    case Diario::Estado::EmExecucao:
        preflight.Registra("Travar o diário da instalação " + diario,
                           MensagemEmExecucao(pastaSistema), CodigoSaida::EmExecucao);
        return preflight.codigo;
    case Diario::Estado::Interrompido: {
        const QString aviso = QString("uma execução interrompida deixou o diário %1: a próxima "
                                      "execução do instalador desfará primeiro o que ela deixou")
                                  .arg(diario);
        qCWarning(korvaInstalador).noquote() << "Verificado:" << aviso;
        ResumoExecucao::RegistraOperacao("Desfazer a execução interrompida registrada em " + diario,
                                         ResumoExecucao::kVerificada, 0, aviso);
        break;
    }
    case Diario::Estado::Livre:
        break;
    }
    ConfereArquivosRegistrados(pastaSistema);
    // The folder operations an installation runs, each checked.
    for (const auto &operacao : OperacoesPastas(selecao))
        preflight.Registra(operacao->Descricao(), operacao->verifica(),
                           CodigoSaida::PastaNaoCriada);
    // Then the run takes the journal: a system folder it cannot write ends it there.
    if (preflight.codigo == CodigoSaida::Instalado)
        if (const auto falha = Diario::FalhaAoAbrir(pastaSistema)) {
            preflight.Registra("Abrir o diário da instalação " + diario, falha,
                               CodigoSaida::PastaSemGravacao);
            return preflight.codigo;
        }

    // The runtime archives are written into the system folder, unpacked there and deleted.
    QList<Runtime> runtime;
    if (selecao.dllsAntigas &&
        !QFileInfo::exists(korva::NoHost(pastaSistema / "antigo.zip").texto()))
        runtime << Runtime{"ARQ_ZIP_ANTIGO", "antigo.zip"};
    runtime << Runtime{"ARQ_ZIP_NOVO", "novo.zip"};
    qint64 necessario = 0;
    for (const Runtime &r : std::as_const(runtime)) {
        const QByteArrayView bytes = korva::Recurso(r.recurso);
        const OpGravaArquivo operacao(pastaSistema / r.arquivo,
                                      QByteArray::fromRawData(bytes.data(), bytes.size()), false);
        const auto declarado = ConteudoDeclarado(bytes);
        preflight.Registra(
            operacao.Descricao(),
            declarado ? operacao.verifica()
                      : std::optional<QString>(QString("o arquivo %1 que o instalador traz está "
                                                       "danificado")
                                                   .arg(r.arquivo)),
            CodigoSaida::FalhaDescompactacao);
        if (!declarado)
            continue;
        preflight.Registra(QString("Descompactar %1 em %2").arg(r.arquivo, pastaSistema.texto()),
                           FalhaAoDescompactar(pastaSistema, declarado->nomes),
                           CodigoSaida::FalhaDescompactacao);
        necessario += bytes.size() + qint64(declarado->tamanho);
    }

    qint64 modulos = 0;
    if (selecao.firebird == GeracaoFirebird::Fb25) {
        const korva::CaminhoWindows cliente = ArquivoConfiguracaoCliente(pastaSistema);
        preflight.Registra("Gravar o arquivo " + cliente.texto(), FalhaAoGravar(cliente),
                           CodigoSaida::FalhaConexao);
        const VerificacoesBanco banco = VerificaBanco(escolhas.servidor, escolhas.banco,
                                                      escolhas.modulos, escolhas.todosModulos);
        for (const Verificacao &v : banco.verificacoes)
            preflight.Registra(v.descricao, v.falha, v.codigo);
        if (!banco.bibliotecaCliente.isEmpty())
            qCInfo(korvaInstalador).noquote()
                << "Biblioteca cliente do Firebird:" << banco.bibliotecaCliente;
        for (const ModuloPrevisto &m : banco.modulos) {
            ResumoExecucao::RegistraModuloPrevisto(m.programa, m.versao);
            modulos += m.tamanhoArquivo;
        }
    }

    // Free space of the file system that receives the system folder: the runtime files first,
    // then the modules' archives (their contents are known only once downloaded).
    try {
        const korva::CaminhoLocal host(PastaExistente(korva::NoHost(pastaSistema).texto()));
        const auto livre = korva::EspacoLivre(host);
        const auto falta = [&](qint64 bytes) -> std::optional<QString> {
            if (!livre || *livre >= std::uint64_t(bytes))
                return std::nullopt;
            return QString("espaço livre insuficiente na unidade %1: %2 bytes livres, %3 "
                           "necessários")
                .arg(selecao.unidade)
                .arg(*livre)
                .arg(bytes);
        };
        const QString descricao = "Espaço livre na unidade %1: para %2 bytes %3";
        preflight.Registra(
            descricao.arg(selecao.unidade).arg(necessario).arg("dos arquivos do sistema"),
            falta(necessario), CodigoSaida::FalhaDescompactacao);
        if (modulos > 0)
            preflight.Registra(
                descricao.arg(selecao.unidade).arg(necessario + modulos).arg("com os módulos"),
                falta(necessario + modulos), CodigoSaida::FalhaModulo);
    } catch (const korva::Erro &erro) {
        preflight.Registra(QString("Espaço livre na unidade %1:").arg(selecao.unidade),
                           erro.mensagem(), CodigoSaida::PastaNaoCriada);
    }
    return preflight.codigo;
}

} // namespace korva::instalador
