#include "platform/Unidades.h"

#include "platform/ErroSistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva {

namespace {

const QString kFormaTabela = QStringLiteral("LETRA=/pasta/absoluta, itens separados por \";\" "
                                            "(por exemplo C=/srv/korva/c;D=/mnt/dados)");
const QString kFormaArquivo = QStringLiteral("LETRA=/pasta/absoluta, um item por linha "
                                             "(por exemplo C=/srv/korva/c)");

QString PastaPadraoC() {
    QString dados = qEnvironmentVariable("XDG_DATA_HOME");
    if (dados.isEmpty())
        dados = QDir::homePath() + "/.local/share";
    const QString pasta = dados + "/korva/drive_c";
    QDir().mkpath(pasta);
    return pasta;
}

bool EhLetraUnidade(QChar c) {
    return c.isLetter() && c.unicode() < 0x80;
}

// "C:" at the start of a path text.
bool TemLetraUnidade(const QString &caminho) {
    return caminho.size() >= 2 && EhLetraUnidade(caminho[0]) && caminho[1] == ':';
}

// Where a table comes from, for its messages: its name and the form it expects.
struct Origem {
    QString nome;
    QString forma;
};

[[noreturn]] void Recusa(const Origem &origem, const QString &motivo) {
    throw ErroUnidade(QStringLiteral("A tabela de unidades %1 não é válida: %2. A forma esperada "
                                     "é %3.")
                          .arg(origem.nome, motivo, origem.forma));
}

[[noreturn]] void RecusaItem(const Origem &origem, const QString &item, const QString &motivo) {
    Recusa(origem, QStringLiteral("o item \"%1\" %2").arg(item, motivo));
}

// A folder holding ";" or "=" cannot be written back into a table without changing its meaning
// ("D=/x;C=/etc" would map C to /etc): refused.
Unidade LeItem(const Origem &origem, const QString &item) {
    const qsizetype igual = item.indexOf('=');
    if (igual < 0)
        RecusaItem(origem, item, QStringLiteral("não tem \"=\""));
    const QString letra = item.left(igual).trimmed();
    const QString pasta = item.mid(igual + 1).trimmed();
    if (letra.size() != 1 || !EhLetraUnidade(letra[0]))
        RecusaItem(origem, item, QStringLiteral("não começa por uma letra de unidade"));
    if (pasta.isEmpty())
        RecusaItem(origem, item, QStringLiteral("não indica a pasta"));
    if (!QDir::isAbsolutePath(pasta))
        RecusaItem(origem, item, QStringLiteral("indica uma pasta relativa"));
    if (pasta.contains(QChar(0)))
        RecusaItem(origem, item, QStringLiteral("tem um caractere nulo"));
    if (pasta.contains(';') || pasta.contains('='))
        RecusaItem(origem, item, QStringLiteral("tem \";\" ou \"=\" no nome da pasta"));
    const QString limpa = QDir::cleanPath(pasta);
    return {letra[0].toUpper(), limpa, QFileInfo(limpa).isDir()};
}

// The items of a table, each read, in letter order; a letter given twice is refused.
QList<Unidade> LeItens(const Origem &origem, const QStringList &itens) {
    QList<Unidade> tabela;
    for (const QString &item : itens) {
        const Unidade unidade = LeItem(origem, item);
        if (std::any_of(tabela.cbegin(), tabela.cend(),
                        [&](const Unidade &u) { return u.letra == unidade.letra; }))
            RecusaItem(origem, item, QStringLiteral("repete a unidade %1:").arg(unidade.letra));
        tabela.append(unidade);
    }
    std::sort(tabela.begin(), tabela.end(),
              [](const Unidade &a, const Unidade &b) { return a.letra < b.letra; });
    return tabela;
}

// The lines of a table file: a regular file opened without following a link and without
// blocking, owned by root or the running user and writable by nobody else (whoever could write
// it could point a drive of a root run anywhere). Nothing when there is none.
std::optional<QByteArray> LeArquivoConfiavel(const Origem &origem, const QString &arquivo) {
    const int fd = ::open(QFile::encodeName(arquivo).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        Recusa(origem, MotivoErroSistema(errno));
    }
    QFile leitura;
    leitura.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    struct stat estado {};
    if (::fstat(fd, &estado) != 0)
        Recusa(origem, MotivoErroSistema(errno));
    if (!S_ISREG(estado.st_mode))
        Recusa(origem, QStringLiteral("não é um arquivo comum"));
    if ((estado.st_uid != 0 && estado.st_uid != ::geteuid()) || (estado.st_mode & 022) != 0)
        Recusa(origem, QStringLiteral("outros usuários podem alterá-la (dono %1, modo %2)")
                           .arg(estado.st_uid)
                           .arg(estado.st_mode & 07777, 4, 8, QChar('0')));
    constexpr qint64 kTamanhoMaximo = 64 * 1024;
    const QByteArray conteudo = leitura.read(kTamanhoMaximo + 1);
    if (conteudo.size() > kTamanhoMaximo)
        Recusa(origem, QStringLiteral("passa de %1 bytes").arg(kTamanhoMaximo));
    return conteudo;
}

} // namespace

