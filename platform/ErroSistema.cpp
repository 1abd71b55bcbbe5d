#include "platform/ErroSistema.h"

#include "platform/Erro.h"

#include <cerrno>

namespace korva {

QString MotivoErroSistema(int codigo) {
    switch (codigo) {
    case ENOSPC:
        return QStringLiteral("sem espaço em disco");
    case EDQUOT:
        return QStringLiteral("cota de disco esgotada");
    case EACCES:
    case EPERM:
        return QStringLiteral("permissão negada");
    case EROFS:
        return QStringLiteral("a unidade é somente leitura");
    case ENOENT:
        return QStringLiteral("arquivo ou pasta não encontrado");
    case EEXIST:
        return QStringLiteral("o arquivo já existe");
    case ENOTDIR:
        return QStringLiteral("parte do caminho não é uma pasta");
    case EISDIR:
        return QStringLiteral("o caminho é uma pasta");
    case ENAMETOOLONG:
        return QStringLiteral("nome longo demais");
    case ELOOP:
        return QStringLiteral("links demais no caminho");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("o arquivo está em uso");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("arquivos abertos demais");
    case EIO:
        return QStringLiteral("erro de entrada e saída no disco");
    case EFBIG:
        return QStringLiteral("arquivo grande demais");
    case ENOMEM:
        return QStringLiteral("memória insuficiente");
    case EXDEV:
        return QStringLiteral("origem e destino estão em unidades diferentes");
    case ENOTEMPTY:
        return QStringLiteral("a pasta não está vazia");
    case EINVAL:
        return QStringLiteral("nome ou argumento inválido");
    default:
        return QStringLiteral("erro do sistema %1").arg(codigo);
    }
}

QString MensagemErroSistema(const QString &operacao, const QString &caminho, int codigo) {
    return QStringLiteral("Não foi possível %1 %2: %3.")
        .arg(operacao, caminho, MotivoErroSistema(codigo));
}

void LevantaErroSistema(const QString &operacao, const QString &caminho, int codigo) {
    throw Erro(MensagemErroSistema(operacao, caminho, codigo));
}

} // namespace korva
