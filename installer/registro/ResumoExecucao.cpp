#include "installer/registro/ResumoExecucao.h"

#include "installer/arquivos/ArquivosSistema.h"
#include "installer/arquivos/untDLL.h"
#include "installer/escolhas/EscolhasInstalacao.h"
#include "installer/log/LogInstalador.h"

#include "platform/GravaArquivo.h"
#include "platform/Unidades.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>

namespace korva::instalador {

using namespace resposta;

namespace {

struct OperacaoFeita {
    korva::CaminhoWindows
        pasta; // the system folder the choices named when it ran; empty before one
    QString descricao;
    QString resultado;
    QString motivo;
    qint64 duracaoMs = 0;
    QList<ArquivoRegistrado> arquivos;
    std::optional<ModuloRegistrado> modulo;
};

struct Previsto {
    QString programa;
    QString versao;
    std::optional<QString> versaoAnterior; // known: a maintenance run changed it
};

struct Divergente {
    QString caminho;
    QString motivo;
};

struct Estado {
    QString modo;
    RespostasInstalacao escolhas;
    QList<OperacaoFeita> operacoes;
    QList<Previsto> previstos;
    QList<Divergente> divergentes;
    // The record of each system folder as the run found it (upper-case folder), read before the
    // run first wrote it: what the run changed is judged against it.
    QHash<QString, std::optional<RegistroInstalacao>> anteriores;
    bool alterado = false;
    bool registroProprio = false; // a maintenance run wrote the record itself
};

Estado &EstadoAtual() {
    static Estado e;
    return e;
}

// The system folder the confirmed selection names; nothing before the selection is known.
std::optional<korva::CaminhoWindows> PastaSistema(const RespostasInstalacao &escolhas) {
    if (!escolhas.sistema || !escolhas.unidade)
        return std::nullopt;
    return PastaDoSistema(*escolhas.unidade, *escolhas.sistema);
}

QJsonObject EscolhasJson(const RespostasInstalacao &r) {
    QJsonObject o;
    if (r.sistema)
        o[Sistema] = DadosDaEdicao(*r.sistema).legenda;
    if (r.firebird)
        o[Firebird] = TextoFirebird(*r.firebird);
    if (r.unidade)
        o[Unidade] = QString(*r.unidade);
    if (r.dllsAntigas)
        o[DllsAntigas] = *r.dllsAntigas;
    if (r.apelido)
        o[Apelido] = *r.apelido;
    if (r.servidor)
        o[Servidor] = *r.servidor;
    if (r.banco)
        o[Banco] = *r.banco;
    if (r.modulos)
        o[Modulos] = QJsonArray::fromStringList(*r.modulos);
    if (r.todosModulos)
        o[TodosModulos] = *r.todosModulos;
    if (r.assinatura)
        o[Assinatura] = korva::NomePoliticaAssinatura(*r.assinatura);
    return o;
}

// Whether the operation belongs to the record of the folder (every operation when no folder is
// named: the run's result lists them all).
bool DaPasta(const OperacaoFeita &o, const std::optional<korva::CaminhoWindows> &pasta) {
    return !pasta || o.pasta == *pasta;
}

// The files and modules the run left (in the system folder named, else anywhere): not an undone
// operation's, nor a file the run wrote and then deleted (a runtime archive once unpacked); a
// file written twice (unpacked, then its connections adjusted) as the later operation left it.
QList<ArquivoRegistrado>
ArquivosGravados(const std::optional<korva::CaminhoWindows> &pasta = std::nullopt) {
    QList<ArquivoRegistrado> existentes;
    for (const OperacaoFeita &o : std::as_const(EstadoAtual().operacoes))
        for (const ArquivoRegistrado &a :
             DaPasta(o, pasta) ? o.arquivos : QList<ArquivoRegistrado>())
            if (QFileInfo::exists(korva::NoHost(korva::CaminhoWindows(a.caminho)).texto()))
                existentes << a;
    RegistroInstalacao deixados;
    deixados.RegistraArquivos(existentes);
    return deixados.arquivos;
}

QList<ModuloRegistrado>
ModulosExtraidos(const std::optional<korva::CaminhoWindows> &pasta = std::nullopt) {
    // A module's launcher step gives the module again, with its launcher: a later entry of a
    // program replaces the earlier one.
    QList<ModuloRegistrado> extraidos;
    for (const OperacaoFeita &o : std::as_const(EstadoAtual().operacoes))
        if (o.modulo && DaPasta(o, pasta))
            extraidos << *o.modulo;
    RegistroInstalacao modulos;
    modulos.RegistraModulos(extraidos);
    return modulos.modulos;
}

// The record the system folder held before the run wrote it; nothing when there was none.
// Raises korva::Erro when it cannot be read.
std::optional<RegistroInstalacao> RegistroAnterior() {
    const auto pasta = PastaSistema(EstadoAtual().escolhas);
    if (!pasta)
        return std::nullopt;
    auto &anteriores = EstadoAtual().anteriores;
    const QString chave = pasta->texto().toUpper();
    if (!anteriores.contains(chave))
        anteriores.insert(chave, LeRegistro(*pasta));
    return anteriores.value(chave);
}

QJsonValue VersaoAnterior(const std::optional<RegistroInstalacao> &anterior,
                          const QString &programa) {
    if (anterior)
        for (const ModuloRegistrado &m : anterior->modulos)
            if (m.programa.compare(programa, Qt::CaseInsensitive) == 0)
                return m.versao;
    return QJsonValue::Null;
}

std::optional<RegistroInstalacao> RegistroAnteriorOuNada() {
    try {
        return RegistroAnterior();
    } catch (const korva::Erro &) {
        return std::nullopt;
    }
}

// Whether the run changed the workstation: an operation changed something besides files (a
// folder made), or a file or module it left differs from what the record held before the run
// (a rerun that writes the same bytes changes nothing). A maintenance run tells itself.
bool AlteradoNaExecucao() {
    const Estado &e = EstadoAtual();
    if (e.alterado || e.registroProprio)
        return e.alterado;
    const auto anterior = RegistroAnteriorOuNada();
    const auto pasta = PastaSistema(e.escolhas);
    if (!anterior)
        return !ArquivosGravados(pasta).isEmpty() || !ModulosExtraidos(pasta).isEmpty();
    QHash<korva::CaminhoWindows, QString> sha256Anterior;
    sha256Anterior.reserve(anterior->arquivos.size());
    for (const ArquivoRegistrado &r : anterior->arquivos)
        sha256Anterior.insert(korva::CaminhoWindows(r.caminho), r.sha256);
    for (const ArquivoRegistrado &a : ArquivosGravados(pasta)) {
        const auto igual = sha256Anterior.constFind(korva::CaminhoWindows(a.caminho));
        if (igual == sha256Anterior.cend() || *igual != a.sha256)
            return true;
    }
    for (const ModuloRegistrado &m : ModulosExtraidos(pasta)) {
        const auto igual =
            std::find_if(anterior->modulos.cbegin(), anterior->modulos.cend(), [&](const auto &r) {
                return r.programa.compare(m.programa, Qt::CaseInsensitive) == 0 &&
                       r.versao == m.versao && r.sha256Arquivo == m.sha256Arquivo &&
                       r.atalho == m.atalho;
            });
        if (igual == anterior->modulos.cend())
            return true;
    }
    return false;
}

// The record of the system folder with this run's files and modules merged into it.
void GravaRegistroDaExecucao() {
    const Estado &e = EstadoAtual();
    const auto pasta = PastaSistema(e.escolhas);
    if (!pasta || e.registroProprio || !AlteradoNaExecucao())
        return;
    try {
        if (!QFileInfo(korva::NoHost(*pasta).texto()).isDir())
            return; // the run never made its system folder

        // Merged into the record as it stands: an earlier phase of the run may have written it.
        RegistroInstalacao registro = LeRegistro(*pasta).value_or(RegistroInstalacao());
        const SelecaoSistema selecao = ResolveSelecao(e.escolhas);
        registro.edicao = DadosDaEdicao(selecao.edicao).legenda;
        registro.cliente = TextoFirebird(selecao.firebird);
        registro.unidade = QString(selecao.unidade);
        registro.versaoPrograma =
            ObtemVersaoArquivo(QCoreApplication::applicationFilePath(), "BUILD");
        registro.RegistraArquivos(ArquivosGravados(pasta));
        registro.RegistraModulos(ModulosExtraidos(pasta));

        GravaRegistro(*pasta, registro);
        qCInfo(korvaInstalador).noquote()
            << "Lista do que foi instalado gravada:" << CaminhoRegistro(*pasta).texto();
    } catch (const korva::Erro &erro) { // ErroRespostas too
        qCWarning(korvaInstalador).noquote()
            << erro.mensagem() << "O registro da instalação não foi atualizado.";
    }
}

// One entry per program (without case): its first known previous version, its last version.
QList<Previsto> UmPorPrograma(const QList<Previsto> &lista) {
    QList<Previsto> unicos;
    for (const Previsto &p : lista) {
        const auto mesmo = std::find_if(unicos.begin(), unicos.end(), [&](const Previsto &u) {
            return u.programa.compare(p.programa, Qt::CaseInsensitive) == 0;
        });
        if (mesmo == unicos.end()) {
            unicos << p;
            continue;
        }
        mesmo->versao = p.versao;
        if (!mesmo->versaoAnterior)
            mesmo->versaoAnterior = p.versaoAnterior;
    }
    return unicos;
}

void GravaResultado(const QByteArray &json, const korva::CaminhoWindows &destino) {
    if (destino.texto() == "-") {
        std::fwrite(json.constData(), 1, std::size_t(json.size()), stdout);
        std::fflush(stdout);
        return;
    }
    try {
        korva::GravaArquivo(korva::NoHost(destino), json);
    } catch (const korva::Erro &erro) {
        qCCritical(korvaInstalador).noquote()
            << "Não foi possível gravar o resultado da execução:" << erro.mensagem();
    }
}

} // namespace

namespace ResumoExecucao {

void Inicia(const QString &modo) {
    EstadoAtual() = Estado{};
    EstadoAtual().modo = modo;
}

void DefineEscolhas(const RespostasInstalacao &escolhas) {
    EstadoAtual().escolhas = escolhas;
}

int RegistraOperacao(const QString &descricao, const QString &resultado, qint64 duracaoMs,
                     const QString &motivo) {
    EstadoAtual().operacoes << OperacaoFeita{
        PastaSistema(EstadoAtual().escolhas).value_or(korva::CaminhoWindows()),
        descricao,
        resultado,
        motivo,
        duracaoMs,
        {},
        {}};
    return int(EstadoAtual().operacoes.size()) - 1;
}

void RegistraEfeito(int operacao, const QList<ArquivoRegistrado> &arquivos,
                    const std::optional<ModuloRegistrado> &modulo, bool alterou) {
    OperacaoFeita &o = EstadoAtual().operacoes[operacao];
    o.arquivos = arquivos;
    o.modulo = modulo;
    // A file's or module's change is judged against the record at the end.
    EstadoAtual().alterado = EstadoAtual().alterado || alterou;
}

void RegistraModuloPrevisto(const QString &programa, const QString &versao) {
    EstadoAtual().previstos << Previsto{programa, versao, std::nullopt};
}

void RegistraArquivoDivergente(const QString &caminho, const QString &motivo) {
    EstadoAtual().divergentes << Divergente{caminho, motivo};
}

void Desfeita(int operacao) {
    OperacaoFeita &o = EstadoAtual().operacoes[operacao];
    o.resultado = kDesfeita;
    o.arquivos.clear();
    o.modulo.reset();
}

void RegistraManutencao(bool alterado, const QList<korva::CaminhoWindows> &gravados,
                        const QList<ModuloAlterado> &modulos) {
    Estado &e = EstadoAtual();
    e.registroProprio = true;
    e.alterado = e.alterado || alterado;
    OperacaoFeita feita{PastaSistema(e.escolhas).value_or(korva::CaminhoWindows()),
                        e.modo,
                        kConcluida,
                        QString(),
                        0,
                        {},
                        {}};
    for (const korva::CaminhoWindows &caminho : gravados) {
        try {
            feita.arquivos << ResumoArquivo(caminho, e.modo);
        } catch (const korva::Erro &erro) {
            qCWarning(korvaInstalador).noquote() << erro.mensagem();
        }
    }
    e.operacoes << feita;
    for (const ModuloAlterado &m : modulos)
        e.previstos << Previsto{m.programa, m.versao, m.versaoAnterior};
}

bool Alterado() {
    return AlteradoNaExecucao();
}

void AtualizaRegistro() {
    GravaRegistroDaExecucao();
}

QByteArray Json(CodigoSaida codigo, const QString &mensagem, const QString &log) {
    const Estado &e = EstadoAtual();
    QJsonArray operacoes, arquivos, modulos, divergentes;
    for (const OperacaoFeita &o : e.operacoes) {
        QJsonObject item{
            {"descricao", o.descricao}, {"resultado", o.resultado}, {"duracao_ms", o.duracaoMs}};
        item["motivo"] = o.motivo.isEmpty() ? QJsonValue() : QJsonValue(o.motivo);
        operacoes << item;
    }
    for (const ArquivoRegistrado &a : ArquivosGravados())
        arquivos << QJsonObject{{"caminho", a.caminho},
                                {"tamanho", a.tamanho},
                                {"sha256", a.sha256},
                                {"operacao", a.operacao}};
    const auto anterior = RegistroAnteriorOuNada();
    QList<Previsto> lista = e.previstos;
    QHash<QString, QJsonObject> assinaturas; // an extracted module also says what its signature was
    for (const ModuloRegistrado &m : ModulosExtraidos()) {
        lista << Previsto{m.programa, m.versao, std::nullopt};
        if (!m.assinatura.isEmpty())
            assinaturas.insert(m.programa.toUpper(), JsonAssinatura(m));
    }
    for (const Previsto &p : UmPorPrograma(lista)) {
        QJsonObject item{{"programa", p.programa},
                         {"versao", p.versao},
                         {"versao_anterior", p.versaoAnterior
                                                 ? QJsonValue(*p.versaoAnterior)
                                                 : VersaoAnterior(anterior, p.programa)}};
        if (const auto a = assinaturas.constFind(p.programa.toUpper()); a != assinaturas.cend())
            item["assinatura"] = *a;
        modulos << item;
    }
    for (const Divergente &d : e.divergentes)
        divergentes << QJsonObject{{"caminho", d.caminho}, {"motivo", d.motivo}};
    const QJsonObject o{{"versao_esquema", 1},
                        {"modo", e.modo},
                        {"escolhas", EscolhasJson(e.escolhas)},
                        {"operacoes", operacoes},
                        {"arquivos_gravados", arquivos},
                        {"modulos", modulos},
                        {"arquivos_divergentes", divergentes},
                        {"alterado", AlteradoNaExecucao()},
                        {"codigo_saida", Numero(codigo)},
                        {"mensagem", mensagem},
                        {"log", log}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

void Encerra(CodigoSaida codigo, const QString &mensagem, const QString &log,
             const korva::CaminhoWindows &destino) {
    // The result names the versions the record held before this run.
    const QByteArray json = Json(codigo, mensagem, log);
    GravaRegistroDaExecucao();
    if (!destino.vazio())
        GravaResultado(json, destino);
}

} // namespace ResumoExecucao

} // namespace korva::instalador
