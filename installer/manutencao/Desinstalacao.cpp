#include "installer/manutencao/Desinstalacao.h"

#include "platform/AreaTrabalho.h"
#include "platform/Descritor.h"
#include "installer/arquivos/ArquivosSistema.h"
#include "installer/registro/Diario.h"
#include "installer/log/LogInstalador.h"
#include "platform/Sha256.h"
#include "platform/Unidades.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <functional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using korva::Descritor;

namespace {

// How the removal of one recorded name went.
enum class Remocao { Removido, Ausente, Link, Alterado, Falhou };

struct Desfecho {
    Remocao remocao;
    QString detalhe; // the system's reason when it failed
};

// Whether the open regular file still holds what was installed.
using Conferencia = std::function<bool(QFile &)>;

// Opens, without following any link, each folder from the root (a host folder) to the parent of
// the relative name; answers the parent's descriptor, or the reason it was not reached.
std::optional<Desfecho> AbrePai(const QString &raiz, const QStringList &partes, Descritor &pai) {
    pai = Descritor(::open(QFile::encodeName(raiz).constData(),
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    for (qsizetype i = 0; pai.fd() >= 0 && i + 1 < partes.size(); ++i)
        pai = Descritor(::openat(pai.fd(), QFile::encodeName(partes[i]).constData(),
                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (pai.fd() >= 0)
        return std::nullopt;
    if (errno == ENOENT)
        return Desfecho{Remocao::Ausente, {}};
    if (errno == ELOOP || errno == ENOTDIR)
        return Desfecho{Remocao::Link, {}};
    return Desfecho{Remocao::Falhou, QString::fromLocal8Bit(std::strerror(errno))};
}

// Removes the relative name under the root when it is a regular file reached without any link
// and the check accepts its content.
Desfecho RemoveArquivo(const QString &raiz, const QString &relativo, const Conferencia &confere) {
    const QStringList partes = relativo.split('/', Qt::SkipEmptyParts);
    Descritor pai;
    if (const auto falha = AbrePai(raiz, partes, pai))
        return *falha;
    const QByteArray nome = QFile::encodeName(partes.last());
    struct stat estado {};
    if (::fstatat(pai.fd(), nome.constData(), &estado, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT
                   ? Desfecho{Remocao::Ausente, {}}
                   : Desfecho{Remocao::Falhou, QString::fromLocal8Bit(std::strerror(errno))};
    if (S_ISLNK(estado.st_mode))
        return {Remocao::Link, {}};
    if (!S_ISREG(estado.st_mode))
        return {Remocao::Alterado, {}};
    QFile arquivo;
    const int fd = ::openat(pai.fd(), nome.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || !arquivo.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const QString motivo = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return {Remocao::Falhou, motivo};
    }
    if (!confere(arquivo))
        return {Remocao::Alterado, {}};
    if (::unlinkat(pai.fd(), nome.constData(), 0) != 0)
        return {Remocao::Falhou, QString::fromLocal8Bit(std::strerror(errno))};
    return {Remocao::Removido, {}};
}

// Removes the relative folder under the root when it is empty, without following any link.
bool RemovePastaVazia(const QString &raiz, const QString &relativo) {
    const QStringList partes = relativo.split('/', Qt::SkipEmptyParts);
    Descritor pai;
    return !AbrePai(raiz, partes, pai) &&
           ::unlinkat(pai.fd(), QFile::encodeName(partes.last()).constData(), AT_REMOVEDIR) == 0;
}

Conferencia ConfereSha256(const QString &sha256) {
    return
        [sha256](QFile &arquivo) { return !sha256.isEmpty() && korva::Sha256(arquivo) == sha256; };
}

// A launcher is the module's while it still starts the module's program.
Conferencia ConfereAtalho(const QString &programaHost) {
    return [programaHost](QFile &arquivo) {
        return arquivo.readAll().contains(QFile::encodeName(programaHost));
    };
}

// One recorded name to remove: the record's path, the check of its content, and the record's
// entries that keep it listed when it stays.
struct Alvo {
    QString caminho;
    Conferencia confere;
    std::optional<ArquivoRegistrado> arquivo;
    std::optional<ModuloRegistrado> modulo; // a launcher: its module
};

class Desinstalacao {
public:
    Desinstalacao(InstalacaoRegistrada &instalacao, ResultadoManutencao &resultado)
        : instalacao(instalacao), resultado(resultado),
          sistema(korva::NoHost(korva::CaminhoWindows(instalacao.pasta)).texto()),
          areaTrabalho(korva::PastaAreaTrabalho().texto()) {}

    void Executa() {
        RegistroInstalacao restante = instalacao.registro;
        restante.arquivos.clear();
        for (ModuloRegistrado &m : restante.modulos) {
            m.arquivos.clear();
            m.atalho.clear();
        }
        bool manteve = false;
        for (const Alvo &alvo : Alvos())
            if (!Remove(alvo)) {
                manteve = true;
                Mantem(alvo, restante);
            }
        RemovePastas();
        if (manteve) {
            restante.modulos.removeIf([](const ModuloRegistrado &m) {
                return m.arquivos.isEmpty() && m.atalho.isEmpty();
            });
            instalacao.registro = restante;
            return;
        }
        // The journal goes before the record, so that a run killed in between finds the record
        // and ends the work; the folder holds nothing of this run then.
        if (Diario *diario = Diario::Atual())
            diario->RemoveArquivo();
        const QString registro = CaminhoRegistro(instalacao.pasta);
        if (!QFile::remove(korva::NoHost(korva::CaminhoWindows(registro)).texto()))
            throw korva::Erro(
                QString("Não foi possível remover o registro da instalação %1.").arg(registro));
        qCInfo(korvaInstalador).noquote() << "Registro da instalação removido:" << registro;
        instalacao.registroRemovido = true;
        resultado.alterado = true;
        for (const QString &pasta : {instalacao.pasta, Arvore().at(0)})
            if (QDir().rmdir(korva::NoHost(korva::CaminhoWindows(pasta)).texto()))
                Removido(pasta);
    }

private:
    // The system tree: <drive>:\KORVA, the system folder, its UPDATE, LOG and TEMP.
    QStringList Arvore() const {
        return PastasDoSistema(instalacao.pasta.at(0), instalacao.edicao);
    }

    // Every recorded file, then each module's launcher.
    QList<Alvo> Alvos() const {
        QList<Alvo> alvos;
        QSet<QString> vistos;
        for (const ArquivoRegistrado &a : instalacao.registro.arquivos) {
            vistos.insert(a.caminho.toLower());
            alvos << Alvo{a.caminho, ConfereSha256(a.sha256), a, std::nullopt};
        }
        for (const ModuloRegistrado &m : instalacao.registro.modulos) {
            for (const QString &arquivo : m.arquivos) {
                const QString caminho = CaminhoDoModulo(instalacao.pasta, arquivo);
                if (!vistos.contains(caminho.toLower()))
                    alvos << Alvo{caminho, ConfereSha256(QString()),
                                  ArquivoRegistrado{caminho, 0, QString(), QString()},
                                  std::nullopt};
            }
            if (!m.atalho.isEmpty() && !vistos.contains(m.atalho.toLower()))
                alvos << Alvo{m.atalho,
                              ConfereAtalho(korva::NoHost(korva::CaminhoWindows(CaminhoDoModulo(
                                                              instalacao.pasta, m.programa)))
                                                .texto()),
                              std::nullopt, m};
        }
        return alvos;
    }

    bool Remove(const Alvo &alvo) {
        QString host;
        try {
            host = korva::NoHost(korva::CaminhoWindows(alvo.caminho)).texto();
        } catch (const korva::ErroUnidade &erro) {
            resultado.Mantido(alvo.caminho, erro.mensagem());
            return false;
        }
        QString raiz;
        for (const QString &pasta : {sistema, areaTrabalho})
            if (host.startsWith(pasta + '/'))
                raiz = pasta;
        if (raiz.isEmpty()) { // not this installation's to remove (the program's own folder)
            qCInfo(korvaInstalador).noquote()
                << "Fora da pasta do sistema e da pasta dos atalhos, não é removido:"
                << alvo.caminho;
            return true;
        }
        if (alvo.arquivo && alvo.arquivo->sha256.isEmpty()) {
            resultado.Mantido(alvo.caminho, "o registro não guarda o SHA-256 do arquivo instalado");
            return false;
        }
        const Desfecho desfecho = RemoveArquivo(raiz, host.mid(raiz.size() + 1), alvo.confere);
        switch (desfecho.remocao) {
        case Remocao::Removido:
            Removido(alvo.caminho);
            for (QString pasta = QFileInfo(host).path(); raiz == sistema && pasta != sistema;
                 pasta = QFileInfo(pasta).path())
                pastas.insert(pasta);
            return true;
        case Remocao::Ausente:
            qCInfo(korvaInstalador).noquote() << "Arquivo já ausente:" << alvo.caminho;
            return true;
        case Remocao::Link:
            resultado.Mantido(alvo.caminho, "há um link nesse caminho, não o arquivo instalado");
            return false;
        case Remocao::Alterado:
            resultado.Mantido(alvo.caminho, "foi alterado depois da instalação");
            return false;
        case Remocao::Falhou:
            break;
        }
        resultado.Mantido(alvo.caminho, "não pôde ser removido: " + desfecho.detalhe);
        return false;
    }

    void Mantem(const Alvo &alvo, RegistroInstalacao &restante) const {
        if (alvo.arquivo)
            restante.RegistraArquivo(*alvo.arquivo);
        for (ModuloRegistrado &m : restante.modulos) {
            if (alvo.modulo && m.programa == alvo.modulo->programa)
                m.atalho = alvo.caminho;
            if (alvo.arquivo)
                for (const ModuloRegistrado &original : instalacao.registro.modulos)
                    if (original.programa == m.programa &&
                        std::any_of(original.arquivos.cbegin(), original.arquivos.cend(),
                                    [&](const QString &arquivo) {
                                        return CaminhoDoModulo(instalacao.pasta, arquivo)
                                                   .compare(alvo.caminho, Qt::CaseInsensitive) == 0;
                                    }))
                        m.arquivos << alvo.caminho;
        }
    }

    // The folders that held removed files and the system tree's own, deepest first, each
    // removed when empty.
    void RemovePastas() {
        for (const QString &pasta : Arvore().mid(2))
            pastas.insert(korva::NoHost(korva::CaminhoWindows(pasta)).texto());
        QStringList lista(pastas.cbegin(), pastas.cend());
        std::sort(lista.begin(), lista.end(),
                  [](const QString &a, const QString &b) { return a.count('/') > b.count('/'); });
        for (const QString &pasta : lista)
            if (pasta.startsWith(sistema + '/') &&
                RemovePastaVazia(sistema, pasta.mid(sistema.size() + 1)))
                Removido(instalacao.pasta + '\\' +
                         pasta.mid(sistema.size() + 1).replace('/', '\\'));
    }

    void Removido(const QString &caminho) {
        qCInfo(korvaInstalador).noquote() << "Removido:" << caminho;
        resultado.removidos << caminho;
        resultado.alterado = true;
    }

    InstalacaoRegistrada &instalacao;
    ResultadoManutencao &resultado;
    const QString sistema;      // host folder of the system folder
    const QString areaTrabalho; // host folder of the launchers
    QSet<QString> pastas;       // host folders that held removed files
};

} // namespace

void Desinstala(const RespostasInstalacao &respostas, const LinhaComando &,
                ResultadoManutencao &resultado) {
    ExecutaNaInstalacao(respostas, "desinstala", resultado, [&](InstalacaoRegistrada &instalacao) {
        Desinstalacao(instalacao, resultado).Executa();
    });
    resultado.Conclui(
        resultado.mantidos.isEmpty()
            ? QString("Desinstalação concluída: %1 arquivo(s) e pasta(s) removido(s); o banco de "
                      "dados não foi alterado.")
                  .arg(resultado.removidos.size())
            : QString("Desinstalação incompleta: %1 arquivo(s) e pasta(s) removido(s); o "
                      "registro da instalação lista os arquivos mantidos.")
                  .arg(resultado.removidos.size()));
}
