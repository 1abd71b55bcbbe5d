#include "tests/korvalib/ProgramaKorvaEad.h"

#include <QProcess>

namespace korva::teste {

Saida KorvaEadCom(const QStringList &argumentos, const QProcessEnvironment &ambiente) {
    QProcess programa;
    programa.setProcessEnvironment(ambiente);
    programa.start(QStringLiteral(KORVA_EAD_PROGRAMA), argumentos);
    if (!programa.waitForFinished(60000) || programa.exitStatus() != QProcess::NormalExit)
        return {-1, {}, {}};
    return {programa.exitCode(), QString::fromLocal8Bit(programa.readAllStandardOutput()),
            QString::fromLocal8Bit(programa.readAllStandardError())};
}

} // namespace korva::teste
