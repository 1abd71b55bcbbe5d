#include "installer/registro/LocalRegistrado.h"

#include "platform/AreaTrabalho.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace korva::instalador {

namespace {

// The name of a host path directly inside the folder; nothing otherwise.
std::optional<korva::CaminhoInterno> NomeEm(const QString &pasta, const QString &caminho) {
    const QFileInfo info(caminho);
    if (QDir::cleanPath(info.path()) != QDir::cleanPath(pasta))
        return std::nullopt;
    return korva::CaminhoInterno::De(info.fileName());
}

// Whether the folder is the desktop of the user who owns it: the one their own settings name,
// or, for the running user, the one this run puts launchers in.
bool MesaDoDono(const QString &pasta, uid_t dono) {
    const auto mesa = korva::PastaAreaTrabalhoDoUsuario(dono);
    if (mesa && QDir::cleanPath(mesa->texto()) == QDir::cleanPath(pasta))
        return true;
    return dono == ::geteuid() &&
           QDir::cleanPath(korva::PastaAreaTrabalho().texto()) == QDir::cleanPath(pasta);
}

} // namespace

LocaisRegistrados::LocaisRegistrados(const korva::CaminhoWindows &pastaSistema)
    : sistema(
          std::make_shared<const korva::PastaAberta>(korva::PastaAberta::DaUnidade(pastaSistema))) {
}

korva::CaminhoInterno LocaisRegistrados::Resolvido(const korva::CaminhoInterno &interno) const {
    korva::CaminhoInterno resolvido = interno;
    if (sistema->Resolve(interno, resolvido) == korva::Resolucao::Ambigua)
        throw ErroLocalRegistrado(
            QString("há mais de um arquivo com esse nome, em maiúsculas e minúsculas diferentes, "
                    "em %1")
                .arg(sistema->exibida().texto()));
    return resolvido;
}

LocalRegistrado LocaisRegistrados::De(const QString &registrado) const {
    if (!registrado.startsWith('/')) {
        const auto interno = korva::Abaixo(sistema->exibida(), korva::CaminhoWindows(registrado));
        if (!interno)
            throw ErroLocalRegistrado(QString("não é um caminho dentro da pasta do sistema %1")
                                          .arg(sistema->exibida().texto()));
        const korva::CaminhoInterno resolvido = Resolvido(*interno);
        return {LocalRegistrado::Tipo::Sistema, sistema, resolvido,
                sistema->Exibe(resolvido).texto()};
    }
    const QString programa = QCoreApplication::applicationDirPath();
    if (const auto nome = NomeEm(programa, registrado))
        return {LocalRegistrado::Tipo::Programa,
                std::make_shared<const korva::PastaAberta>(
                    korva::PastaAberta::DoHost(korva::CaminhoLocal(programa))),
                *nome, registrado};
    if (!registrado.endsWith(".desktop"))
        if (const auto nome = NomeEm(QFileInfo(registrado).path(), registrado))
            return {LocalRegistrado::Tipo::OutroPrograma, nullptr, *nome, registrado};
    return Atalho(registrado);
}

// A launcher lives in the desktop of the user who owns the folder holding it, and only when
// that folder is the desktop the user's own settings name; the run removes it as root or as
// that user.
LocalRegistrado LocaisRegistrados::Atalho(const QString &registrado) const {
    const QString pasta = QFileInfo(registrado).path();
    const auto nome = NomeEm(pasta, registrado);
    struct stat dados {};
    if (!nome || !registrado.endsWith(".desktop") ||
        ::lstat(QFile::encodeName(pasta).constData(), &dados) != 0 || !S_ISDIR(dados.st_mode))
        throw ErroLocalRegistrado("não é um atalho na área de trabalho de um usuário");
    if (!MesaDoDono(pasta, dados.st_uid))
        throw ErroLocalRegistrado(
            "a pasta que o contém não é a área de trabalho do usuário a quem ela pertence");
    const uid_t eu = ::geteuid();
    if (eu != 0 && eu != dados.st_uid)
        throw ErroLocalRegistrado("está na área de trabalho de outro usuário, que só o "
                                  "administrador (root) ou esse usuário pode alterar");
    auto aberta = std::make_shared<const korva::PastaAberta>(
        korva::PastaAberta::DoHost(korva::CaminhoLocal(pasta)));
    struct stat aberto {};
    if (::fstat(aberta->fd(), &aberto) != 0 || aberto.st_ino != dados.st_ino ||
        aberto.st_dev != dados.st_dev)
        throw ErroLocalRegistrado("a área de trabalho que o contém mudou durante a execução");
    return {LocalRegistrado::Tipo::Atalho, std::move(aberta), *nome, registrado};
}

} // namespace korva::instalador
