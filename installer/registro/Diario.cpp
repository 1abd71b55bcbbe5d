#include "installer/registro/Diario.h"

#include "platform/ErroSistema.h"
#include "installer/registro/RegistroInstalacao.h"
#include "installer/log/LogInstalador.h"
#include "platform/Unidades.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QList>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Diario *atual = nullptr;

QByteArray Codifica(const QString &texto) {
    return QUrl::toPercentEncoding(texto);
}

QString Decodifica(const QByteArray &texto) {
    return QUrl::fromPercentEncoding(texto);
}

QByteArray Nome(const QString &host) {
    return QFile::encodeName(host);
}

bool Existe(const QString &host) {
    struct stat dados {};
    return ::lstat(Nome(host).constData(), &dados) == 0;
}

// One operation as the journal of a killed run tells it.
struct OperacaoAnotada {
    QString descricao;
    bool desfazNaFalha = false;
    bool terminaAposInterrupcao = false;
    bool concluida = false;
    bool encerrada = false;                  // its list ended: it stays as it is
    QList<QPair<QString, QString>> arquivos; // host path, previous copy (empty: a new file)
};

QList<OperacaoAnotada> Interpreta(const QByteArray &conteudo) {
    QList<OperacaoAnotada> operacoes;
    // A line cut by the kill has no line break: it was never flushed as a whole.
    const QList<QByteArray> linhas = conteudo.left(conteudo.lastIndexOf('\n') + 1).split('\n');
    for (const QByteArray &linha : linhas) {
        const QList<QByteArray> campos = linha.split('\t');
        const QByteArray tipo = campos.value(0);
        if (tipo == "O" && campos.size() == 3)
            operacoes.append(
                {Decodifica(campos[2]), campos[1] == "1", campos[1] == "T", false, false, {}});
        else if (operacoes.isEmpty())
            continue;
        else if (tipo == "F")
            operacoes.last().concluida = true;
        else if (tipo == "U")
            for (OperacaoAnotada &o : operacoes)
                o.encerrada = true;
        else if (tipo == "N" && campos.size() == 2)
            operacoes.last().arquivos.append({Decodifica(campos[1]), QString()});
        else if (tipo == "B" && campos.size() == 3)
            operacoes.last().arquivos.append({Decodifica(campos[1]), Decodifica(campos[2])});
    }
    return operacoes;
}

// Removes the files of the folder whose names match the pattern.
void ApagaNomes(const QString &pasta, const QRegularExpression &temporario) {
    for (const QString &nome : QDir(pasta).entryList(QDir::Files | QDir::Hidden))
        if (temporario.match(nome).hasMatch())
            ::unlink(Nome(pasta + '/' + nome).constData());
}

// The fresh files a writer of the file had not yet renamed over its name when the run was
// killed: ".<name>.<random letters and digits>" beside it.
void ApagaTemporarios(const QString &host) {
    const QFileInfo arquivo(host);
    ApagaNomes(arquivo.path(),
               QRegularExpression(QRegularExpression::anchoredPattern(
                   '.' + QRegularExpression::escape(arquivo.fileName()) + "\\.[0-9a-z]+")));
}

void Desfaz(const OperacaoAnotada &operacao) {
    for (auto i = operacao.arquivos.size(); i-- > 0;) {
        const auto &[host, copia] = operacao.arquivos[i];
        ApagaTemporarios(host);
        if (copia.isEmpty()) {
            if (Existe(host) && ::unlink(Nome(host).constData()) != 0)
                qCWarning(korvaInstalador).noquote()
                    << "Não foi possível apagar" << host << ":" << korva::MotivoErroSistema(errno);
        } else if (const int erro = Existe(copia) ? DevolveCopia(copia, host) : 0) {
            qCWarning(korvaInstalador).noquote()
                << "Não foi possível devolver" << host << ":" << korva::MotivoErroSistema(erro);
        }
    }
}

// Finishes a deletion the kill interrupted: the file goes, and its copy with it.
void Termina(const OperacaoAnotada &operacao) {
    for (const auto &[host, copia] : operacao.arquivos) {
        ApagaTemporarios(host);
        if (Existe(host) && ::unlink(Nome(host).constData()) != 0)
            qCWarning(korvaInstalador).noquote()
                << "Não foi possível apagar" << host << ":" << korva::MotivoErroSistema(errno);
    }
}

void DescartaCopias(const OperacaoAnotada &operacao) {
    for (const auto &[host, copia] : operacao.arquivos)
        if (!copia.isEmpty())
            ::unlink(Nome(copia).constData());
}

