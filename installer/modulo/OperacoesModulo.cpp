/*
 * Builds one module's extraction as four operations for the generic runner: download, unpack,
 * delete the archive, create the launcher. The module's three own steps share one EstadoModulo
 * through a shared pointer, so each later step sees the digest, signature verdict and record entry
 * the earlier ones left. Failures that should end only the module are raised as ErroFimModulo,
 * which ExecutaOperacoesModulo turns into the FimExtracao reason, while any other error leaves it.
 * ExtracaoFeita rebuilds the outcome from how many operations ran.
 */
#include "installer/modulo/OperacoesModulo.h"

#include "installer/arquivos/InventarioPasta.h"
#include "installer/database/ufrmDMServer.h"
#include "installer/log/LogInstalador.h"
#include "installer/operacoes/OperacoesArquivo.h"

#include "platform/Aplicacao.h"
#include "platform/AreaTrabalho.h"
#include "platform/Unidades.h"
#include "platform/assinatura/AssinaturaEstacao.h"
#include "platform/dados/TClientDataSet.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace korva::instalador {

namespace {

// A failure that ends the module without passing on: it becomes the extraction's reason.
class ErroFimModulo : public korva::Erro {
public:
    using Erro::Erro;
};

// What the operations of one module share.
struct EstadoModulo {
    // The folder arrives with its trailing separator and chopped(1) drops that one character:
    // "C:\KORVA\" is kept as "C:\KORVA".
    EstadoModulo(TDMServer &servidor, TClientDataSet &cdsArquivo,
                 const korva::CaminhoWindows &pasta, const Modulo &modulo,
                 std::function<void(const QString &)> status, FalhaModulo falha)
        : servidor(servidor), cdsArquivo(cdsArquivo), extracao(pasta, modulo),
          pasta(pasta.texto().chopped(1)), status(std::move(status)), falha(falha) {}

    QString Descricao() const {
        const Modulo &m = extracao.modulo();
        return QString("%1 (%2, versão %3)").arg(m.nome, m.executavel, m.versao);
    }

    TDMServer &servidor;
    TClientDataSet &cdsArquivo;
    ExtracaoModulo extracao;
    const korva::CaminhoWindows pasta; // the folder, without its trailing separator
    std::function<void(const QString &)> status;
    const FalhaModulo falha;
    std::optional<ModuloRegistrado> registrado;   // once unpacked; its launcher once made
    QList<korva::CaminhoWindows> arquivos;        // the files it unpacked
    std::optional<QString> sha256Arquivo;         // of the archive, taken while it arrived
    korva::AssinaturaDaVersao assinatura;         // read before the download
    korva::SituacaoAssinatura situacaoAssinatura; // with the archive's bytes, once downloaded
    bool avisado = false;                         // the warning about it was given

