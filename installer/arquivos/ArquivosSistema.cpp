#include "installer/arquivos/ArquivosSistema.h"

#include "platform/ArquivoIni.h"
#include "platform/ListaLinhas.h"
#include "platform/Unidades.h"

#include <QFileInfo>

namespace korva::instalador {

namespace {

const QString kPastaFalcira = "C:\\KORVA\\FALCIRA";

void AjustaTondera15(const korva::CaminhoLocal &dbxconnections) {
    korva::ArquivoIni(dbxconnections).GravaTexto(QString::fromUtf8("TONDÉRA"), "ServerCharSet", "");
}

void AjustaFalcira(const korva::CaminhoLocal &dbxconnections, const QString &servidor,
                   const QString &caminhoBanco) {
    // The shipped file starts with its section line; an empty file gets one.
    QList<QByteArray> linhas = korva::CarregaLinhas(dbxconnections);
    if (linhas.isEmpty())
        linhas.append(QByteArray());
    linhas[0] = "[FALCIRA]";
    korva::SalvaLinhas(dbxconnections, linhas);

    korva::ArquivoIni ini(dbxconnections);
    ini.GravaTexto("FALCIRA", "Database", servidor.trimmed() + ':' + caminhoBanco.trimmed());
    ini.GravaTexto("FALCIRA", QString::fromUtf8("Servidor Aplicação"), kPastaFalcira);
    ini.GravaTexto("FALCIRA", QString::fromUtf8("Servidor Transação"), kPastaFalcira);
}

} // namespace

QList<korva::CaminhoWindows> PastasDoSistema(QChar unidade, Edicao edicao) {
    const korva::CaminhoWindows sistema = PastaDoSistema(unidade, edicao);
    return {korva::CaminhoWindows(QString(unidade) + ":\\KORVA"), sistema, sistema / "UPDATE",
            sistema / "LOG", sistema / "TEMP"};
}

korva::CaminhoWindows PastaDoSistema(QChar unidade, Edicao edicao) {
    return korva::CaminhoWindows(QString(unidade) + ":\\KORVA") /
           DadosDaEdicao(edicao).palavraPasta;
}

void AjustaConexoesEdicao(const korva::CaminhoWindows &pastaSistema, Edicao edicao,
                          GeracaoFirebird firebird, const QString &servidor,
                          const QString &caminhoBanco) {
    // Converted from the Windows path: an error names the file as the user knows it.
    const korva::CaminhoLocal dbxconnections = korva::NoHost(pastaSistema / "dbxconnections.ini");
    const korva::CaminhoLocal conexoes = korva::NoHost(pastaSistema / "CONEXOES.INI");
    const bool temDbx = QFileInfo(dbxconnections.texto()).isFile();
    switch (edicao) {
    case Edicao::Tondera:
        if (firebird == GeracaoFirebird::Fb15 && temDbx)
            AjustaTondera15(dbxconnections);
        break;
    case Edicao::Falcira:
        if (temDbx)
            AjustaFalcira(dbxconnections, servidor, caminhoBanco);
        if (QFileInfo(conexoes.texto()).isFile())
            korva::ArquivoIni(conexoes).GravaTexto("LOCAL - C", QString::fromUtf8("Aplicação"),
                                                   kPastaFalcira);
        break;
    case Edicao::Joq:
        break;
    }
}

} // namespace korva::instalador
