#include "untLib_Arquivos.h"

#include "Aplicacao.h"
#include "AreaTrabalho.h"
#include "Compactador.h"
#include "Unidades.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kTituloAtualizacao = "KORVA Update";

// The name with the extension of its last name replaced by ".Old" (appended when it has none).
QString NomeBackup(const QString &caminho) {
    const qsizetype barra = caminho.lastIndexOf('/');
    const qsizetype ponto = caminho.lastIndexOf('.');
    return (ponto > barra ? caminho.left(ponto) : caminho) + ".Old";
}

// A mask that names one existing file moves it aside to its ".Old" name, unless that name is
// taken; wildcards name no file.
void MoveParaBackup(const QString &caminho) {
    if (caminho.contains('*') || caminho.contains('?'))
        return;
    const QString backup = NomeBackup(caminho);
    if (QFileInfo(caminho).isFile() && !QFileInfo::exists(backup))
        QFile::rename(caminho, backup);
}

} // namespace

bool CriaPasta(const QString &pasta) {
    try {
        const QString host = korva::CaminhoHost(pasta);
        return QFileInfo(host).isDir() || QDir().mkdir(host);
    } catch (const korva::ErroUnidade &) {
        return false;
    }
}

bool DescompactaArquivo(const QString &pasta, const QString &mascara, const QString &arquivo) {
    QString pastaHost;
    try {
        pastaHost = korva::CaminhoHost(pasta);
    } catch (const korva::ErroUnidade &) {
    }
    const QString arquivoHost = pastaHost + '/' + arquivo;
    if (!pastaHost.isEmpty())
        MoveParaBackup(pastaHost + '/' + mascara);
    if (pastaHost.isEmpty() || !QFileInfo(arquivoHost).isFile()) {
        korva::Application().MessageBox("Arquivo não localizado:\r" + pasta + '\\' + arquivo,
                                        kTituloAtualizacao, korva::MB_OK | korva::MB_ICONERROR);
        return false;
    }
    try {
        korva::Compactador compactador(arquivoHost, pastaHost + '/');
        compactador.Abre();
        compactador.ExtraiArquivos(mascara);
        return true;
    } catch (const korva::Erro &) {
        korva::Application().MessageBox("Falha na descompactação do arquivo em\r" + pasta +
                                            "\rEntre em contato com o Suporte Montrel.",
                                        kTituloAtualizacao, korva::MB_OK | korva::MB_ICONERROR);
        return false;
    }
}

void CriaAtalhoAreaTrabalho(const QString &alvo, const QString &pastaTrabalho,
                            const QString &nome) {
    QString pasta = pastaTrabalho;
    if (!pasta.endsWith('\\') && !pasta.endsWith('/'))
        pasta += '\\';
    pasta = pasta.trimmed();
    const QString area = korva::PastaAreaTrabalho();
    if (!korva::CriaLancador(area, nome, korva::CaminhoHost(alvo), korva::CaminhoHost(pasta)))
        throw korva::Erro(
            QString("Não foi possível criar o atalho \"%1\" na área de trabalho (%2).")
                .arg(nome, area));
}
