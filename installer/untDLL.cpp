#include "untDLL.h"

#include "Unidades.h"
#include "VersaoArquivo.h"

QString ObtemVersaoArquivo(const QString &nomeArquivo, const QString &modo) {
    std::optional<korva::VersaoArquivo> versao;
    try {
        versao = korva::LeVersaoArquivo(korva::CaminhoHost(nomeArquivo));
    } catch (const korva::ErroUnidade &) {
    }
    const korva::VersaoArquivo v = versao.value_or(korva::VersaoArquivo{});
    QString texto = QString("%1.%2.%3").arg(v.principal).arg(v.secundaria).arg(v.revisao);
    if (modo.toUpper() == "BUILD")
        texto += QString(".%1").arg(v.build);
    return texto;
}