// Undoes what the journal of a killed run tells, newest first: the operation that was running
// (a deletion of the installer's own archive is finished instead), and the performed ones of its
// list that a failure undoes.
void DesfazExecucaoInterrompida(const korva::CaminhoLocal &diario, const QByteArray &conteudo) {
    const QList<OperacaoAnotada> operacoes = Interpreta(conteudo);
    qCWarning(korvaInstalador).noquote()
        << QString("Desfazendo a execução interrompida registrada em %1.").arg(diario.exibido());
    for (auto i = operacoes.size(); i-- > 0;) {
        const OperacaoAnotada &operacao = operacoes[i];
        if (operacao.encerrada || (operacao.concluida && !operacao.desfazNaFalha)) {
            DescartaCopias(operacao);
            continue;
        }
        if (!operacao.concluida && operacao.terminaAposInterrupcao) {
            Termina(operacao);
            DescartaCopias(operacao);
            qCWarning(korvaInstalador).noquote()
                << "Concluindo a execução interrompida:" << operacao.descricao;
            continue;
        }
        Desfaz(operacao);
        qCWarning(korvaInstalador).noquote()
            << "Desfazendo a execução interrompida:" << operacao.descricao;
    }
    // The fresh files a module's extraction, overlapped with its download, had not yet renamed
    // into the system folder: ".korva-<random letters and digits>".
    ApagaNomes(QFileInfo(diario.texto()).path(),
               QRegularExpression(QRegularExpression::anchoredPattern("\\.korva-[0-9a-z]+")));
}

// Takes the lock of the journal, waiting up to the limit; the descriptor, or -1 when another
// run kept it. A journal removed by the run that held it is opened again.
int Trava(const korva::CaminhoLocal &diario) {
    const QByteArray host = diario.nativo();
    const QString &caminho = diario.exibido();
    const QDeadlineTimer limite(Diario::kEsperaTravaMs);
    for (;;) {
        const int descritor =
            ::open(host.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0640);
        if (descritor < 0)
            korva::LevantaErroSistema("abrir o diário da instalação", caminho, errno);
        while (::flock(descritor, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                const int erro = errno;
                ::close(descritor);
                korva::LevantaErroSistema("travar o diário da instalação", caminho, erro);
            }
            if (limite.hasExpired()) {
                ::close(descritor);
                return -1;
            }
            QThread::msleep(100);
        }
        struct stat aberto {};
        struct stat nome {};
        if (::fstat(descritor, &aberto) == 0 && ::lstat(host.constData(), &nome) == 0 &&
            aberto.st_ino == nome.st_ino && aberto.st_dev == nome.st_dev)
            return descritor;
        ::close(descritor);
    }
}

} // namespace

QString MensagemEmExecucao(const QString &pastaSistema) {
    return QString("Outra execução do instalador está em andamento na pasta %1.\r\n"
                   "Aguarde o fim dela e execute o instalador novamente.")
        .arg(pastaSistema);
}

QString Diario::Caminho(const QString &pastaSistema) {
    return pastaSistema + "\\KORVA_INSTALACAO.diario";
}

Diario *Diario::Atual() {
    return atual;
}

namespace {

// Why a system folder cannot be written, with the detail of the journal's failure.
QString MensagemSemGravacao(const QString &pastaSistema, const QString &detalhe) {
    return QString("A pasta do sistema %1 não pode ser gravada. %2").arg(pastaSistema, detalhe);
}

} // namespace