    // What the record lists of the module, once unpacked.
    std::optional<ModuloRegistrado> Extraido() const {
        // Copies the entry OpExtraiModulo made and appends the unpacked paths, so the launcher
        // step can return the same entry with its launcher added.
        if (!registrado)
            return std::nullopt;
        ModuloRegistrado modulo = *registrado;
        for (const korva::CaminhoWindows &arquivo : arquivos)
            modulo.arquivos << arquivo.texto();
        return modulo;
    }
};

using Estado = std::shared_ptr<EstadoModulo>;

// The run's signature policy applied to the module: a refusal ends it before any of its files
// takes its name (once downloaded, the archive and the entries waiting under hidden names go); a
// warning is logged and shown once (the wizard: a box; without windows: a line).
void AplicaPoliticaAssinatura(EstadoModulo &estado, const korva::SituacaoAssinatura &situacao) {
    // The verdict is stored before deciding, so the entry OpExtraiModulo records carries the
    // latest one applied, the archive-checked verdict when a signature was compared.
    estado.situacaoAssinatura = situacao;
    const korva::PoliticaAssinatura politica = korva::PoliticaAssinaturaAtual();
    const Modulo &m = estado.extracao.modulo();
    const QString mensagem = korva::MensagemAssinatura(politica, m.executavel, m.versao, situacao);
    if (korva::RecusaPelaAssinatura(politica, situacao)) {
        // sha256Arquivo is only set after GravaArquivo, so it marks the second call; the first
        // call, before the download, has no archive to delete.
        if (estado.sha256Arquivo)
            estado.extracao.ApagaArquivo();
        throw ErroFimModulo(mensagem);
    }
    // avisado keeps the second call, after the archive is checked, from repeating a warning the
    // first call already gave.
    if (korva::AvisaPelaAssinatura(politica, situacao) && !estado.avisado) {
        estado.avisado = true;
        qCWarning(korvaInstalador).noquote() << mensagem;
        korva::Application().MessageBox(mensagem, "KORVA", korva::MB_OK | korva::MB_ICONWARNING);
    }
}

// A step of the module that a failure of a later one undoes or keeps, as the module's list says.
class OperacaoModulo : public OperacaoArquivos {
public:
    explicit OperacaoModulo(Estado estado) : estado(std::move(estado)) {}
    // Only a list built with FalhaModulo::Desfaz lets the runner undo these steps after a later
    // failure.
    bool DesfazNaFalha() const override { return estado->falha == FalhaModulo::Desfaz; }

protected:
    Estado estado;
};

class OpBaixaModulo : public OperacaoModulo {
public:
    using OperacaoModulo::OperacaoModulo;
    const EstadoModulo &Dados() const { return *estado; }
    QString Descricao() const override {
        return QString("Baixar o arquivo do módulo %1 para %2")
            .arg(estado->Descricao(), estado->extracao.ArquivoZip().texto());
    }
    void executa() override {
        // The archive's rows hold a read transaction: they go as soon as the file is written.
        const auto fecha = qScopeGuard([this] { estado->cdsArquivo.Close(); });
        ExtracaoModulo &extracao = estado->extracao;
        // Signature and policy come before the archive is opened, so a refusal ends the module
        // without fetching the archive.
        estado->assinatura = korva::AssinaturaDoModulo(
            estado->servidor.SQLConnectionServer, extracao.modulo().id, extracao.modulo().versao);
        AplicaPoliticaAssinatura(*estado, estado->assinatura.situacao);
        // False when the archive did not open or has no row; the module ends with this reason
        // instead of an exception passed on.
        if (!AbreArquivoModulo(estado->servidor, estado->cdsArquivo, extracao.modulo()))
            throw ErroFimModulo(QString("O banco de dados não entregou o arquivo do módulo %1.")
                                    .arg(estado->Descricao()));
        estado->status("Preparando para copiar...");
        const korva::CaminhoWindows zip = extracao.ArquivoZip();
        const korva::CaminhoLocal zipHost = korva::NoHost(zip);
        // The path is handed to copias before the write, while it still holds whatever was there
        // before this step.
        copias.Guarda(zipHost);
        extracao.GravaArquivo(estado->cdsArquivo);
        qCInfo(korvaInstalador).noquote() << "Arquivo gravado:" << zip.texto();
        gravados = {zip};
        // A digest taken while streaming is noted in resumos with the file's size on disk; when
        // streaming gave none, ResumoArquivo reads the written file to get it.
        estado->sha256Arquivo = extracao.Sha256Arquivo();
        if (estado->sha256Arquivo)
            resumos.Anota({zip.texto(), QFileInfo(zipHost.texto()).size(), *estado->sha256Arquivo,
                           Descricao()});
        else
            estado->sha256Arquivo = ResumoArquivo(zip, Descricao()).sha256;
        // Only a signed version gets the second check: ConfereArquivoAssinado compares the
        // signature with the archive's digest, and the policy runs again on that verdict, which
        // may delete the archive and end the module.
        if (estado->assinatura.assinatura)
            AplicaPoliticaAssinatura(*estado,
                                     korva::ConfereArquivoAssinado(estado->assinatura.situacao,
                                                                   *estado->assinatura.assinatura,
                                                                   *estado->sha256Arquivo));
    }
    std::optional<QString> verifica() const override {
        // Checks the archive's path on the host, the file this step writes.
        return MotivoDaVerificacao(
            [&] { return MotivoSemGravacao(korva::NoHost(estado->extracao.ArquivoZip())); });
    }
};

class OpExtraiModulo : public OperacaoModulo {
public:
    using OperacaoModulo::OperacaoModulo;
    QString Descricao() const override {
        return QString("Extrair o módulo %1 de %2 na pasta %3")
            .arg(estado->Descricao(), estado->extracao.ArquivoZip().texto(), estado->pasta.texto());
    }
    void executa() override {
        ExtracaoModulo &extracao = estado->extracao;
        const korva::CaminhoWindows &pasta = estado->pasta;
        const korva::CaminhoLocal pastaHost = korva::NoHost(pasta);
        const korva::CaminhoWindows zip = extracao.ArquivoZip();
        const QString sha256Arquivo = estado->sha256Arquivo.value_or(QString());
        // Closes the archive whether unpacking succeeds or throws.
        const auto fecha = qScopeGuard([&] { extracao.Fecha(); });
        extracao.Abre();
        estado->status("Descompactando arquivo...");
        // The entries' target paths are handed to copias before unpacking replaces existing files.
        copias.Guarda(ArquivosDasEntradas(korva::NoHost(zip), pasta));
        // The folder's inventory is taken before unpacking, so RegistraArquivosGravados can set
        // the folder afterwards against it.
        const InventarioPasta inventario(pastaHost);
        // Runs on every exit, so files unpacked before a failing entry still end up in gravados
        // and in the module's file list.
        const auto registra = qScopeGuard([&] {
            gravados = RegistraArquivosGravados(inventario, pasta);
            estado->arquivos = gravados;
            for (const korva::CaminhoWindows &caminho : std::as_const(gravados)) {
                const auto extraido =
                    extracao.Extraidos().constFind(caminho.texto().mid(pasta.texto().size() + 1));
                if (extraido != extracao.Extraidos().cend())
                    resumos.Anota({caminho.texto(), qint64(extraido->tamanho), extraido->sha256,
                                   Descricao()});
            }
        });
        try {
            // Any std::exception from unpacking becomes ErroFimModulo, so the module ends with its
            // reason instead of the error being raised again by ExecutaOperacoesModulo.
            extracao.Descompacta();
        } catch (const std::exception &erro) {
            throw ErroFimModulo(QString::fromUtf8(erro.what()));
        }
        const Modulo &m = extracao.modulo();
        // The entry exists only after Descompacta returned; its file list stays empty here
        // (Extraido adds the files) and its launcher empty until OpCriaAtalho sets it.
        estado->registrado =
            ModuloRegistrado{m.id,
                             m.nome,
                             m.executavel,
                             m.versao,
                             sha256Arquivo,
                             {},
                             QString(),
                             QDateTime::currentDateTimeUtc(),
                             korva::NomeEstadoAssinatura(estado->situacaoAssinatura.estado),
                             estado->situacaoAssinatura.idChave};
    }
    std::optional<QString> verifica() const override {
        return MotivoDaVerificacao(
            [&] { return MotivoSemGravacao(korva::NoHost(estado->extracao.Programa())); });
    }
    // The module as unpacked, without a launcher yet.
    std::optional<ModuloRegistrado> ModuloExtraido() const override { return estado->Extraido(); }
};

class OpCriaAtalho : public OperacaoModulo {
public:
    using OperacaoModulo::OperacaoModulo;
    korva::CaminhoLocal Lancador() const {
        QString nome = estado->extracao.modulo().nome;
        // Slashes and NUL become underscores so the module name stays a single file name in the
        // desktop folder: "A/B" gives "A_B.desktop".
        nome.replace(u'/', u'_').replace(u'\\', u'_').replace(QChar(u'\0'), u'_');
        return korva::PastaAreaTrabalho() / (nome + ".desktop");
    }
    QString Descricao() const override {
        return QString("Criar o atalho %1 para %2")
            .arg(Lancador().texto(), estado->extracao.Programa().texto());
    }
    void executa() override {
        estado->status("Criando atalho...");
        const korva::CaminhoLocal lancador = Lancador();
        // The launcher's path is handed to copias before CriaAtalho writes it.
        copias.Guarda(lancador);
        try {
            estado->extracao.CriaAtalho();
        } catch (const std::exception &erro) {
            throw ErroFimModulo(QString::fromUtf8(erro.what()));
        }
        qCInfo(korvaInstalador).noquote() << "Atalho gravado:" << lancador.texto();
        gravados = {korva::CaminhoWindows(lancador.texto())};
        // Adds the launcher to the entry OpExtraiModulo built, which only exists once unpacking
        // succeeded.
        if (estado->registrado)
            estado->registrado->atalho = lancador.texto();
    }
    // The module again, now with its launcher.
    std::optional<ModuloRegistrado> ModuloExtraido() const override { return estado->Extraido(); }
    std::optional<QString> verifica() const override {
        return MotivoDaVerificacao([&] { return MotivoSemGravacao(Lancador()); });
    }
};

} // namespace

