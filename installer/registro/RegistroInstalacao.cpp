#include "installer/registro/RegistroInstalacao.h"

#include "installer/log/LogInstalador.h"
#include "installer/registro/EsquemaRegistro.h"
#include "platform/CaminhoInterno.h"
#include "platform/ErroSistema.h"
#include "platform/Erro.h"
#include "platform/GravaArquivo.h"
#include "platform/Sha256.h"
#include "platform/Unidades.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int kModoRegistro = 0640;
const QString kNomeRegistro = QStringLiteral("KORVA_INSTALACAO.json");
// Far more than the record of any installation: a bigger file is not read.
constexpr qint64 kMaiorRegistro = qint64(64) << 20;

QJsonObject ParaJson(const ArquivoRegistrado &a) {
    return {{"caminho", a.caminho},
            {"tamanho", a.tamanho},
            {"sha256", a.sha256},
            {"operacao", a.operacao}};
}

QJsonObject ParaJson(const ModuloRegistrado &m) {
    return {{"numero", m.numero},
            {"nome", m.nome},
            {"programa", m.programa},
            {"versao", m.versao},
            {"sha256_arquivo", m.sha256Arquivo},
            {"arquivos", QJsonArray::fromStringList(m.arquivos)},
            {"atalho", m.atalho},
            {"quando", m.quando.toUTC().toString(Qt::ISODate)}};
}

template <typename T, typename Igual> void Substitui(QList<T> &lista, const T &item, Igual igual) {
    for (T &existente : lista)
        if (igual(existente, item)) {
            existente = item;
            return;
        }
    lista << item;
}

} // namespace

void RegistroInstalacao::RegistraArquivo(const ArquivoRegistrado &arquivo) {
    Substitui(arquivos, arquivo, [](const ArquivoRegistrado &a, const ArquivoRegistrado &b) {
        return a.caminho.compare(b.caminho, Qt::CaseInsensitive) == 0;
    });
}

void RegistroInstalacao::RegistraModulo(const ModuloRegistrado &modulo) {
    Substitui(modulos, modulo, [](const ModuloRegistrado &a, const ModuloRegistrado &b) {
        return a.programa.compare(b.programa, Qt::CaseInsensitive) == 0;
    });
}

QString CaminhoRegistro(const QString &pastaSistema) {
    return pastaSistema + '\\' + kNomeRegistro;
}

std::optional<RegistroInstalacao> LeRegistro(const QString &pastaSistema) {
    const QString caminho = CaminhoRegistro(pastaSistema);
    const auto ilegivel = [&](const QString &motivo) {
        return korva::Erro(
            QString("Não foi possível ler o registro da instalação %1: %2").arg(caminho, motivo));
    };
    std::optional<korva::PastaAberta> pasta;
    try {
        pasta = korva::PastaAberta::DaUnidade(korva::CaminhoWindows(pastaSistema));
    } catch (const korva::ErroCaminhoInterno &erro) {
        if (erro.codigo == ENOENT)
            return std::nullopt;
        throw ilegivel(erro.mensagem());
    } catch (const korva::ErroLinkNoCaminho &erro) {
        throw ilegivel(erro.mensagem());
    }
    // Never a FIFO, a device or a link in the record's place, and never a wait.
    const korva::CaminhoInterno nome(kNomeRegistro);
    struct stat dados {};
    if (pasta->Estado(nome, dados) == ENOENT)
        return std::nullopt;
    const korva::Descritor fd = pasta->AbreLeitura(nome, &dados);
    QFile arquivo;
    if (!fd.valido())
        throw ilegivel(errno == EINVAL ? QString("não é um arquivo comum")
                                       : korva::MotivoErroSistema(errno));
    if (dados.st_size > kMaiorRegistro)
        throw ilegivel(QString("tem %1 bytes, mais do que um registro tem").arg(dados.st_size));
    if (!arquivo.open(fd.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw ilegivel(arquivo.errorString());
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(arquivo.read(kMaiorRegistro), &erro);
    if (erro.error != QJsonParseError::NoError || !documento.isObject())
        throw korva::Erro(QString("O registro da instalação %1 está danificado: %2")
                              .arg(caminho, erro.errorString()));
    return RegistroDoJson(documento.object(), pastaSistema);
}

QByteArray JsonDoRegistro(const RegistroInstalacao &registro) {
    QJsonArray arquivos, modulos;
    for (const ArquivoRegistrado &a : registro.arquivos)
        arquivos << ParaJson(a);
    for (const ModuloRegistrado &m : registro.modulos)
        modulos << ParaJson(m);
    const QJsonObject o{{"versao_esquema", registro.versaoEsquema},
                        {"edicao", registro.edicao},
                        {"cliente", registro.cliente},
                        {"unidade", registro.unidade},
                        {"versao_programa", registro.versaoPrograma},
                        {"arquivos", arquivos},
                        {"modulos", modulos}};
    return QJsonDocument(o).toJson();
}

void GravaRegistro(const QString &pastaSistema, const RegistroInstalacao &registro) {
    korva::GravaArquivo(korva::NoHost(korva::CaminhoWindows(CaminhoRegistro(pastaSistema))),
                        JsonDoRegistro(registro), kModoRegistro);
}

std::optional<ArquivoRegistrado> ResumosConhecidos::De(const QString &caminho) const {
    const auto resumo = resumos.constFind(caminho);
    return resumo == resumos.cend() ? std::nullopt : std::optional(*resumo);
}

ArquivoRegistrado ResumoArquivo(const QString &caminho, const QString &operacao,
                                const std::optional<ArquivoRegistrado> &conhecido) {
    if (!conhecido)
        return ResumoArquivo(caminho, operacao);
    return {caminho, conhecido->tamanho, conhecido->sha256, operacao};
}

ArquivoRegistrado ResumoArquivo(const QString &caminho, const QString &operacao) {
    // Never a wait on a FIFO, never a device's endless bytes, never through a link.
    const korva::Descritor fd(
        ::open(korva::NoHost(korva::CaminhoWindows(caminho)).nativo().constData(),
               O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat dados {};
    const bool comum = fd.valido() && ::fstat(fd.fd(), &dados) == 0 && S_ISREG(dados.st_mode);
    const QString motivo =
        fd.valido() && !comum ? QString("não é um arquivo comum") : korva::MotivoErroSistema(errno);
    QFile arquivo;
    const std::optional<QString> sha256 =
        comum && arquivo.open(fd.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)
            ? korva::Sha256(arquivo)
            : std::nullopt;
    if (!sha256)
        throw korva::Erro(QString("Não foi possível ler o arquivo %1: %2")
                              .arg(caminho, comum ? arquivo.errorString() : motivo));
    return {caminho, arquivo.size(), *sha256, operacao};
}

QHash<QString, QString> VersoesInstaladas(const QString &pastaSistema) {
    QHash<QString, QString> versoes;
    try {
        if (const auto registro = LeRegistro(pastaSistema))
            for (const ModuloRegistrado &m : registro->modulos)
                versoes.insert(m.programa.toUpper(), m.versao);
    } catch (const korva::Erro &erro) {
        qCWarning(korvaInstalador).noquote() << erro.mensagem();
    }
    return versoes;
}