std::unique_ptr<Diario> Diario::Abre(const QString &pastaSistema) {
    const korva::CaminhoLocal host = korva::NoHost(korva::CaminhoWindows(Caminho(pastaSistema)));
    const QString &caminho = host.exibido();
    const auto semGravacao = [&](const QString &detalhe) {
        return ErroDiario(MensagemSemGravacao(pastaSistema, detalhe));
    };
    int descritor = -1;
    try {
        descritor = Trava(host);
    } catch (const korva::Erro &erro) {
        throw semGravacao(erro.mensagem());
    }
    if (descritor < 0)
        throw ErroEmExecucao(MensagemEmExecucao(pastaSistema));
    std::unique_ptr<Diario> diario(new Diario(pastaSistema, host, descritor));
    QFile arquivo;
    if (!arquivo.open(descritor, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw semGravacao(korva::MensagemErroSistema("ler o diário da instalação", caminho, EIO));
    const QByteArray conteudo = arquivo.readAll();
    arquivo.close();
    if (!conteudo.isEmpty()) {
        DesfazExecucaoInterrompida(host, conteudo);
        if (::ftruncate(descritor, 0) != 0 || ::fsync(descritor) != 0)
            throw semGravacao(
                korva::MensagemErroSistema("gravar o diário da instalação", caminho, errno));
    }
    // The record is written outside the operations, also after the journal went: a run killed
    // while it wrote the record leaves its fresh file, which only the lock's holder may remove.
    ApagaTemporarios(korva::NoHost(korva::CaminhoWindows(CaminhoRegistro(pastaSistema))).texto());
    atual = diario.get();
    return diario;
}

std::optional<QString> Diario::FalhaAoAbrir(const QString &pastaSistema) {
    QByteArray diario, pasta;
    try {
        diario = korva::NoHost(korva::CaminhoWindows(Caminho(pastaSistema))).nativo();
        pasta = korva::NoHost(korva::CaminhoWindows(pastaSistema)).nativo();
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
    return MensagemSemGravacao(
        pastaSistema,
        korva::MensagemErroSistema("abrir o diário da instalação", Caminho(pastaSistema), erro));
}

Diario::Estado Diario::Consulta(const QString &pastaSistema) {
    QByteArray nome;
    try {
        nome = korva::NoHost(korva::CaminhoWindows(Caminho(pastaSistema))).nativo();
    } catch (const korva::Erro &) {
        return Estado::Livre; // a drive that is not there holds no journal
    }
    const int descritor = ::open(nome.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descritor < 0)
        return Estado::Livre;
    // A shared lock: two checks never stand in each other's way, a run's exclusive one does.
    Estado estado = Estado::Livre;
    struct stat dados {};
    if (::flock(descritor, LOCK_SH | LOCK_NB) != 0)
        estado = errno == EWOULDBLOCK ? Estado::EmExecucao : Estado::Livre;
    else if (::fstat(descritor, &dados) == 0 && dados.st_size > 0)
        estado = Estado::Interrompido;
    ::close(descritor);
    return estado;
}

Diario::Diario(QString pastaSistema, korva::CaminhoLocal arquivo, int descritor)
    : pastaSistema(std::move(pastaSistema)), arquivo(std::move(arquivo)), descritor(descritor) {}

Diario::~Diario() {
    if (atual == this)
        atual = nullptr;
    RemoveArquivo();
    ::close(descritor);
}

void Diario::RemoveArquivo() {
    // Removed while still locked: a run waiting for the lock opens the journal anew.
    ::unlink(arquivo.nativo().constData());
}

void Diario::Anota(const QStringList &linhas) {
    const QByteArray bytes = linhas.join('\n').toUtf8() + '\n';
    if (::lseek(descritor, 0, SEEK_END) < 0 ||
        ::write(descritor, bytes.constData(), std::size_t(bytes.size())) != bytes.size() ||
        ::fdatasync(descritor) != 0)
        korva::LevantaErroSistema("gravar o diário da instalação", Caminho(pastaSistema),
                                  errno ? errno : EIO);
}

int DevolveCopia(const QString &copia, const QString &host) {
    if (::rename(Nome(copia).constData(), Nome(host).constData()) != 0 ||
        (::unlink(Nome(copia).constData()) != 0 && errno != ENOENT))
        return errno;
    return 0;
}

void Diario::IniciaOperacao(const QString &descricao, AposInterrupcao destino) {
    // What the next run does after a kill: T finishes the step, 1 undoes it, 0 keeps it once
    // performed.
    const char marca = destino == AposInterrupcao::Termina  ? 'T'
                       : destino == AposInterrupcao::Desfaz ? '1'
                                                            : '0';
    Anota({QString("O\t%1\t%2").arg(marca).arg(QString::fromLatin1(Codifica(descricao)))});
}

void Diario::ConcluiOperacao() {
    Anota({"F"});
}

void Diario::EncerraLista() {
    Anota({"U"});
}

void Diario::Arquivos(const QList<QPair<QString, QString>> &arquivos) {
    QStringList linhas;
    for (const auto &[host, copia] : arquivos)
        linhas << (copia.isEmpty() ? "N\t" + QString::fromLatin1(Codifica(host))
                                   : "B\t" + QString::fromLatin1(Codifica(host)) + '\t' +
                                         QString::fromLatin1(Codifica(copia)));
    Anota(linhas);
}
