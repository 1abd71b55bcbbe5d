#include "installer/operacoes/OperacoesSistema.h"

#include "installer/arquivos/ArquivosSistema.h"
#include "platform/Erro.h"
#include "platform/GravaArquivo.h"
#include "installer/arquivos/InventarioPasta.h"
#include "installer/log/LogInstalador.h"
#include "platform/Unidades.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const QString kDriverBanco = "libdbxfb.so";

} // namespace

OpAjustaConexoes::OpAjustaConexoes(QString pastaSistema, Edicao edicao, GeracaoFirebird firebird,
                                   QString servidor, QString caminhoBanco)
    : pastaSistema(std::move(pastaSistema)), edicao(edicao), firebird(firebird),
      servidor(std::move(servidor)), caminhoBanco(std::move(caminhoBanco)) {}

QStringList OpAjustaConexoes::Arquivos() const {
    return {pastaSistema + "\\dbxconnections.ini", pastaSistema + "\\CONEXOES.INI"};
}

QString OpAjustaConexoes::Descricao() const {
    return "Ajustar as conexões de " + Arquivos().join(" e ");
}

void OpAjustaConexoes::executa() {
    for (const QString &arquivo : Arquivos()) {
        const QString host = korva::NoHost(korva::CaminhoWindows(arquivo)).texto();
        if (QFileInfo(host).isFile())
            copias.Guarda(host, arquivo);
    }
    const InventarioPasta inventario(korva::NoHost(korva::CaminhoWindows(pastaSistema)).texto());
    AjustaConexoesEdicao(pastaSistema, edicao, firebird, servidor, caminhoBanco);
    gravados = RegistraArquivosGravados(inventario, pastaSistema);
}

std::optional<QString> OpAjustaConexoes::verifica() const {
    return MotivoDaVerificacao([&] {
        return MotivoSemGravacao(korva::NoHost(korva::CaminhoWindows(Arquivos()[0])).texto(),
                                 pastaSistema);
    });
}

OpCopiaDriver::OpCopiaDriver(QString pastaSistema) : pastaSistema(std::move(pastaSistema)) {}

QString OpCopiaDriver::Destino() const {
    return QCoreApplication::applicationDirPath() + '/' + kDriverBanco;
}

QString OpCopiaDriver::Descricao() const {
    return QString("Copiar o driver do banco de dados %1\\%2 para %3")
        .arg(pastaSistema, kDriverBanco, Destino());
}

void OpCopiaDriver::executa() {
    // An installed program finds the driver in the library folder installed with it (its
    // run-time search path): nothing is written beside it.
    const QString programa = QCoreApplication::applicationDirPath() + '/';
    const QString destino = Destino();
    if (QFileInfo::exists(destino) ||
        QFileInfo::exists(programa + KORVA_BIN_PARA_LIB + '/' + kDriverBanco))
        return;
    try {
        copias.Guarda(destino, destino);
        korva::CopiaArquivo(korva::NoHost(korva::CaminhoWindows(pastaSistema) / kDriverBanco),
                            korva::CaminhoLocal(destino));
        qCInfo(korvaInstalador).noquote() << "Arquivo gravado:" << destino;
        gravados = {destino};
    } catch (const korva::Erro &erro) {
        qCWarning(korvaInstalador).noquote() << erro.mensagem();
    }
}

std::optional<QString> OpCopiaDriver::verifica() const {
    return std::nullopt; // a copy that cannot be made is no failure
}

OpGravaConfiguracaoCliente::OpGravaConfiguracaoCliente(QString pastaSistema,
                                                       ConfiguracaoCliente configuracao)
    : pastaSistema(std::move(pastaSistema)), configuracao(std::move(configuracao)) {}

QString OpGravaConfiguracaoCliente::Descricao() const {
    return "Gravar a configuração da conexão " + ArquivoConfiguracaoCliente(pastaSistema);
}

void OpGravaConfiguracaoCliente::executa() {
    const QString arquivo = ArquivoConfiguracaoCliente(pastaSistema);
    copias.Guarda(korva::NoHost(korva::CaminhoWindows(arquivo)).texto(), arquivo);
    GravaArquivoConfiguracaoCliente(pastaSistema, configuracao);
    gravados = {arquivo};
}

std::optional<QString> OpGravaConfiguracaoCliente::verifica() const {
    if (const auto vazio = PrimeiroCampoVazio(configuracao))
        return vazio->mensagem;
    for (const QString *texto :
         {&configuracao.apelido, &configuracao.servidor, &configuracao.banco})
        if (texto->contains(u'\r') || texto->contains(u'\n'))
            return QString("os campos da conexão não podem conter quebras de linha");
    return MotivoDaVerificacao([&] {
        const QString arquivo = ArquivoConfiguracaoCliente(pastaSistema);
        return MotivoSemGravacao(korva::NoHost(korva::CaminhoWindows(arquivo)).texto(), arquivo);
    });
}

OpConecta::OpConecta(TDMServer &servidor, QString pastaSistema)
    : servidor(servidor), pastaSistema(std::move(pastaSistema)) {}

QString OpConecta::Descricao() const {
    return "Conectar ao banco de dados de " + ArquivoConfiguracaoCliente(pastaSistema);
}

void OpConecta::executa() {
    if (!ConectaBancoCliente(servidor, pastaSistema))
        throw korva::Erro("Falha na conexão com o banco de dados.");
}
