#include "installer/registro/Diario.h"

#include "installer/log/LogInstalador.h"
#include "installer/registro/LeituraDiario.h"
#include "installer/registro/RegistroInstalacao.h"

#include "platform/AreaTrabalho.h"
#include "platform/ErroSistema.h"
#include "platform/Unidades.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <map>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva::instalador {

using korva::CaminhoInterno;
using korva::Descritor;
using korva::PastaAberta;

namespace {

Diario *atual = nullptr;

const QString kNomeDiario = QStringLiteral("KORVA_INSTALACAO.diario");
const QString kNomePostoDeLado = QStringLiteral("KORVA_INSTALACAO.diario.nao-confiavel");
// A journal of a killed run holds a line per file: far less than this.
constexpr qint64 kMaiorDiario = qint64(256) << 20;

// The folders a journal's entries lie in, opened once each, as this run finds them.
class PastasDoDiario {
public:
    explicit PastasDoDiario(const PastaAberta &sistema) : sistema(sistema) {}

    // The folder of an entry; nothing when it cannot be reached or is not the one the journal
    // meant (another user's desktop), logged once.
    const PastaAberta *De(const ArquivoAnotado &arquivo) {
        if (arquivo.pasta == PastaDiario::Sistema)
            return &sistema;
        const QString chave = QString(QChar(char(arquivo.pasta))) + QString::number(arquivo.dono);
        auto aberta = abertas.find(chave);
        if (aberta == abertas.end())
            aberta = abertas.emplace(chave, Abre(arquivo)).first;
        return aberta->second ? &*aberta->second : nullptr;
    }

private:
    std::optional<PastaAberta> Abre(const ArquivoAnotado &arquivo) const {
        try {
            if (arquivo.pasta == PastaDiario::Programa)
                return PastaAberta::DoHost(
                    korva::CaminhoLocal(QCoreApplication::applicationDirPath()));
            PastaAberta desktop = PastaAberta::DoHost(korva::PastaAreaTrabalho());
            struct stat dados {};
            if (::fstat(desktop.fd(), &dados) == 0 && dados.st_uid == arquivo.dono)
                return desktop;
            qCWarning(korvaInstalador).noquote()
                << QString("Os atalhos da execução interrompida estão na área de trabalho de "
                           "outro usuário (uid %1): não são desfeitos.")
                       .arg(arquivo.dono);
        } catch (const korva::Erro &erro) {
            qCWarning(korvaInstalador).noquote() << erro.mensagem();
        }
        return std::nullopt;
    }

    const PastaAberta &sistema;
    std::map<QString, std::optional<PastaAberta>> abertas; // stable: callers keep pointers
};

// The fresh files that writers had not yet renamed over their names when the run was killed
// (".<name>.<random letters and digits>" beside the file), and those of a module's extraction
// (".korva-<random letters and digits>" in the system folder): each folder listed once.
class Temporarios {
public:
    explicit Temporarios(const PastaAberta &sistema) : sistema(&sistema) {}
    void De(const PastaAberta &pasta, const CaminhoInterno &arquivo) {
        const auto pai = arquivo.pai();
        auto &nomes = pastas[{&pasta, pai ? pai->texto() : QString()}];
        nomes.insert(arquivo.nome());
    }
    void DaExtracao() { pastas[{sistema, QString()}]; }