ListaOperacoes OperacoesModulo(TDMServer &servidor, TClientDataSet &cdsArquivo,
                               const korva::CaminhoWindows &pastaExtracao, const Modulo &modulo,
                               std::function<void(const QString &)> status, FalhaModulo falha) {
    // The module's own three steps share this state; OpApagaArquivo receives only the archive's
    // path.
    const auto estado = std::make_shared<EstadoModulo>(servidor, cdsArquivo, pastaExtracao, modulo,
                                                       std::move(status), falha);
    ListaOperacoes operacoes;
    operacoes.push_back(std::make_unique<OpBaixaModulo>(estado));
    operacoes.push_back(std::make_unique<OpExtraiModulo>(estado));
    // The archive is deleted before the launcher is made, so a launcher failure leaves the module
    // unpacked and the archive gone.
    operacoes.push_back(std::make_unique<OpApagaArquivo>(estado->extracao.ArquivoZip()));
    operacoes.push_back(std::make_unique<OpCriaAtalho>(estado));
    return operacoes;
}

FimExtracao ExtracaoFeita(const ListaOperacoes &operacoes, std::size_t executadas) {
    FimExtracao fim;
    // Position in the list decides: one operation run means downloaded, two means unpacked; with
    // three run both are true.
    fim.baixado = executadas >= 1;
    fim.descompactado = executadas >= 2;
    for (std::size_t i = 0; i < executadas; ++i) {
        const Operacao &operacao = *operacoes.at(i);
        // A later operation's entry replaces an earlier one, so the launcher step's entry, with
        // its launcher, wins over the extraction's.
        if (const auto modulo = operacao.ModuloExtraido())
            fim.modulo = modulo;
        // Only files whose digest the operation took while writing them are collected.
        for (const korva::CaminhoWindows &caminho : operacao.Gravados())
            if (const auto resumo = operacao.ResumoConhecido(caminho))
                fim.resumos.Anota(*resumo);
    }
    return fim;
}

