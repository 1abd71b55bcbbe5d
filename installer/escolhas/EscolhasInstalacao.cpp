/*
 * Turns parsed answers into complete choices for an installation without windows. ResolveEscolhas
 * first calls ResolveSelecao, which runs VerificaRegrasSelecao and then fills each missing
 * selection answer with the wizard's default. With the 1.5 client it stops there; otherwise it
 * demands the server and database, checks the connection fields as the connection page would, and
 * copies the module answers. Every refusal goes through Recusa as an ErroRespostas carrying the
 * message shown to the operator.
 */
#include "installer/escolhas/EscolhasInstalacao.h"

#include "installer/escolhas/CamposConexao.h"

#include "platform/Unidades.h"

#include <algorithm>

namespace korva::instalador {

using namespace resposta;

namespace {

[[noreturn]] void Recusa(const QString &motivo) {
    throw ErroRespostas(motivo);
}

void VerificaUnidade(QChar letra) {
    // The drive table is read on each call; the refusal lists every available letter so the
    // operator can pick one.
    const QList<korva::Unidade> tabela = korva::TabelaUnidades();
    QStringList letras;
    for (const korva::Unidade &u : tabela)
        letras << QString(u.letra);
    if (!letras.contains(QString(letra)))
        Recusa(QString("A unidade %1: não está na tabela de unidades desta estação "
                       "(KORVA_UNIDADES); unidades disponíveis: %2.")
                   .arg(letra)
                   .arg(letras.join(", ")));
}

// The options of the connection and module pages that the answers give.
QStringList OpcoesDasPaginasSeguintes(const RespostasInstalacao &r) {
    QStringList dadas;
    // Only presence is tested, so an option given with an empty text still counts; the module list
    // counts only when non-empty, and all-modules only when true.
    if (r.apelido)
        dadas << "--" + Apelido;
    if (r.servidor)
        dadas << "--" + Servidor;
    if (r.banco)
        dadas << "--" + Banco;
    if (r.modulos && !r.modulos->isEmpty())
        dadas << "--" + Modulo;
    if (r.todosModulos.value_or(false))
        dadas << "--" + TodosModulos;
    return dadas;
}

QString Dada(const std::optional<QString> &valor, const QString &opcao) {
    if (!valor)
        Recusa(QString("Falta --%1: com o cliente Firebird 2.5 a instalação sem janela precisa "
                       "dele.")
                   .arg(opcao));
    return *valor;
}

// The connection page's own check, naming the option of the blank field.
void VerificaCamposConexao(const ConfiguracaoCliente &campos) {
    const auto vazio = PrimeiroCampoVazio(campos);
    if (!vazio)
        return;
    // Maps the blank field back to its option, so the message reads like "--servidor: ..."; any
    // field that is neither Apelido nor Servidor is named as Banco.
    const QString opcao = vazio->campo == CampoConexao::Apelido    ? Apelido
                          : vazio->campo == CampoConexao::Servidor ? Servidor
                                                                   : Banco;
    Recusa(QString("--%1: %2").arg(opcao, vazio->mensagem));
}

} // namespace

void VerificaRegrasSelecao(const RespostasInstalacao &r) {
    if (r.unidade)
        VerificaUnidade(*r.unidade);
    // The edition defaults to Tondera here as in ResolveSelecao, so a missing --sistema is checked
    // as Tondéra.
    const Edicao edicao = r.sistema.value_or(Edicao::Tondera);
    const QString nome = DadosDaEdicao(edicao).legenda;
    // Comparing an optional with a value is false when it is absent, so only an explicit 1.5 (and
    // below, an explicit sim or nao) triggers these rules.
    const bool cliente15 = r.firebird == GeracaoFirebird::Fb15;
    if (edicao != Edicao::Tondera && cliente15)
        Recusa(QString("O sistema %1 usa sempre o cliente Firebird 2.5: --firebird 1.5 não é "
                       "permitido.")
                   .arg(nome));
    if (edicao == Edicao::Joq && r.dllsAntigas == true)
        Recusa("O sistema JOQ nunca extrai as DLLs do sistema antigo: --dlls-antigas sim não é "
               "permitido.");
    if (cliente15 && r.dllsAntigas == false)
        Recusa("Com o cliente Firebird 1.5 as DLLs do sistema antigo são sempre extraídas: "
               "--dlls-antigas nao não é permitido.");
    // The list doubles as the message: --firebird 1.5 with --servidor x is refused naming
    // "--servidor".
    if (const QStringList dadas = OpcoesDasPaginasSeguintes(r); cliente15 && !dadas.isEmpty())
        Recusa(QString("Com o cliente Firebird 1.5 não há página de conexão nem de módulos: %1 "
                       "não é permitido.")
                   .arg(dadas.join(", ")));
    // Checked last, so when several rules are broken the earlier checks decide which one is named.
    if (r.modulos && !r.modulos->isEmpty() && r.todosModulos.value_or(false))
        Recusa("Use --modulo ou --todos-modulos, não os dois.");
}

SelecaoSistema ResolveSelecao(const RespostasInstalacao &r) {
    VerificaRegrasSelecao(r);
    SelecaoSistema s;
    s.edicao = r.sistema.value_or(Edicao::Tondera);
    s.firebird = r.firebird.value_or(GeracaoFirebird::Fb25);
    s.unidade = r.unidade.value_or(korva::UnidadeInicial());
    // The default follows the edition: Falcira gives true, JOQ gives false; an explicit sim for
    // JOQ was already refused above.
    s.dllsAntigas = r.dllsAntigas.value_or(s.edicao != Edicao::Joq);
    return s;
}

EscolhasInstalacao ResolveEscolhas(const RespostasInstalacao &r) {
    EscolhasInstalacao e;
    e.selecao = ResolveSelecao(r);
    // With the 1.5 client the connection and module fields keep their defaults: absent alias,
    // empty texts and list, all-modules false.
    if (e.selecao.firebird == GeracaoFirebird::Fb15)
        return e;
    e.apelido = r.apelido;
    e.servidor = Dada(r.servidor, Servidor);
    e.banco = Dada(r.banco, Banco);
    // A missing alias is checked as the edition's caption, so only an alias that was actually
    // given can be reported blank.
    VerificaCamposConexao(
        {r.apelido.value_or(DadosDaEdicao(e.selecao.edicao).legenda), e.servidor, e.banco});
    e.modulos = r.modulos.value_or(QStringList());
    e.todosModulos = r.todosModulos.value_or(false);
    return e;
}

} // namespace korva::instalador
