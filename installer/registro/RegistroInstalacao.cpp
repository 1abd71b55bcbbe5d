#include "installer/registro/RegistroInstalacao.h"

#include "installer/log/LogInstalador.h"
#include "platform/Caminho.h"
#include "platform/Erro.h"
#include "platform/GravaArquivo.h"
#include "platform/Sha256.h"
#include "platform/Unidades.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <type_traits>

namespace {

constexpr int kModoRegistro = 0640;

QJsonObject ParaJson(const ArquivoRegistrado &a) {
    return {{"caminho", a.caminho},
            {"tamanho", a.tamanho},
            {"sha256", a.sha256},
            {"operacao", a.operacao}};
}

QJsonObject ParaJson(const ModuloRegistrado &m) {
    QJsonObject modulo{{"numero", m.numero},
                       {"nome", m.nome},
                       {"programa", m.programa},
                       {"versao", m.versao},
                       {"sha256_arquivo", m.sha256Arquivo},
                       {"arquivos", QJsonArray::fromStringList(m.arquivos)},
                       {"atalho", m.atalho},
                       {"quando", m.quando.toUTC().toString(Qt::ISODate)}};
    if (!m.assinatura.isEmpty())
        modulo["assinatura"] = JsonAssinatura(m);
    return modulo;
}

QStringList Textos(const QJsonArray &lista) {
    QStringList textos;
    for (const QJsonValue &v : lista)
        textos << v.toString();
    return textos;
}

// A size is a whole number of bytes that a double holds exactly; any other value is refused
// before it is converted.
ArquivoRegistrado ArquivoDoJson(const QJsonObject &o, const QString &registro) {
    constexpr double kMaiorTamanho = 9007199254740992.0; // 2^53
    const QString caminho = o["caminho"].toString();
    const double tamanho = o["tamanho"].toDouble();
    if (!(tamanho >= 0 && tamanho <= kMaiorTamanho))
        throw korva::Erro(
            QString("O registro da instalação %1 está danificado: o tamanho de %2 não é válido.")
                .arg(registro, caminho));
    return {caminho, qint64(tamanho), o["sha256"].toString(), o["operacao"].toString()};
}

ModuloRegistrado ModuloDoJson(const QJsonObject &o) {
    const QJsonObject assinatura = o["assinatura"].toObject();
    return {o["numero"].toInt(),
            o["nome"].toString(),
            o["programa"].toString(),
            o["versao"].toString(),
            o["sha256_arquivo"].toString(),
            Textos(o["arquivos"].toArray()),
            o["atalho"].toString(),
            QDateTime::fromString(o["quando"].toString(), Qt::ISODate),
            assinatura["estado"].toString(),
            assinatura["id_chave"].toString()};
}

// Each new item replaces the first item of the list with its key, else goes at the end: one
// pass over the list and one over the new items, whatever their number.
template <typename T, typename Chave>
void Substitui(QList<T> &lista, const QList<T> &novos, Chave chave) {
    QHash<std::invoke_result_t<Chave, const T &>, qsizetype> posicoes;
    posicoes.reserve(lista.size() + novos.size());
    for (qsizetype i = lista.size(); i-- > 0;)
        posicoes.insert(chave(lista[i]), i); // the first of a key stays
    for (const T &item : novos) {
        const auto k = chave(item);
        if (const auto posicao = posicoes.constFind(k); posicao != posicoes.cend()) {
            lista[*posicao] = item;
        } else {
            posicoes.insert(k, lista.size());
            lista << item;
        }
    }
}

QString ChavePrograma(const ModuloRegistrado &modulo) {
    return modulo.programa.toCaseFolded();
}

} // namespace

QJsonObject JsonAssinatura(const ModuloRegistrado &modulo) {
    QJsonObject assinatura{{"estado", modulo.assinatura}};
    if (!modulo.idChave.isEmpty())
        assinatura["id_chave"] = modulo.idChave;
    return assinatura;
}

void RegistroInstalacao::RegistraArquivo(const ArquivoRegistrado &arquivo) {
    RegistraArquivos({arquivo});
}

void RegistroInstalacao::RegistraArquivos(const QList<ArquivoRegistrado> &novos) {
    Substitui(arquivos, novos,
              [](const ArquivoRegistrado &a) { return korva::CaminhoWindows(a.caminho); });
}

void RegistroInstalacao::RegistraModulo(const ModuloRegistrado &modulo) {
    RegistraModulos({modulo});
}

void RegistroInstalacao::RegistraModulos(const QList<ModuloRegistrado> &novos) {
    Substitui(modulos, novos, ChavePrograma);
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
    // An entry listed twice is one file: the later entry holds.
    QList<ArquivoRegistrado> arquivos;
    for (const QJsonValue &v : o["arquivos"].toArray())
        arquivos << ArquivoDoJson(v.toObject(), caminho);
    registro.RegistraArquivos(arquivos);
    QList<ModuloRegistrado> modulos;
    for (const QJsonValue &v : o["modulos"].toArray())
        modulos << ModuloDoJson(v.toObject());
    registro.RegistraModulos(modulos);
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