QList<Unidade> TabelaUnidadesDoArquivo(const QString &arquivo) {
    const Origem origem{arquivo, kFormaArquivo};
    const auto conteudo = LeArquivoConfiavel(origem, arquivo);
    if (!conteudo)
        return {};
    QStringList itens;
    for (const QString &linha : QString::fromUtf8(*conteudo).split('\n')) {
        const QString item = linha.trimmed();
        if (!item.isEmpty() && !item.startsWith('#'))
            itens << item;
    }
    return LeItens(origem, itens);
}

QList<Unidade> TabelaUnidades() {
    const QString definicao = qEnvironmentVariable("KORVA_UNIDADES");
    QStringList itens;
    // A ";" at the end (or doubled) separates nothing: empty items are passed over.
    for (const QString &item : definicao.split(';', Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            itens << item.trimmed();
    QList<Unidade> tabela = itens.isEmpty()
                                ? TabelaUnidadesDoArquivo(kArquivoTabelaUnidades)
                                : LeItens({QStringLiteral("KORVA_UNIDADES"), kFormaTabela}, itens);
    if (tabela.isEmpty())
        tabela.append({QChar('C'), PastaPadraoC(), true});
    return tabela;
}

QChar UnidadeInicial() {
    const QList<Unidade> tabela = TabelaUnidades();
    const QString atual = QDir::current().canonicalPath();
    for (const Unidade &u : tabela) {
        const QString pasta = QDir(u.pasta).canonicalPath();
        if (!pasta.isEmpty() && (atual == pasta || atual.startsWith(pasta + '/')))
            return u.letra;
    }
    const auto disponivel =
        std::find_if(tabela.cbegin(), tabela.cend(), [](const Unidade &u) { return u.disponivel; });
    return (disponivel != tabela.cend() ? *disponivel : tabela.first()).letra;
}

CaminhoLocal NoHost(const CaminhoWindows &windows) {
    const QString &caminho = windows.texto();
    QString resto = caminho;
    resto.replace('\\', '/');
    if (!TemLetraUnidade(caminho))
        return CaminhoLocal(resto, caminho);
    const QChar letra = caminho[0].toUpper();
    const QList<Unidade> tabela = TabelaUnidades();
    const auto unidade = std::find_if(tabela.cbegin(), tabela.cend(),
                                      [&](const Unidade &u) { return u.letra == letra; });
    if (unidade == tabela.cend())
        throw ErroUnidade(QString("A unidade %1: não está disponível nesta estação.").arg(letra));

    // Every path text with a drive letter is taken from the drive's root.
    QStringList nomes;
    for (const QString &nome : resto.mid(2).split('/', Qt::SkipEmptyParts)) {
        if (nome == u".")
            continue;
        if (nome != u"..") {
            nomes.append(nome);
            continue;
        }
        if (nomes.isEmpty())
            throw ErroUnidade(
                QStringLiteral("O caminho \"%1\" sai da raiz da unidade %2:.").arg(caminho, letra));
        nomes.removeLast();
    }
    if (nomes.isEmpty())
        return CaminhoLocal(unidade->pasta, caminho);
    const QString raiz = unidade->pasta.endsWith('/') ? unidade->pasta : unidade->pasta + '/';
    return CaminhoLocal(raiz + nomes.join('/') + (resto.endsWith('/') ? "/" : ""), caminho);
}

} // namespace korva
