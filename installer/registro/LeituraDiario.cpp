/*
 * Parses an installation journal, a tab-separated line log, into operations and the files each one
 * announced, and formats a file entry as a journal line. An "O" line opens an operation and "F"
 * marks the latest one finished. "U" marks every operation so far as closed, and file lines attach
 * to the latest operation. Any other nonempty line after the first "O" is kept as invalid.
 */
#include "installer/registro/LeituraDiario.h"

#include <QUrl>

namespace korva::instalador {

namespace {

QString Decodifica(const QByteArray &texto) {
    return QUrl::fromPercentEncoding(texto);
}

// "S", "P" or "A<uid>".
std::optional<std::pair<PastaDiario, uid_t>> Pasta(const QByteArray &campo) {
    if (campo == "S")
        return std::pair(PastaDiario::Sistema, uid_t(0));
    if (campo == "P")
        return std::pair(PastaDiario::Programa, uid_t(0));
    bool numero = false;
    // A bare "A" or a non-numeric owner fails toUInt, so the field is rejected.
    const uint dono = campo.mid(1).toUInt(&numero);
    if (campo.startsWith('A') && numero)
        return std::pair(PastaDiario::AreaTrabalho, uid_t(dono));
    return std::nullopt;
}

std::optional<ArquivoAnotado> Arquivo(const QList<QByteArray> &campos) {
    if (campos.size() != 3 || (campos[0] != "N" && campos[0] != "B"))
        return std::nullopt;
    const auto pasta = Pasta(campos[1]);
    const auto caminho = korva::CaminhoInterno::De(Decodifica(campos[2]));
    if (!pasta || !caminho)
        return std::nullopt;
    return ArquivoAnotado{pasta->first, pasta->second, *caminho, campos[0] == "B"};
}

} // namespace

korva::CaminhoInterno NomeCopia(const korva::CaminhoInterno &arquivo) {
    return arquivo.comSufixo(kSufixoCopia);
}

DiarioLido LeDiario(const QByteArray &conteudo) {
    DiarioLido lido;
    // Content after the last line break is dropped, so with no line break at all nothing is read;
    // lines before the first "O" line are skipped.
    const QList<QByteArray> linhas = conteudo.left(conteudo.lastIndexOf('\n') + 1).split('\n');
    for (const QByteArray &linha : linhas) {
        const QList<QByteArray> campos = linha.split('\t');
        const QByteArray tipo = campos.value(0);
        if (tipo == "O" && campos.size() == 3)
            lido.operacoes.append(
                {Decodifica(campos[2]), campos[1] == "1", campos[1] == "T", false, false, {}});
        else if (linha.isEmpty() || lido.operacoes.isEmpty())
            continue;
        else if (tipo == "F")
            lido.operacoes.last().concluida = true;
        else if (tipo == "U")
            for (OperacaoAnotada &o : lido.operacoes)
                o.encerrada = true;
        else if (const auto arquivo = Arquivo(campos))
            lido.operacoes.last().arquivos.append(*arquivo);
        else
            lido.invalidas << QString::fromUtf8(linha);
    }
    return lido;
}

QByteArray LinhaArquivo(const ArquivoAnotado &arquivo) {
    QByteArray pasta(1, char(arquivo.pasta));
    if (arquivo.pasta == PastaDiario::AreaTrabalho)
        pasta += QByteArray::number(arquivo.dono);
    // Percent-encoding escapes tabs, line breaks and '/', so a path never splits the line's
    // fields; Decodifica reverses it on reading.
    return (arquivo.guardado ? "B\t" : "N\t") + pasta + '\t' +
           QUrl::toPercentEncoding(arquivo.caminho.nomes().join('/'));
}

} // namespace korva::instalador
