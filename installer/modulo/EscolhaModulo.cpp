/*
 * Decides which row of the module list to start on, whether a row would replace the installed
 * version with an older one, and how a row is marked. Each check finds the installed version
 * through Instalada and compares versions with VersaoAnterior.
 */
#include "installer/modulo/EscolhaModulo.h"

namespace korva::instalador {

namespace {

// The key is the row's program name in upper case. An empty result means the program is not
// installed, and every caller reads it that way.
QString Instalada(const Modulo &linha, const QHash<QString, QString> &instaladas) {
    return instaladas.value(linha.executavel.toUpper());
}

} // namespace

int LinhaInicial(const QList<Modulo> &lista, const QHash<QString, QString> &instaladas) {
    if (lista.isEmpty())
        return -1;
    const Modulo &primeiro = lista.first();
    const QString instalada = Instalada(primeiro, instaladas);
    const QString recente = VersaoMaisRecente(lista, primeiro.id);
    // Starts at row 0, the first module's row. Example: rows of id 7 with versions 1.9, 1.10 and
    // 1.3, nothing installed: recente is 1.10, so the result is 1.
    int linhaRecente = 0;
    for (qsizetype i = 0; i < lista.size(); ++i) {
        if (lista[i].id != primeiro.id)
            continue;
        // A row matching the installed version wins at once. Otherwise the loop runs on, and the
        // last row equal to the newest version is kept.
        if (!instalada.isEmpty() && lista[i].versao == instalada)
            return int(i);
        if (lista[i].versao == recente)
            linhaRecente = int(i);
    }
    return linhaRecente;
}

std::optional<QString> VersaoSubstituidaPorAntiga(const Modulo &linha,
                                                  const QHash<QString, QString> &instaladas) {
    const QString instalada = Instalada(linha, instaladas);
    // Example: a row of 2.0 with 2.1 installed gives "2.1". An equal or newer row gives nothing.
    if (instalada.isEmpty() || !VersaoAnterior(linha.versao, instalada))
        return std::nullopt;
    return instalada;
}

QString PerguntaVersaoAntiga(const Modulo &linha, const QString &instalada) {
    return QString("A versão instalada de %1 é %2. Substituir pela versão %3, mais antiga?")
        .arg(linha.nome, instalada, linha.versao);
}

MarcaLinha MarcaDaLinha(const Modulo &linha, const QHash<QString, QString> &instaladas,
                        const std::optional<korva::SituacaoAssinatura> &assinatura) {
    const QString instalada = Instalada(linha, instaladas);
    MarcaLinha marca;
    marca.maisNova = !instalada.isEmpty() && VersaoAnterior(instalada, linha.versao);
    // When assinatura is nothing, atencao stays empty.
    if (assinatura && assinatura->estado == korva::EstadoAssinatura::Ausente)
        marca.atencao = "Módulo sem assinatura";
    else if (assinatura && assinatura->estado == korva::EstadoAssinatura::Invalida)
        marca.atencao = QString("Assinatura inválida: %1").arg(assinatura->motivo);
    return marca;
}

} // namespace korva::instalador
