#include "installer/manutencao/Desinstalacao.h"

#include "installer/arquivos/ArquivosSistema.h"
#include "installer/log/LogInstalador.h"
#include "installer/registro/Diario.h"
#include "installer/registro/LocalRegistrado.h"
#include "platform/CaminhoInterno.h"
#include "platform/ErroSistema.h"
#include "platform/Sha256.h"
#include "platform/Unidades.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <functional>

#include <cerrno>
#include <sys/stat.h>

using korva::CaminhoInterno;
using korva::CaminhoWindows;
using korva::PastaAberta;

namespace {

// The record's name while an uninstall removes it.
const QString kMarcaDesinstalacao = QStringLiteral("KORVA_INSTALACAO.desinstalado");

// How the removal of one recorded name went.
enum class Remocao { Removido, Ausente, Link, Alterado, Falhou };

struct Desfecho {
    Remocao remocao;
    QString detalhe; // the system's reason when it failed
};

// Whether the open regular file (its status given) still holds what was installed.
using Conferencia = std::function<bool(QFile &, const struct stat &)>;

// Removes the recorded name at its place when it is a regular file reached beneath its folder
// without any link and the check accepts its content.
Desfecho RemoveArquivo(const LocalRegistrado &local, const Conferencia &confere) {
    struct stat estado {};
    const korva::Descritor fd = local.pasta->AbreLeitura(local.interno, &estado);
    QFile arquivo;
    if (!fd.valido()) {
        switch (errno) {
        case ENOENT:
            return {Remocao::Ausente, {}};
        case ELOOP:
            return {Remocao::Link, {}};
        case EINVAL:
        case ENOTDIR:
            return {Remocao::Alterado, {}};
        default:
            return {Remocao::Falhou, korva::MotivoErroSistema(errno)};
        }
    }
    if (!arquivo.open(fd.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {Remocao::Falhou, arquivo.errorString()};
    if (!confere(arquivo, estado))
        return {Remocao::Alterado, {}};
    if (const int erro = local.pasta->Apaga(local.interno))
        return {Remocao::Falhou, korva::MotivoErroSistema(erro)};
    return {Remocao::Removido, {}};
}

Conferencia ConfereSha256(const ArquivoRegistrado &registrado) {
    return [registrado](QFile &arquivo, const struct stat &estado) {
        return !registrado.sha256.isEmpty() && estado.st_size == registrado.tamanho &&
               korva::Sha256(arquivo) == registrado.sha256;
    };
}

// A launcher is the module's while it is a desktop entry that still starts the module's
// program (a small file: nothing larger is read).
Conferencia ConfereAtalho(const QString &programaHost) {
    return [programaHost](QFile &arquivo, const struct stat &estado) {
        constexpr qint64 kMaximo = qint64(64) << 10;
        if (estado.st_size > kMaximo)
            return false;
        const QByteArray conteudo = arquivo.read(kMaximo);
        return conteudo.startsWith("[Desktop Entry]\n") &&
               conteudo.contains('"' + QFile::encodeName(programaHost) + '"');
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

// The Windows path of a folder of the system tree inside the folder above it.
CaminhoInterno NomeAbaixo(const QString &pasta, const QString &dentro) {
    return *korva::Abaixo(CaminhoWindows(pasta), CaminhoWindows(dentro));
}

// Removes the system folder and <drive>:\KORVA when they are empty, each reached from the
// drive's root without following a link; answers the folders removed.
QStringList RemovePastasDaArvore(const QStringList &arvore) {
    QStringList removidas;
    const QString raiz = arvore.at(0).left(2) + '\\';
    try {
        if (PastaAberta::DaUnidade(CaminhoWindows(arvore.at(0)))
                .ApagaPasta(NomeAbaixo(arvore.at(0), arvore.at(1))) == 0)
            removidas << arvore.at(1);
        if (PastaAberta::DaUnidade(CaminhoWindows(raiz))
                .ApagaPasta(NomeAbaixo(raiz, arvore.at(0))) == 0)
            removidas << arvore.at(0);
    } catch (const korva::Erro &erro) {
        qCInfo(korvaInstalador).noquote() << erro.mensagem();
    }
    return removidas;
}

class Desinstalacao {
public:
    Desinstalacao(InstalacaoRegistrada &instalacao, ResultadoManutencao &resultado)
        : instalacao(instalacao), resultado(resultado), locais(instalacao.pasta) {}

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
        // The record is put aside under the uninstall's mark in one step, then removed: a run
        // killed after that finds the mark and ends the work.
        const QString registro = CaminhoRegistro(instalacao.pasta);
        const CaminhoInterno marca(kMarcaDesinstalacao);
        int erro = locais.Sistema().Renomeia(CaminhoInterno("KORVA_INSTALACAO.json"), marca);
        if (erro == 0)
            erro = locais.Sistema().Apaga(marca);
        if (erro != 0)
            throw korva::Erro(QString("Não foi possível remover o registro da instalação %1: %2")
                                  .arg(registro, korva::MotivoErroSistema(erro)));
        qCInfo(korvaInstalador).noquote() << "Registro da instalação removido:" << registro;
        instalacao.registroRemovido = true;
        resultado.alterado = true;
        for (const QString &pasta : RemovePastasDaArvore(Arvore()))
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
            alvos << Alvo{a.caminho, ConfereSha256(a), a, std::nullopt};
        }
        for (const ModuloRegistrado &m : instalacao.registro.modulos) {
            for (const QString &arquivo : m.arquivos) {
                const QString caminho = CaminhoDoModulo(instalacao.pasta, arquivo);
                const ArquivoRegistrado semResumo{caminho, 0, QString(), QString()};
                if (!vistos.contains(caminho.toLower()))
                    alvos << Alvo{caminho, ConfereSha256(semResumo), semResumo, std::nullopt};
            }
            if (!m.atalho.isEmpty() && !vistos.contains(m.atalho.toLower()))
                alvos << Alvo{m.atalho,
                              ConfereAtalho(korva::NoHost(CaminhoWindows(CaminhoDoModulo(
                                                              instalacao.pasta, m.programa)))
                                                .texto()),
                              std::nullopt, m};
        }
        return alvos;
    }

    bool Remove(const Alvo &alvo) {
        std::optional<LocalRegistrado> local;
        try {
            local = locais.De(alvo.caminho);
        } catch (const korva::Erro &erro) {
            resultado.Mantido(alvo.caminho, erro.mensagem());
            return false;
        }
        if (local->tipo == LocalRegistrado::Tipo::Programa) { // the program's, not the system's
            qCInfo(korvaInstalador).noquote()
                << "Na pasta do programa, não é removido:" << alvo.caminho;
            return true;
        }
        if (alvo.arquivo && alvo.arquivo->sha256.isEmpty()) {
            resultado.Mantido(alvo.caminho, "o registro não guarda o SHA-256 do arquivo instalado");
            return false;
        }
        const Desfecho desfecho = RemoveArquivo(*local, alvo.confere);
        switch (desfecho.remocao) {
        case Remocao::Removido:
            Removido(local->caminho);
            if (local->tipo == LocalRegistrado::Tipo::Sistema)
                for (auto pasta = local->interno.pai(); pasta; pasta = pasta->pai())
                    pastas.insert(pasta->texto());
            return true;
        case Remocao::Ausente:
            qCInfo(korvaInstalador).noquote() << "Arquivo já ausente:" << local->caminho;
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

    // The folders inside the system folder that held removed files and the system tree's own,
    // deepest first, each removed when empty.
    void RemovePastas() {
        for (const QString &pasta : Arvore().mid(2))
            pastas.insert(NomeAbaixo(instalacao.pasta, pasta).texto());
        QList<CaminhoInterno> lista;
        for (const QString &pasta : std::as_const(pastas))
            lista << CaminhoInterno(pasta);
        std::sort(lista.begin(), lista.end(), [](const CaminhoInterno &a, const CaminhoInterno &b) {
            return a.nomes().size() > b.nomes().size();
        });
        for (const CaminhoInterno &pasta : lista)
            if (locais.Sistema().ApagaPasta(pasta) == 0)
                Removido(locais.Sistema().Exibe(pasta).texto());
    }

    void Removido(const QString &caminho) {
        qCInfo(korvaInstalador).noquote() << "Removido:" << caminho;
        resultado.removidos << caminho;
        resultado.alterado = true;
    }

    InstalacaoRegistrada &instalacao;
    ResultadoManutencao &resultado;
    const LocaisRegistrados locais;
    QSet<QString> pastas; // folders inside the system folder that held removed files
};

// What an uninstall killed after it put the record aside leaves: the system folder holding its
// mark, and else nothing but the journal of this run and empty folders of its tree. Finished
// here (each folder reached without a link); false when the folder holds anything else.
bool TerminaDesinstalacaoInterrompida(const QString &pastaSistema, Edicao edicao) {
    Diario *diario = Diario::Atual();
    if (!diario)
        return false;
    const QStringList arvore = PastasDoSistema(pastaSistema.at(0), edicao);
    QStringList pastasDaArvore;
    for (const QString &pasta : arvore.mid(2))
        pastasDaArvore << NomeAbaixo(pastaSistema, pasta).texto();
    const PastaAberta &sistema = diario->Pasta();
    const QStringList entradas = sistema.Entradas();
    if (!entradas.contains(kMarcaDesinstalacao))
        return false;
    for (const QString &nome : entradas)
        if (nome != kMarcaDesinstalacao && nome != QStringLiteral("KORVA_INSTALACAO.diario") &&
            !pastasDaArvore.contains(nome))
            return false;
    for (const QString &nome : std::as_const(pastasDaArvore)) {
        const int erro = sistema.ApagaPasta(CaminhoInterno(nome));
        if (erro != 0 && erro != ENOENT)
            return false;
    }
    diario->RemoveArquivo();
    if (sistema.Apaga(CaminhoInterno(kMarcaDesinstalacao)) != 0)
        return false;
    for (const QString &pasta : RemovePastasDaArvore(arvore))
        qCInfo(korvaInstalador).noquote() << "Removido:" << pasta;
    qCInfo(korvaInstalador).noquote()
        << "Desinstalação interrompida concluída: o registro já havia sido removido de"
        << pastaSistema;
    return true;
}

} // namespace

void Desinstala(const RespostasInstalacao &respostas, const LinhaComando &,
                ResultadoManutencao &resultado) {
    ExecutaNaInstalacao(
        respostas, "desinstala", resultado,
        [&](InstalacaoRegistrada &instalacao) { Desinstalacao(instalacao, resultado).Executa(); },
        TerminaDesinstalacaoInterrompida);
    resultado.Conclui(
        resultado.mantidos.isEmpty()
            ? QString("Desinstalação concluída: %1 arquivo(s) e pasta(s) removido(s); o banco de "
                      "dados não foi alterado.")
                  .arg(resultado.removidos.size())
            : QString("Desinstalação incompleta: %1 arquivo(s) e pasta(s) removido(s); o "
                      "registro da instalação lista os arquivos mantidos.")
                  .arg(resultado.removidos.size()));
}
