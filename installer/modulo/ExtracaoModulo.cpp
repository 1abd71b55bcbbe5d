/*
 * Builds the queries for the module list and for one version's archive, and picks rows by program
 * and version. It also drives one module's extraction. GravaArquivo saves the archive field to
 * <folder>\<name>.ZIP and feeds each chunk to an ExtracaoContinua that unpacks while it is
 * written. Descompacta keeps that result when the stream finished; otherwise it opens the saved
 * ZIP with Compactador and extracts every entry. Both readers refuse the names NomeReservado
 * flags. Fecha and ApagaArquivo release them.
 */
#include "installer/modulo/ExtracaoModulo.h"

#include "installer/arquivos/untLib_Arquivos.h"
#include "installer/database/ufrmDMServer.h"
#include "installer/log/LogInstalador.h"
#include "installer/registro/NomesReservados.h"

#include "platform/Compactador.h"
#include "platform/Unidades.h"
#include "platform/dados/TClientDataSet.h"

#include <QFile>
#include <QVersionNumber>

#include <optional>

namespace korva::instalador {

namespace {

const QString kTodasAsEntradas = QStringLiteral("*.*");

// A name that stays inside the folder it is appended to.
bool NomeSimples(const QString &nome) {
    // Separators, a drive colon or control characters are refused, so appending the name to a
    // folder cannot leave it. For example, "..\X.EXE" fails on the backslash.
    if (nome.isEmpty() || nome == "." || nome == "..")
        return false;
    for (const QChar c : nome)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    return true;
}

} // namespace

QString ComandoListaModulos() {
    // The join gives one row per stored version, so a module with three versions yields three rows
    // sharing its ID.
    return "SELECT M.UC_IDMODULO AS ID, M.NOMEMODULO AS MODULO, M.NOMEEXECUTAVEL AS EXECUTAVEL, "
           "V.VERSAO FROM UC_MODULOS M JOIN UC_VERSAO V ON (M.UC_IDMODULO = V.UC_IDMODULO)";
}

QString ComandoArquivoModulo(int idModulo, const QString &versao) {
    // Single quotes in the version are doubled, so the version stays one SQL string literal.
    return "SELECT ARQUIVO FROM UC_VERSAO WHERE UC_IDMODULO = " + QString::number(idModulo) +
           " AND VERSAO = '" + QString(versao).replace('\'', "''") + "'";
}

bool VersaoAnterior(const QString &a, const QString &b) {
    // The text is trimmed and trailing zeros are dropped, so "1.2" equals "1.2.0". Segments
    // compare as numbers, so "1.9" is before "1.10".
    const QVersionNumber va = QVersionNumber::fromString(a.trimmed()).normalized();
    const QVersionNumber vb = QVersionNumber::fromString(b.trimmed()).normalized();
    return QVersionNumber::compare(va, vb) < 0;
}

QString VersaoMaisRecente(const QList<Modulo> &lista, int idModulo) {
    // The first matching row is taken, and it is replaced only by a strictly newer one. An id with
    // no rows gives an empty string.
    std::optional<QString> maisRecente;
    for (const Modulo &m : lista)
        if (m.id == idModulo && (!maisRecente || VersaoAnterior(*maisRecente, m.versao)))
            maisRecente = m.versao;
    return maisRecente.value_or(QString());
}

std::optional<Modulo> ModuloDaLista(const QString &pedido, const QList<Modulo> &lista) {
    // "PROG.EXE=1.2" gives PROG.EXE and 1.2. With a version, only that version (compared without
    // case) returns; if none matches, the result is nothing. Without '=', the program's newest row
    // is chosen.
    const QString programa = pedido.section('=', 0, 0).trimmed();
    const bool comVersao = pedido.contains('=');
    const QString versao = pedido.section('=', 1).trimmed();
    std::optional<Modulo> escolhido;
    for (const Modulo &m : lista) {
        if (m.executavel.compare(programa, Qt::CaseInsensitive) != 0)
            continue;
        if (comVersao && m.versao.compare(versao, Qt::CaseInsensitive) == 0)
            return m;
        if (!comVersao && (!escolhido || VersaoAnterior(escolhido->versao, m.versao)))
            escolhido = m;
    }
    return escolhido;
}

QString DescricaoPedido(const QString &pedido) {
    const QString programa = pedido.section('=', 0, 0).trimmed();
    return pedido.contains('=') ? programa + " versão " + pedido.section('=', 1).trimmed()
                                : programa;
}

bool AbreListaModulos(TDMServer &modulo, TClientDataSet &cdsModulos) {
    // The dataset is closed before its server, provider and command change, so the next open runs
    // the new query.
    cdsModulos.Close();
    cdsModulos.RemoteServer = &modulo.LocalConnectionCS;
    cdsModulos.ProviderName = "DSPConsulta";
    cdsModulos.CommandText = ComandoListaModulos();
    if (modulo.Open_Dataset(cdsModulos))
        return true;
    qCCritical(korvaInstalador).noquote()
        << "Não foi possível ler a lista de módulos do banco de dados (tabelas UC_MODULOS e "
           "UC_VERSAO).";
    return false;
}

Modulo ModuloAtual(const TClientDataSet &cdsModulos) {
    return Modulo{cdsModulos.FieldByName("ID").AsInteger(),
                  cdsModulos.FieldByName("MODULO").AsString(),
                  cdsModulos.FieldByName("EXECUTAVEL").AsString(),
                  cdsModulos.FieldByName("VERSAO").AsString()};
}

QList<Modulo> ModulosDaLista(TClientDataSet &cdsModulos) {
    QList<Modulo> modulos;
    // After collecting every row, the cursor goes back to the first row.
    for (cdsModulos.First(); !cdsModulos.Eof(); cdsModulos.Next())
        modulos << ModuloAtual(cdsModulos);
    cdsModulos.First();
    return modulos;
}

bool AbreArquivoModulo(TDMServer &modulo, TClientDataSet &cdsArquivo, const Modulo &escolhido) {
    cdsArquivo.Close();
    cdsArquivo.RemoteServer = &modulo.LocalConnectionCS;
    cdsArquivo.ProviderName = "DSPConsulta1";
    cdsArquivo.CommandText = ComandoArquivoModulo(escolhido.id, escolhido.versao);
    // Also false when the query returns no row for that id and version.
    return modulo.Open_Dataset(cdsArquivo) && !cdsArquivo.IsEmpty();
}

QString NomeArquivoModulo(const QString &executavel) {
    // Only a dot after the last separator counts as the extension: "PROG.EXE" gives "PROG.ZIP" and
    // "PROG" gives "PROG.ZIP".
    const qsizetype barra = std::max(executavel.lastIndexOf(u'\\'), executavel.lastIndexOf(u'/'));
    const qsizetype ponto = executavel.lastIndexOf(u'.');
    return (ponto > barra ? executavel.left(ponto) : executavel) + ".ZIP";
}

ExtracaoModulo::ExtracaoModulo(korva::CaminhoWindows pastaExtracao, Modulo modulo)
    : pasta(std::move(pastaExtracao)), dados(std::move(modulo)) {
    // Checked here because ArquivoZip and Programa both append this name to pasta.
    if (!NomeSimples(dados.executavel))
        throw korva::Erro(QString("O nome do programa do módulo \"%1\" não é um nome de arquivo "
                                  "válido.")
                              .arg(dados.executavel));
}

ExtracaoModulo::~ExtracaoModulo() = default;

korva::CaminhoWindows ExtracaoModulo::ArquivoZip() const {
    return pasta / NomeArquivoModulo(dados.executavel);
}

korva::CaminhoWindows ExtracaoModulo::Programa() const {
    return pasta / dados.executavel;
}

void ExtracaoModulo::GravaArquivo(const TClientDataSet &cdsArquivo) {
    // Each call starts a fresh streaming extractor; each chunk written to the ZIP goes on to
    // Recebe.
    continua = std::make_unique<korva::ExtracaoContinua>(korva::NoHost(pasta), kTodasAsEntradas);
    continua->RecusaNomes(NomeReservado);
    cdsArquivo.FieldByName("ARQUIVO").SalvaEmArquivo(
        korva::NoHost(ArquivoZip()),
        [this](const char *dados, std::size_t tamanho) { continua->Recebe(dados, tamanho); });
}

void ExtracaoModulo::Abre() {
    compactador =
        std::make_unique<korva::Compactador>(korva::NoHost(ArquivoZip()), korva::NoHost(pasta));
    compactador->RecusaNomes(NomeReservado);
    try {
        // The original error is logged, then replaced with one naming the ZIP.
        compactador->Abre();
    } catch (const korva::ErroCompactacao &erro) {
        qCWarning(korvaInstalador) << erro.mensagem();
        throw korva::ErroCompactacao(
            QString("Não foi possível abrir o arquivo compactado %1: ele está danificado ou "
                    "incompleto.")
                .arg(ArquivoZip().texto()));
    }
}

void ExtracaoModulo::Descompacta() {
    if (!compactador)
        Abre();
    // Checked before either path is taken, so an empty archive always raises.
    if (compactador->NumeroEntradas() == 0)
        throw korva::ErroCompactacao(
            QString("O arquivo compactado %1 está vazio.").arg(ArquivoZip().texto()));
    // When the stream did not finish, or GravaArquivo never ran, the saved ZIP is extracted
    // instead. extraidos is then left as it was. Because continua is reset here, Sha256Arquivo
    // must be asked before this call.
    const bool extraido = continua && continua->Conclui();
    if (extraido)
        extraidos = continua->Extraidos();
    continua.reset();
    if (!extraido)
        compactador->ExtraiArquivos(kTodasAsEntradas);
}

std::optional<QString> ExtracaoModulo::Sha256Arquivo() {
    // Nothing before GravaArquivo, and nothing after Descompacta or Fecha.
    return continua ? continua->Sha256Recebido() : std::nullopt;
}

void ExtracaoModulo::CriaAtalho() {
    // The shortcut points to Programa, with pasta as its folder and the module name as its label.
    CriaAtalhoAreaTrabalho(Programa().texto(), pasta.texto(), dados.nome);
}

void ExtracaoModulo::Fecha() {
    compactador.reset();
    continua.reset();
}

void ExtracaoModulo::ApagaArquivo() {
    // Both readers are closed first so neither holds the ZIP. A failed removal is only logged.
    Fecha();
    QFile arquivo(korva::NoHost(ArquivoZip()).texto());
    if (arquivo.exists() && !arquivo.remove())
        qCWarning(korvaInstalador)
            << "Não foi possível apagar" << ArquivoZip().texto() << ":" << arquivo.errorString();
}

} // namespace korva::instalador
