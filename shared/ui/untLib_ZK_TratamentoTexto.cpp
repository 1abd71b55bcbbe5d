#include "shared/ui/untLib_ZK_TratamentoTexto.h"

#include "shared/ui/CaixaTexto.h"
#include "shared/ui/Informacao.h"

#include <QStringList>

namespace korva {

using korva::Maiuscula;
using korva::Maiusculas;
using korva::Minusculas;

namespace {

const QString LetrasPermitidas =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZÁÀÂÃÄÉÈÊËÍÌÏÓÒÕÔÖÚÙÜÑÇ-");

// Each numeral with one blank before and one after, in search order.
const QStringList NumerosRomanos = {" I ",  " II ",  " III ",  " IV ",  " V ",
                                    " VI ", " VII ", " VIII ", " IX ",  " X ",
                                    " XI ", " XII ", " XIII ", " XIV ", " XV "};

// The 26 Brazilian states and the Federal District.
const QStringList SiglasEstados = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                   "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                   "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

bool CaractereAceito(QChar c) {
    return c == ' ' || c == '\'' || LetraPermitida(QString(c));
}

QString SemBrancosAoFim(const QString &texto) {
    qsizetype fim = texto.size();
    while (fim > 0 && texto[fim - 1] <= ' ')
        --fim;
    return texto.left(fim);
}

// The Roman numeral rule on a window of up to six characters: the first numeral of the table
// that the window holds is written in capitals over its place; a window that ends the text
// with a numeral is upper-cased whole.
QString NumeralRomano(QString janela) {
    const QString maiusculas = Maiusculas(janela);
    for (const QString &numeral : NumerosRomanos) {
        const qsizetype posicao = maiusculas.indexOf(numeral);
        if (posicao >= 0)
            return janela.replace(posicao, numeral.size(), numeral);
        if (SemBrancosAoFim(maiusculas) == SemBrancosAoFim(numeral))
            return maiusculas;
    }
    return janela;
}

// Applies the case changes that start at one position, each on the text as the previous
// one left it; none changes the length.
void AjustaPosicao(QString &texto, qsizetype i) {
    const auto trecho = [&](qsizetype tamanho) { return texto.mid(i, tamanho); };
    const auto troca = [&](const QString &novo) { texto.replace(i, novo.size(), novo); };

    if (trecho(2) == "'a" || trecho(2) == "'o")
        troca(Maiusculas(trecho(2)));
    if (trecho(3) == " E ")
        troca(" e ");
    const QString tres = trecho(3);
    if (tres.size() == 3 && (tres[0] == '-' || tres[0] == '/') &&
        SiglasEstados.contains(Maiusculas(tres.mid(1))))
        troca(Maiusculas(tres));
    if (trecho(4) == " De " || trecho(4) == " Da " || trecho(4) == " Do ")
        troca(Minusculas(trecho(4)));
    if (trecho(4) == " Br ")
        troca(" BR ");
    if (trecho(5) == " Das " || trecho(5) == " Dos ")
        troca(Minusculas(trecho(5)));
    troca(NumeralRomano(trecho(6)));
}

} // namespace

QString CapitulaTexto(const QString &Texto) {
    QString texto = Minusculas(Texto);
    if (texto.isEmpty())
        return texto;
    if (texto[0] >= 'a' && texto[0] <= 'z')
        texto[0] = texto[0].toUpper();
    for (qsizetype i = 1; i < texto.size(); ++i)
        if (texto[i - 1] == ' ')
            texto[i] = Maiuscula(texto[i]);
    for (qsizetype i = 0; i < texto.size(); ++i)
        AjustaPosicao(texto, i);
    texto.replace("  ", " ");
    texto.replace(" Br ", " BR ");
    if (texto.startsWith("Br "))
        texto.replace(0, 3, "BR ");
    return texto;
}

bool LetraPermitida(const QString &Texto) {
    return !Texto.isEmpty() && LetrasPermitidas.contains(Maiusculas(Texto));
}

bool ValidaSomenteLetras(const QString &Texto, bool MostraMensagem, const QString &NomeCampo) {
    for (QChar c : Texto) {
        if (CaractereAceito(c))
            continue;
        if (MostraMensagem)
            korva::MostraInformacao("O " + NomeCampo + " contém caracteres não permitidos:\r\n" +
                                    Texto);
        return false;
    }
    return true;
}

QString RemoveNaoPermitidos(const QString &Texto) {
    QString resultado;
    for (QChar c : Texto)
        if (CaractereAceito(c))
            resultado.append(c);
    return resultado;
}

} // namespace korva
