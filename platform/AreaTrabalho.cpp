#include "AreaTrabalho.h"

#include "Erro.h"
#include "ErroSistema.h"
#include "GravaArquivo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>

namespace korva {

namespace {

QString PastaPessoal() {
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QDir::homePath() : home;
}

// A shell double-quoted text without its backslash escapes.
QString SemEscapes(const QString &texto) {
    QString resultado;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] == u'\\' && i + 1 < texto.size())
            ++i;
        resultado += texto[i];
    }
    return resultado;
}

// The value of XDG_DESKTOP_DIR in a user-dirs.dirs text (a shell fragment of lines
// KEY="value"); the last assignment wins. "$HOME" is expanded and the quotes removed; values
// that are not absolute afterwards are ignored.
QString PastaDeclarada(const QString &conteudo, const QString &home) {
    QString pasta;
    for (const QString &linhaBruta : conteudo.split(u'\n')) {
        const QString linha = linhaBruta.trimmed();
        const qsizetype igual = linha.indexOf(u'=');
        if (igual < 0 || linha.left(igual).trimmed() != QLatin1String("XDG_DESKTOP_DIR"))
            continue;
        QString valor = linha.mid(igual + 1).trimmed();
        if (valor.size() >= 2 && valor.startsWith(u'"') && valor.endsWith(u'"'))
            valor = SemEscapes(valor.mid(1, valor.size() - 2));
        if (valor == QLatin1String("$HOME") || valor.startsWith(QLatin1String("$HOME/")))
            valor = home + valor.mid(5);
        if (QDir::isAbsolutePath(valor))
            pasta = QDir::cleanPath(valor);
    }
    return pasta;
}

// Escapes of the Desktop Entry format for a string value.
QString ValorTexto(const QString &texto) {
    QString valor;
    for (const QChar c : texto) {
        switch (c.unicode()) {
        case u'\\':
            valor += QLatin1String("\\\\");
            break;
        case u'\n':
            valor += QLatin1String("\\n");
            break;
        case u'\t':
            valor += QLatin1String("\\t");
            break;
        case u'\r':
            valor += QLatin1String("\\r");
            break;
        default:
            valor += c;
        }
    }
    // Leading blanks of a value are dropped by readers unless written as \s.
    if (valor.startsWith(u' '))
        valor.replace(0, 1, QLatin1String("\\s"));
    return valor;
}

// The Exec value that runs one program: the path as one double-quoted argument (inside, '"',
// '`', '$' and '\' take a backslash), "%" doubled since it introduces field codes, and then the
// string escapes of the format over the whole.
QString ValorExec(const QString &programa) {
    QString argumento = QStringLiteral("\"");
    for (const QChar c : programa) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            argumento += u'\\';
        argumento += c;
    }
    argumento += u'"';
    argumento.replace(u'%', QLatin1String("%%"));
    return ValorTexto(argumento);
}

// Desktop environments that know the trust mark only start a launcher that carries it. Where
// gio or its metadata service is missing the launcher stays as written.
void MarcaConfiavel(const QString &lancador) {
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        return;
    QProcess processo;
    processo.setStandardOutputFile(QProcess::nullDevice());
    processo.setStandardErrorFile(QProcess::nullDevice());
    processo.start(gio, {QStringLiteral("set"), lancador, QStringLiteral("metadata::trusted"),
                         QStringLiteral("true")});
    constexpr int kEspera = 3000;
    if (processo.waitForStarted(kEspera) && !processo.waitForFinished(kEspera)) {
        processo.kill();
        processo.waitForFinished(kEspera);
    }
}

} // namespace

QString PastaAreaTrabalho() {
    const QString home = PastaPessoal();
    QString configuracao = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(configuracao))
        configuracao = home + QStringLiteral("/.config");
    QFile arquivo(configuracao + QStringLiteral("/user-dirs.dirs"));
    if (arquivo.open(QIODevice::ReadOnly)) {
        const QString pasta = PastaDeclarada(QString::fromUtf8(arquivo.readAll()), home);
        if (!pasta.isEmpty())
            return pasta;
    }
    return QDir::cleanPath(home + QStringLiteral("/Desktop"));
}

void CriaLancador(const QString &pastaDestino, const QString &nome, const QString &alvo,
                  const QString &pastaTrabalho) {
    if (nome.isEmpty())
        throw Erro(QStringLiteral("Não foi possível criar o atalho na pasta %1: o nome está vazio.")
                       .arg(pastaDestino));
    // The name becomes one file name inside the destination folder, never a path.
    QString nomeArquivo = nome;
    nomeArquivo.replace(u'/', u'_').replace(u'\\', u'_').replace(QChar(u'\0'), u'_');
    errno = 0;
    if (!QDir().mkpath(pastaDestino))
        LevantaErroSistema(QStringLiteral("criar a pasta"), pastaDestino, errno ? errno : EIO);
    const QString caminho = QDir(pastaDestino).filePath(nomeArquivo + QStringLiteral(".desktop"));

    const QString conteudo =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=%1\n"
                       "Exec=%2\n"
                       "Path=%3\n"
                       "Terminal=false\n")
            .arg(ValorTexto(nome), ValorExec(QFileInfo(alvo).absoluteFilePath()),
                 ValorTexto(pastaTrabalho));
    // rwxr-xr-x before the rename, so the launcher never appears without its run bits.
    GravaArquivo(caminho, conteudo.toUtf8(), 0755);
    MarcaConfiavel(caminho);
}

} // namespace korva
