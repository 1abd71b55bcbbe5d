#include "bench/descompacta/Processo.h"

#include <QProcess>

Medida MedeProcesso(const QStringList &comando) {
    QProcess medidor;
    medidor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    medidor.start(QStringLiteral(KORVA_MEDIDOR), comando);
    Medida medida;
    if (!medidor.waitForFinished(-1) || medidor.exitCode() != 0)
        return medida;
    const QStringList partes = QString::fromLatin1(medidor.readAllStandardOutput()).split(u' ');
    if (partes.size() != 3)
        return medida;
    medida.segundos = partes[0].toDouble();
    medida.picoKiB = partes[1].toLong();
    medida.sucesso = partes[2].trimmed() == u"0";
    return medida;
}