FimExtracao ExecutaOperacoesModulo(const ListaOperacoes &operacoes,
                                   ObservadorOperacoes &observador) {
    // The list must begin with OpBaixaModulo, as OperacoesModulo builds it; otherwise this
    // reference cast throws std::bad_cast.
    const EstadoModulo &estado = dynamic_cast<const OpBaixaModulo &>(*operacoes.at(0)).Dados();
    const ResultadoOperacoes resultado = ExecutaOperacoes(operacoes, observador);
    // A failure that undid the module's steps left nothing of it.
    const bool desfeito = !resultado.completo && estado.falha == FalhaModulo::Desfaz;
    // An undone module reports nothing as run, so neither baixado nor descompactado is set.
    FimExtracao fim = ExtracaoFeita(operacoes, desfeito ? 0 : resultado.executadas);
    if (!resultado.completo) {
        try {
            // Only ErroFimModulo is caught and becomes the reason; any other failure leaves this
            // function as it was raised.
            std::rethrow_exception(resultado.erro);
        } catch (const ErroFimModulo &erro) {
            fim.falha = erro.mensagem();
        }
    }
    // A failure before the archive was written, such as a refused signature or an archive not
    // delivered, is not logged here unless the module was undone.
    if (fim.completa())
        qCInfo(korvaInstalador).noquote()
            << QString("Módulo %1 extraído em %2").arg(estado.Descricao(), estado.pasta.texto());
    else if (fim.baixado || desfeito)
        qCCritical(korvaInstalador).noquote()
            << QString("Falha ao extrair o módulo %1%2: %3")
                   .arg(estado.Descricao(), fim.descompactado ? " (arquivos descompactados)" : "",
                        fim.falha);
    return fim;
}

} // namespace korva::instalador
