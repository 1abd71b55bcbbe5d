/*
 * Carries out the steps in the system folder that come after the runtime archives: rewriting the
 * connection files, copying the database driver, writing the client configuration and connecting
 * to the database. Each file step first keeps the files it may replace through copias.Guarda. When
 * the helper it calls may write more than one file, it takes an InventarioPasta first. It then
 * calls the helper and sets gravados from what was written. The connection step writes nothing and
 * its undo does nothing.
 */
#include "installer/operacoes/OperacoesSistema.h"

#include "installer/arquivos/ArquivosSistema.h"
#include "installer/arquivos/InventarioPasta.h"
#include "installer/log/LogInstalador.h"

#include "platform/Erro.h"
#include "platform/GravaArquivo.h"
#include "platform/Unidades.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace korva::instalador {

namespace {

// The driver's file name: looked for in the system folder and beside the program.
const QString kDriverBanco = "libdbxfb.so";

} // namespace

OpAjustaConexoes::OpAjustaConexoes(korva::CaminhoWindows pastaSistema, Edicao edicao,
                                   GeracaoFirebird firebird, QString servidor, QString caminhoBanco)
    : pastaSistema(std::move(pastaSistema)), edicao(edicao), firebird(firebird),
      servidor(std::move(servidor)), caminhoBanco(std::move(caminhoBanco)) {}

QList<korva::CaminhoWindows> OpAjustaConexoes::Arquivos() const {
    // Descricao uses both entries. verifica tests only the first, which lies in the same folder as
    // the second.
    return {pastaSistema / "dbxconnections.ini", pastaSistema / "CONEXOES.INI"};
}

QString OpAjustaConexoes::Descricao() const {
    const auto arquivos = Arquivos();
    return "Ajustar as conexões de " + arquivos[0].texto() + " e " + arquivos[1].texto();
}

void OpAjustaConexoes::executa() {
    // Only files that exist are kept. The inventory, taken after the copies are made, finds
    // whatever else AjustaConexoesEdicao writes in the folder.
    for (const korva::CaminhoWindows &arquivo : Arquivos()) {
        const korva::CaminhoLocal host = korva::NoHost(arquivo);
        if (QFileInfo(host.texto()).isFile())
            copias.Guarda(host);
    }
    const InventarioPasta inventario(korva::NoHost(pastaSistema));
    AjustaConexoesEdicao(pastaSistema, edicao, firebird, servidor, caminhoBanco);
    gravados = RegistraArquivosGravados(inventario, pastaSistema);
}

std::optional<QString> OpAjustaConexoes::verifica() const {
    return MotivoDaVerificacao([&] { return MotivoSemGravacao(korva::NoHost(Arquivos()[0])); });
}

OpCopiaDriver::OpCopiaDriver(korva::CaminhoWindows pastaSistema)
    : pastaSistema(std::move(pastaSistema)) {}

korva::CaminhoLocal OpCopiaDriver::Destino() const {
    return korva::CaminhoLocal(QCoreApplication::applicationDirPath()) / kDriverBanco;
}

QString OpCopiaDriver::Descricao() const {
    return QString("Copiar o driver do banco de dados %1\\%2 para %3")
        .arg(pastaSistema.texto(), kDriverBanco, Destino().texto());
}

void OpCopiaDriver::executa() {
    // An installed program finds the driver in the library folder installed with it (its
    // run-time search path): nothing is written beside it.
    const QString programa = QCoreApplication::applicationDirPath() + '/';
    const korva::CaminhoLocal destino = Destino();
    // When the driver is already in either place, the step returns having changed nothing, and
    // gravados stays empty.
    if (QFileInfo::exists(destino.texto()) ||
        QFileInfo::exists(programa + KORVA_BIN_PARA_LIB + '/' + kDriverBanco))
        return;
    // A korva::Erro from keeping or copying is only logged, so executa completes. A file kept
    // before the failure stays noted, and desfaz restores it or removes a partial new one.
    try {
        copias.Guarda(destino);
        korva::CopiaArquivo(korva::NoHost(pastaSistema / kDriverBanco), destino);
        qCInfo(korvaInstalador).noquote() << "Arquivo gravado:" << destino.texto();
        // The record lists the host path beside the program as it stands, wrapped as a Windows
        // path.
        gravados = {korva::CaminhoWindows(destino.texto())};
    } catch (const korva::Erro &erro) {
        qCWarning(korvaInstalador).noquote() << erro.mensagem();
    }
}

std::optional<QString> OpCopiaDriver::verifica() const {
    return std::nullopt; // a copy that cannot be made is no failure
}

OpGravaConfiguracaoCliente::OpGravaConfiguracaoCliente(korva::CaminhoWindows pastaSistema,
                                                       ConfiguracaoCliente configuracao)
    : pastaSistema(std::move(pastaSistema)), configuracao(std::move(configuracao)) {}

QString OpGravaConfiguracaoCliente::Descricao() const {
    return "Gravar a configuração da conexão " + ArquivoConfiguracaoCliente(pastaSistema).texto();
}

void OpGravaConfiguracaoCliente::executa() {
    const korva::CaminhoWindows arquivo = ArquivoConfiguracaoCliente(pastaSistema);
    copias.Guarda(korva::NoHost(arquivo));
    GravaArquivoConfiguracaoCliente(pastaSistema, configuracao);
    gravados = {arquivo};
}

std::optional<QString> OpGravaConfiguracaoCliente::verifica() const {
    // The checks run in order and the first reason found is returned: an empty field, then a line
    // break in the alias, server or database, then write permission.
    if (const auto vazio = PrimeiroCampoVazio(configuracao))
        return vazio->mensagem;
    for (const QString *texto :
         {&configuracao.apelido, &configuracao.servidor, &configuracao.banco})
        if (texto->contains(u'\r') || texto->contains(u'\n'))
            return QString("os campos da conexão não podem conter quebras de linha");
    return MotivoDaVerificacao(
        [&] { return MotivoSemGravacao(korva::NoHost(ArquivoConfiguracaoCliente(pastaSistema))); });
}

OpConecta::OpConecta(TDMServer &servidor, korva::CaminhoWindows pastaSistema)
    : servidor(servidor), pastaSistema(std::move(pastaSistema)) {}

QString OpConecta::Descricao() const {
    return "Conectar ao banco de dados de " + ArquivoConfiguracaoCliente(pastaSistema).texto();
}

void OpConecta::executa() {
    // A connection that fails raises an error. desfaz does nothing here, so undoing this step
    // after a failure changes nothing.
    if (!ConectaBancoCliente(servidor, pastaSistema))
        throw korva::Erro("Falha na conexão com o banco de dados.");
}

} // namespace korva::instalador