    void Apaga() const {
        static const QRegularExpression fresco(
            QRegularExpression::anchoredPattern("\\.(.+)\\.[0-9a-z]+"));
        static const QRegularExpression extracao(
            QRegularExpression::anchoredPattern("\\.korva-[0-9a-z]+"));
        for (auto i = pastas.cbegin(); i != pastas.cend(); ++i) {
            // Not structured bindings: lambdas capture those only from C++20 on.
            const PastaAberta *const pasta = i->first.first;
            const QString &relativa = i->first.second;
            const auto limpa = [&](const PastaAberta &aberta) {
                for (const QString &nome : aberta.Entradas()) {
                    const auto achado = fresco.match(nome);
                    if ((achado.hasMatch() && i->second.contains(achado.captured(1))) ||
                        (pasta == sistema && relativa.isEmpty() && extracao.match(nome).hasMatch()))
                        aberta.Apaga(CaminhoInterno(nome));
                }
            };
            try {
                if (relativa.isEmpty())
                    limpa(*pasta);
                else
                    limpa(pasta->AbrePasta(CaminhoInterno(relativa)));
            } catch (const korva::Erro &) {
                // A folder that is gone holds no fresh file.
            }
        }
    }

private:
    const PastaAberta *sistema;
    std::map<std::pair<const PastaAberta *, QString>, QSet<QString>> pastas;
};

int Apaga(const PastaAberta &pasta, const CaminhoInterno &arquivo) {
    const int erro = pasta.Apaga(arquivo);
    return erro == ENOENT ? 0 : erro;
}

// Gives the file its kept copy back: the copy renamed over the name. A copy that is still a
// second name of the file itself (nothing had replaced it yet) is just removed, as renaming
// one name of a file over another leaves both.
int Devolve(const PastaAberta &pasta, const CaminhoInterno &arquivo) {
    const CaminhoInterno copia = NomeCopia(arquivo);
    struct stat dados {};
    if (pasta.Estado(copia, dados) != 0)
        return 0;
    if (const int erro = pasta.Renomeia(copia, arquivo))
        return erro;
    return Apaga(pasta, copia);
}

void Avisa(const QString &acao, const PastaAberta &pasta, const CaminhoInterno &arquivo, int erro) {
    if (erro)
        qCWarning(korvaInstalador).noquote()
            << QString("Não foi possível %1 %2: %3")
                   .arg(acao, pasta.Exibe(arquivo).texto(), korva::MotivoErroSistema(erro));
}

// Undoes what the journal of a killed run tells, newest first: the operation that was running
// (a deletion of the installer's own archive is finished instead), and the performed ones of its
// list that a failure undoes. Every entry is a path inside its folder, acted on through it.
// The folders stay open in pastas until temporarios has cleaned them.
void DesfazExecucaoInterrompida(PastasDoDiario &pastas, const QString &diario,
                                const DiarioLido &lido, Temporarios &temporarios) {
    qCWarning(korvaInstalador).noquote()
        << QString("Desfazendo a execução interrompida registrada em %1.").arg(diario);
    for (const QString &linha : lido.invalidas)
        qCWarning(korvaInstalador).noquote()
            << "Linha do diário que não nomeia um arquivo dentro de sua pasta, ignorada:" << linha;
    for (auto i = lido.operacoes.size(); i-- > 0;) {
        const OperacaoAnotada &operacao = lido.operacoes[i];
        const bool mantem = operacao.encerrada || (operacao.concluida && !operacao.desfazNaFalha);
        const bool termina = !mantem && !operacao.concluida && operacao.terminaAposInterrupcao;
        for (auto j = operacao.arquivos.size(); j-- > 0;) {
            const ArquivoAnotado &arquivo = operacao.arquivos[j];
            const PastaAberta *pasta = pastas.De(arquivo);
            if (!pasta)
                continue;
            temporarios.De(*pasta, arquivo.caminho);
            if (termina || (!mantem && !arquivo.guardado))
                Avisa("apagar", *pasta, arquivo.caminho, Apaga(*pasta, arquivo.caminho));
            else if (!mantem)
                Avisa("devolver", *pasta, arquivo.caminho, Devolve(*pasta, arquivo.caminho));
            if (arquivo.guardado && (mantem || termina))
                Apaga(*pasta, NomeCopia(arquivo.caminho));
        }
        if (termina)
            qCWarning(korvaInstalador).noquote()
                << "Concluindo a execução interrompida:" << operacao.descricao;
        else if (!mantem)
            qCWarning(korvaInstalador).noquote()
                << "Desfazendo a execução interrompida:" << operacao.descricao;
    }
}

// Why a journal found in the system folder may not be trusted; nothing when it may.
std::optional<QString> Desconfianca(const struct stat &dados) {
    if (!S_ISREG(dados.st_mode))
        return QStringLiteral("não é um arquivo comum");
    if (dados.st_uid != 0 && dados.st_uid != ::geteuid())
        return QStringLiteral("pertence a outro usuário (uid %1)").arg(dados.st_uid);
    if (dados.st_mode & S_IWOTH)
        return QStringLiteral("pode ser alterado por qualquer usuário");
    return std::nullopt;
}

// The bytes of a journal, read without blocking and without following a link; empty when it
// is not a regular file.
QByteArray Conteudo(const Descritor &fd) {
    QFile arquivo;
    if (!fd.valido() || !arquivo.open(fd.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    return arquivo.read(kMaiorDiario);
}

// Whether replaying the journal would change any file.
bool PedeDesfazer(const DiarioLido &lido) {
    return std::any_of(lido.operacoes.cbegin(), lido.operacoes.cend(),
                       [](const OperacaoAnotada &o) { return !o.arquivos.isEmpty(); });
}

// What the system folder's journal is when the run may not trust it: the reason, and whether
// replaying it would have changed files. Nothing for a trusted journal or none.
struct DiarioSuspeito {
    QString motivo;
    bool pedeDesfazer = false;
};

std::optional<DiarioSuspeito> Suspeito(const PastaAberta &pasta) {
    struct stat dados {};
    if (pasta.Estado(CaminhoInterno(kNomeDiario), dados) != 0)
        return std::nullopt;
    const auto motivo = Desconfianca(dados);
    if (!motivo)
        return std::nullopt;
    return DiarioSuspeito{
        *motivo,
        S_ISREG(dados.st_mode) &&
            PedeDesfazer(LeDiario(Conteudo(pasta.AbreLeitura(CaminhoInterno(kNomeDiario)))))};
}

QString MensagemSuspeito(const korva::CaminhoWindows &pastaSistema,
                         const DiarioSuspeito &suspeito) {
    const QString diario = Diario::Caminho(pastaSistema).texto();
    if (!suspeito.pedeDesfazer)
        return QString("O diário %1 não é confiável (%2) e não pede nada a desfazer: é posto de "
                       "lado como %3\\%4.")
            .arg(diario, suspeito.motivo, pastaSistema.texto(), kNomePostoDeLado);
    return QString("O diário %1 não é confiável (%2): ele pede que arquivos sejam desfeitos, o que "
                   "o instalador não faz a partir de um diário em que não pode confiar. Ele é "
                   "posto de lado como %3\\%4; confira a pasta do sistema e execute o instalador "
                   "novamente.")
        .arg(diario, suspeito.motivo, pastaSistema.texto(), kNomePostoDeLado);
}

ErroDiario ErroLinkAtePastaSistema(const korva::CaminhoWindows &pastaSistema,
                                   const korva::ErroLinkNoCaminho &erro) {
    return ErroDiario(QString("O caminho da pasta do sistema %1 não é confiável: %2")
                          .arg(pastaSistema.texto(), erro.mensagem()),
                      CodigoSaida::CaminhoNaoConfiavel);
}

// The system folder reached from its drive's root without links.
PastaAberta AbrePastaSistema(const korva::CaminhoWindows &pastaSistema) {
    try {
        return PastaAberta::DaUnidade(pastaSistema);
    } catch (const korva::ErroLinkNoCaminho &erro) {
        throw ErroLinkAtePastaSistema(pastaSistema, erro);
    }
}

// Takes the lock of the system folder, waiting up to the limit; false when another run kept
// it, or removed the folder meanwhile (an uninstall).
bool Trava(const PastaAberta &pasta) {
    const QDeadlineTimer limite(Diario::kEsperaTravaMs);
    while (::flock(pasta.fd(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            korva::LevantaErroSistema("travar a pasta do sistema", pasta.exibida().texto(), errno);
        if (limite.hasExpired())
            return false;
        QThread::msleep(100);
    }
    struct stat dados {};
    return ::fstat(pasta.fd(), &dados) == 0 && dados.st_nlink > 0;
}

} // namespace

void RecusaLinkAtePastaSistema(const korva::CaminhoWindows &pastaSistema) {
    try {
        PastaAberta::RecusaLinkNoCaminho(pastaSistema);
    } catch (const korva::ErroLinkNoCaminho &erro) {
        throw ErroLinkAtePastaSistema(pastaSistema, erro);
    }
}

QString MensagemEmExecucao(const korva::CaminhoWindows &pastaSistema) {
    return QString("Outra execução do instalador está em andamento na pasta %1.\r\n"
                   "Aguarde o fim dela e execute o instalador novamente.")
        .arg(pastaSistema.texto());
}

korva::CaminhoWindows Diario::Caminho(const korva::CaminhoWindows &pastaSistema) {
    return pastaSistema / kNomeDiario;
}

Diario *Diario::Atual() {
    return atual;
}

namespace {

// Why a system folder cannot be written, with the detail of the journal's failure.
QString MensagemSemGravacao(const korva::CaminhoWindows &pastaSistema, const QString &detalhe) {
    return QString("A pasta do sistema %1 não pode ser gravada. %2")
        .arg(pastaSistema.texto(), detalhe);
}

} // namespace

std::unique_ptr<Diario> Diario::Abre(const korva::CaminhoWindows &pastaSistema) {
    const QString caminho = Caminho(pastaSistema).texto();
    const auto semGravacao = [&](const QString &detalhe) {
        return ErroDiario(MensagemSemGravacao(pastaSistema, detalhe));
    };
    std::optional<PastaAberta> pasta;
    try {
        pasta = AbrePastaSistema(pastaSistema);
        if (!Trava(*pasta))
            throw ErroEmExecucao(MensagemEmExecucao(pastaSistema));
    } catch (const ErroDiario &) {
        throw;
    } catch (const korva::Erro &erro) {
        throw semGravacao(erro.mensagem());
    }
    const CaminhoInterno nome(kNomeDiario);
    if (const auto suspeito = Suspeito(*pasta)) {
        const QString mensagem = MensagemSuspeito(pastaSistema, *suspeito);
        qCWarning(korvaInstalador).noquote() << mensagem;
        if (const int erro = pasta->Renomeia(nome, CaminhoInterno(kNomePostoDeLado)))
            throw semGravacao(korva::MensagemErroSistema("pôr de lado o diário", caminho, erro));
        if (suspeito->pedeDesfazer)
            throw ErroDiario(mensagem, CodigoSaida::CaminhoNaoConfiavel);
    }
    Descritor arquivo = pasta->Abre(nome, O_RDWR | O_CREAT | O_NONBLOCK, 0640);
    struct stat dados {};
    if (!arquivo.valido() || ::fstat(arquivo.fd(), &dados) != 0)
        throw semGravacao(
            korva::MensagemErroSistema("abrir o diário da instalação", caminho, errno));
    // Made by someone else between the check and the open: never replayed.
    if (const auto motivo = Desconfianca(dados))
        throw ErroDiario(MensagemSuspeito(pastaSistema, {*motivo, true}),
                         CodigoSaida::CaminhoNaoConfiavel);
    const QByteArray conteudo = Conteudo(arquivo);
    // The folders the journal names outlive the clean-up of their fresh files.
    PastasDoDiario pastas(*pasta);
    Temporarios temporarios(*pasta);
    if (!conteudo.isEmpty()) {
        DesfazExecucaoInterrompida(pastas, caminho, LeDiario(conteudo), temporarios);
        temporarios.DaExtracao();
        if (::ftruncate(arquivo.fd(), 0) != 0 || ::fsync(arquivo.fd()) != 0)
            throw semGravacao(
                korva::MensagemErroSistema("gravar o diário da instalação", caminho, errno));
    }
    // The record is written outside the operations, also after the journal went: a run killed
    // while it wrote the record leaves its fresh file, which only the lock's holder may remove.
    temporarios.De(*pasta, CaminhoInterno(QStringLiteral("KORVA_INSTALACAO.json")));
    temporarios.Apaga();
    std::unique_ptr<Diario> diario(new Diario(pastaSistema, std::move(*pasta), std::move(arquivo)));
    atual = diario.get();
    return diario;
}

std::optional<QString> Diario::FalhaAoAbrir(const korva::CaminhoWindows &pastaSistema) {
    QByteArray diario, pasta;
    try {
        diario = korva::NoHost(Caminho(pastaSistema)).nativo();
        pasta = korva::NoHost(pastaSistema).nativo();
    } catch (const korva::Erro &) {
        return std::nullopt; // a drive that is not there: the folder step says so
    }
    // With the effective user, the one that would write; a link is never followed.
    const auto gravavel = [](const QByteArray &nome, int modo) {
        return ::faccessat(AT_FDCWD, nome.constData(), modo, AT_EACCESS) == 0 ? 0 : errno;
    };
    struct stat dados {};
    int erro = 0;
    if (::lstat(diario.constData(), &dados) == 0)
        erro = S_ISLNK(dados.st_mode) ? ELOOP : gravavel(diario, W_OK);
    else if (::stat(pasta.constData(), &dados) == 0 && S_ISDIR(dados.st_mode))
        erro = gravavel(pasta, W_OK | X_OK);
    if (erro == 0)
        return std::nullopt;
    return MensagemSemGravacao(pastaSistema,
                               korva::MensagemErroSistema("abrir o diário da instalação",
                                                          Caminho(pastaSistema).texto(), erro));
}

Diario::Estado Diario::Consulta(const korva::CaminhoWindows &pastaSistema, QString *motivo) {
    std::optional<PastaAberta> pasta;
    try {
        pasta = AbrePastaSistema(pastaSistema);
    } catch (const ErroDiario &erro) {
        if (motivo)
            *motivo = erro.mensagem();
        return Estado::Recusada;
    } catch (const korva::Erro &) {
        return Estado::Livre; // a folder that is not there holds no journal
    }
    // A shared lock: two checks never stand in each other's way, a run's exclusive one does.
    if (::flock(pasta->fd(), LOCK_SH | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? Estado::EmExecucao : Estado::Livre;
    if (const auto suspeito = Suspeito(*pasta)) {
        if (motivo)
            *motivo = MensagemSuspeito(pastaSistema, *suspeito);
        return suspeito->pedeDesfazer ? Estado::Recusada : Estado::NaoConfiavel;
    }
    struct stat dados {};
    if (pasta->Estado(CaminhoInterno(kNomeDiario), dados) == 0 && dados.st_size > 0)
        return Estado::Interrompido;
    return Estado::Livre;
}

Diario::Diario(korva::CaminhoWindows pastaSistema, PastaAberta pasta, Descritor arquivo)
    : pastaSistema(std::move(pastaSistema)), pasta(std::move(pasta)),
      descritor(std::move(arquivo)) {}

Diario::~Diario() {
    if (atual == this)
        atual = nullptr;
    RemoveArquivo();
}

void Diario::RemoveArquivo() {
    // Removed while the folder is still locked: no run reads it in between.
    pasta.Apaga(CaminhoInterno(kNomeDiario));
}

void Diario::Anota(const QList<QByteArray> &linhas) {
    QByteArray bytes;
    for (const QByteArray &linha : linhas)
        bytes += linha + '\n';
    if (::lseek(descritor.fd(), 0, SEEK_END) < 0 ||
        ::write(descritor.fd(), bytes.constData(), std::size_t(bytes.size())) != bytes.size() ||
        ::fdatasync(descritor.fd()) != 0)
        korva::LevantaErroSistema("gravar o diário da instalação", Caminho(pastaSistema).texto(),
                                  errno ? errno : EIO);
}

int DevolveCopia(const korva::CaminhoLocal &copia, const korva::CaminhoLocal &arquivo) {
    if (::rename(copia.nativo().constData(), arquivo.nativo().constData()) != 0 ||
        (::unlink(copia.nativo().constData()) != 0 && errno != ENOENT))
        return errno;
    return 0;
}

void Diario::IniciaOperacao(const QString &descricao, AposInterrupcao destino) {
    // What the next run does after a kill: T finishes the step, 1 undoes it, 0 keeps it once
    // performed.
    const char marca = destino == AposInterrupcao::Termina  ? 'T'
                       : destino == AposInterrupcao::Desfaz ? '1'
                                                            : '0';
    Anota({QByteArray("O\t") + marca + '\t' + QUrl::toPercentEncoding(descricao)});
}

void Diario::ConcluiOperacao() {
    Anota({"F"});
}

void Diario::EncerraLista() {
    Anota({"U"});
}

namespace {

// The path inside a host folder; nothing when the host path is not below it.
std::optional<CaminhoInterno> Dentro(const QString &pasta, const QString &host) {
    if (!host.startsWith(pasta + '/'))
        return std::nullopt;
    return CaminhoInterno::De(host.mid(pasta.size() + 1));
}

} // namespace

void Diario::Arquivos(const QList<QPair<korva::CaminhoLocal, korva::CaminhoLocal>> &arquivos) {
    const QString sistema = korva::NoHost(pastaSistema).texto();
    const QString programa = QCoreApplication::applicationDirPath();
    const korva::CaminhoLocal desktop = korva::PastaAreaTrabalho();
    QList<QByteArray> linhas;
    for (const auto &[arquivo, copia] : arquivos) {
        const QString &host = arquivo.texto();
        const bool guardado = !copia.vazio();
        if (const auto interno = Dentro(sistema, host)) {
            linhas << LinhaArquivo({PastaDiario::Sistema, 0, *interno, guardado});
        } else if (const auto noPrograma = Dentro(programa, host)) {
            linhas << LinhaArquivo({PastaDiario::Programa, 0, *noPrograma, guardado});
        } else if (const auto atalho = Dentro(desktop.texto(), host)) {
            struct stat dados {};
            if (::stat(desktop.nativo().constData(), &dados) == 0)
                linhas << LinhaArquivo(
                    {PastaDiario::AreaTrabalho, dados.st_uid, *atalho, guardado});
        } else {
            qCWarning(korvaInstalador).noquote()
                << "Fora das pastas do diário, não será desfeito após uma interrupção:" << host;
        }
    }
    Anota(linhas);
}

} // namespace korva::instalador
