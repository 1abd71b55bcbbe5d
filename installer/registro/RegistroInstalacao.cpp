#include "installer/registro/RegistroInstalacao.h"

#include "installer/log/LogInstalador.h"
#include "platform/Erro.h"
#include "platform/GravaArquivo.h"
#include "platform/Sha256.h"
#include "platform/Unidades.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int kModoRegistro = 0640;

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

QStringList Textos(const QJsonArray &lista) {
    QStringList textos;
    for (const QJsonValue &v : lista)
        textos << v.toString();
    return textos;
}

ArquivoRegistrado ArquivoDoJson(const QJsonObject &o) {
    return {o["caminho"].toString(), qint64(o["tamanho"].toDouble()), o["sha256"].toString(),
            o["operacao"].toString()};
}

ModuloRegistrado ModuloDoJson(const QJsonObject &o) {
    return {o["numero"].toInt(),
            o["nome"].toString(),
            o["programa"].toString(),
            o["versao"].toString(),
            o["sha256_arquivo"].toString(),
            Textos(o["arquivos"].toArray()),
            o["atalho"].toString(),
            QDateTime::fromString(o["quando"].toString(), Qt::ISODate)};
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

QString CaminhoDoModulo(const QString &pastaSistema, const QString &arquivo) {
    if (arquivo.contains('\\') || arquivo.contains('/') || arquivo.contains(':'))
        return arquivo;
    return pastaSistema + '\\' + arquivo;
}

bool ArquivoConfiguracao(const QString &caminho) {
    return caminho.endsWith(".ini", Qt::CaseInsensitive);
}

QString CaminhoRegistro(const QString &pastaSistema) {
    return pastaSistema + "\\KORVA_INSTALACAO.json";
}

std::optional<RegistroInstalacao> LeRegistro(const QString &pastaSistema) {
    const QString caminho = CaminhoRegistro(pastaSistema);
    QFile arquivo(korva::NoHost(korva::CaminhoWindows(caminho)).texto());
    if (!arquivo.exists())
        return std::nullopt;
    if (!arquivo.open(QIODevice::ReadOnly))
        throw korva::Erro(QString("Não foi possível ler o registro da instalação %1: %2")
                              .arg(caminho, arquivo.errorString()));
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(arquivo.readAll(), &erro);
    const QJsonObject o = documento.object();
    if (erro.error != QJsonParseError::NoError || !documento.isObject())
        throw korva::Erro(QString("O registro da instalação %1 está danificado: %2")
                              .arg(caminho, erro.errorString()));
    if (o["versao_esquema"].toInt() != RegistroInstalacao::kVersaoEsquema)
        throw korva::Erro(QString("O registro da instalação %1 tem a versão de esquema %2, que "
                                  "este instalador não conhece.")
                              .arg(caminho, o["versao_esquema"].toVariant().toString()));
    RegistroInstalacao registro;
    registro.edicao = o["edicao"].toString();
    registro.cliente = o["cliente"].toString();
    registro.unidade = o["unidade"].toString();
    registro.versaoPrograma = o["versao_programa"].toString();
    for (const QJsonValue &v : o["arquivos"].toArray())
        registro.arquivos << ArquivoDoJson(v.toObject());
    for (const QJsonValue &v : o["modulos"].toArray())
        registro.modulos << ModuloDoJson(v.toObject());
    return registro;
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
    QFile arquivo(korva::NoHost(korva::CaminhoWindows(caminho)).texto());
    const std::optional<QString> sha256 =
        arquivo.open(QIODevice::ReadOnly) ? korva::Sha256(arquivo) : std::nullopt;
    if (!sha256)
        throw korva::Erro(
            QString("Não foi possível ler o arquivo %1: %2").arg(caminho, arquivo.errorString()));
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
