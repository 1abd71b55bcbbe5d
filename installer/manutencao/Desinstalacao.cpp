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
#include <cerrno>
#include <functional>

#include <sys/stat.h>

namespace korva::instalador {

using korva::CaminhoInterno;
using korva::CaminhoWindows;
using korva::PastaAberta;

namespace {

// The record, put aside beside the system folder (in <drive>:\KORVA) while an uninstall
// removes the folder: "<folder's name>.desinstalado".
CaminhoInterno MarcaDesinstalacao(const CaminhoInterno &sistema) {
    return CaminhoInterno(sistema.nome() + ".desinstalado");
}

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
CaminhoInterno NomeAbaixo(const CaminhoWindows &pasta, const CaminhoWindows &dentro) {
    return *korva::Abaixo(pasta, dentro);
}

// The end of an uninstall once every recorded file is gone: the record put aside in
// <drive>:\KORVA in one step (a run killed from then on finds that mark and ends the work), the
// system folder removed when empty (the tree's own folders first), then the mark and
// <drive>:\KORVA when empty; each folder reached from the drive's root without a link. Answers
// the folders removed; raises korva::Erro when the record cannot be put aside.
QList<CaminhoWindows> RemoveArvore(const QList<CaminhoWindows> &arvore, bool comRegistro) {
    const CaminhoWindows raiz(arvore.at(0).texto().left(2) + '\\');
    const PastaAberta korva = PastaAberta::DaUnidade(arvore.at(0));
    const CaminhoInterno sistema = NomeAbaixo(arvore.at(0), arvore.at(1));
    const CaminhoInterno marca = MarcaDesinstalacao(sistema);
    if (comRegistro)
        if (const int erro = korva.Renomeia(sistema / "KORVA_INSTALACAO.json", marca))
            throw korva::Erro(
                QString("Não foi possível remover o registro da instalação %1: %2")
                    .arg(CaminhoRegistro(arvore.at(1)).texto(), korva::MotivoErroSistema(erro)));
    QList<CaminhoWindows> removidas;
    for (const CaminhoWindows &pasta : arvore.mid(2))
        if (korva.ApagaPasta(NomeAbaixo(arvore.at(0), pasta)) == 0)
            removidas << pasta;
    if (korva.ApagaPasta(sistema) == 0)
        removidas << arvore.at(1);
    korva.Apaga(marca);
    if (PastaAberta::DaUnidade(raiz).ApagaPasta(NomeAbaixo(raiz, arvore.at(0))) == 0)
        removidas << arvore.at(0);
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
        const QList<CaminhoWindows> removidas = RemoveArvore(Arvore(), true);
        qCInfo(korvaInstalador).noquote()
            << "Registro da instalação removido:" << CaminhoRegistro(instalacao.pasta).texto();
        instalacao.registroRemovido = true;
        resultado.alterado = true;
        for (const CaminhoWindows &pasta : removidas)
            Removido(pasta.texto());
    }

private:
    // The system tree: <drive>:\KORVA, the system folder, its UPDATE, LOG and TEMP.
    QList<CaminhoWindows> Arvore() const {
        return PastasDoSistema(instalacao.pasta.texto().at(0), instalacao.edicao);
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
                const QString caminho = CaminhoDoModulo(instalacao.pasta, arquivo).texto();
                const ArquivoRegistrado semResumo{caminho, 0, QString(), QString()};
                if (!vistos.contains(caminho.toLower()))
                    alvos << Alvo{caminho, ConfereSha256(semResumo), semResumo, std::nullopt};
            }
            if (!m.atalho.isEmpty() && !vistos.contains(m.atalho.toLower()))
                alvos << Alvo{
                    m.atalho,
                    ConfereAtalho(
                        korva::NoHost(CaminhoDoModulo(instalacao.pasta, m.programa)).texto()),
                    std::nullopt, m};
        }
        return alvos;
    }

    bool Remove(const Alvo &alvo) {
        std::optional<LocalRegistrado> local;
        try {
            local = locais.De(alvo.caminho);
        } catch (const korva::Erro &erro) {
            resultado.Mantido(CaminhoWindows(alvo.caminho), erro.mensagem());
            return false;
        }
        if (local->tipo == LocalRegistrado::Tipo::Programa ||
            local->tipo == LocalRegistrado::Tipo::OutroPrograma) { // a program's, not the system's
            qCInfo(korvaInstalador).noquote()
                << "Na pasta do programa, não é removido:" << alvo.caminho;
            return true;
        }
        if (alvo.arquivo && alvo.arquivo->sha256.isEmpty()) {
            resultado.Mantido(CaminhoWindows(alvo.caminho),
                              "o registro não guarda o SHA-256 do arquivo instalado");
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
            resultado.Mantido(CaminhoWindows(alvo.caminho),
                              "há um link nesse caminho, não o arquivo instalado");
            return false;
        case Remocao::Alterado:
            resultado.Mantido(CaminhoWindows(alvo.caminho), "foi alterado depois da instalação");
            return false;
        case Remocao::Falhou:
            break;
        }
        resultado.Mantido(CaminhoWindows(alvo.caminho),
                          "não pôde ser removido: " + desfecho.detalhe);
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
                                        return CaminhoDoModulo(instalacao.pasta, arquivo) ==
                                               CaminhoWindows(alvo.caminho);
                                    }))
                        m.arquivos << alvo.caminho;
        }
    }

    // The folders inside the system folder that held removed files and the system tree's own,
    // deepest first, each removed when empty.
    void RemovePastas() {
        for (const CaminhoWindows &pasta : Arvore().mid(2))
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

// What an uninstall killed after it put the record aside leaves: its mark beside the system
// folder, every recorded file already gone (a kept one would have kept the record). Finished
// here; false without the mark: there is no installation to remove.
bool TerminaDesinstalacaoInterrompida(const CaminhoWindows &pastaSistema, Edicao edicao) {
    const QList<CaminhoWindows> arvore = PastasDoSistema(pastaSistema.texto().at(0), edicao);
    struct stat dados {};
    try {
        if (PastaAberta::DaUnidade(arvore.at(0))
                    .Estado(MarcaDesinstalacao(NomeAbaixo(arvore.at(0), arvore.at(1))), dados) !=
                0 ||
            !S_ISREG(dados.st_mode))
            return false;
        if (Diario *diario = Diario::Atual())
            diario->RemoveArquivo();
        for (const CaminhoWindows &pasta : RemoveArvore(arvore, false))
            qCInfo(korvaInstalador).noquote() << "Removido:" << pasta.texto();
    } catch (const korva::Erro &) {
        return false; // no <drive>:\KORVA to hold a mark
    }
    qCInfo(korvaInstalador).noquote()
        << "Desinstalação interrompida concluída: o registro já havia sido removido de"
        << pastaSistema.texto();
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

} // namespace korva::instalador
