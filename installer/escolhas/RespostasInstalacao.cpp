/*
 * Reads and writes installation answers. DefineResposta validates one named value into a
 * RespostasInstalacao, and both the command line and the answer file go through it.
 * LeArquivoRespostas opens the INI once, reads its single INSTALACAO section through that
 * descriptor and passes each key to DefineResposta; Sobrepoe lays answers of higher priority over
 * others; GravaArquivoRespostas writes the given answers back as a CP1252 INI with CRLF line ends.
 * Every malformed value becomes an ErroRespostas naming the option.
 */
#include "installer/escolhas/RespostasInstalacao.h"

#include "platform/ArquivoIni.h"
#include "platform/Cp1252.h"
#include "platform/Descritor.h"
#include "platform/ErroSistema.h"
#include "platform/GravaArquivo.h"
#include "platform/Unidades.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace korva::instalador {

using namespace resposta;

namespace {

const QString kSecao = "INSTALACAO";
const QString kSim = "sim";
const QString kNao = "nao";

// Letters without accents and case: "Tondéra" and "TONDERA" compare equal.
QString Normalizado(const QString &texto) {
    QString semAcento;
    // Decomposition form D splits "é" into "e" plus a combining accent; dropping the non-spacing
    // marks and case folding then turns both "Tondéra" and "TONDERA" into "tondera".
    for (const QChar c : texto.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            semAcento += c;
    return semAcento.toCaseFolded();
}

[[noreturn]] void ValorInvalido(const QString &nome, const QString &valor,
                                const QString &esperado) {
    throw ErroRespostas(
        QString("Valor inválido para --%1: \"%2\" (use %3).").arg(nome, valor, esperado));
}

Edicao LeSistema(const QString &valor) {
    // Accepts the caption or the folder word of any edition, such as "falcira", "JOQ" or
    // "Tondera"; the first match in kEdicoes wins.
    for (Edicao e : kEdicoes) {
        const DadosEdicao &dados = DadosDaEdicao(e);
        if (Normalizado(valor) == Normalizado(dados.legenda) ||
            Normalizado(valor) == Normalizado(dados.palavraPasta))
            return e;
    }
    ValorInvalido(Sistema, valor, "Tondera, Falcira ou JOQ");
}

GeracaoFirebird LeFirebird(const QString &valor) {
    // Exact text only: "2.5" is accepted, while " 2.5" or "2.50" is refused.
    if (valor == "1.5")
        return GeracaoFirebird::Fb15;
    if (valor == "2.5")
        return GeracaoFirebird::Fb25;
    ValorInvalido(Firebird, valor, "1.5 ou 2.5");
}

QChar LeUnidade(const QString &valor) {
    // One trailing colon is dropped, so "c:" and "C" both give C; the letter must be ASCII, so "é"
    // is refused.
    const QString letra = valor.endsWith(':') ? valor.chopped(1) : valor;
    if (letra.size() != 1 || !letra[0].isLetter() || letra[0].unicode() >= 0x80)
        ValorInvalido(Unidade, valor, "a letra de uma unidade, por exemplo C");
    return letra[0].toUpper();
}

bool LeSimNao(const QString &nome, const QString &valor) {
    // Compared after Normalizado, so "SIM" and "Não" are accepted too.
    if (Normalizado(valor) == kSim)
        return true;
    if (Normalizado(valor) == kNao)
        return false;
    ValorInvalido(nome, valor, "sim ou nao");
}

// A text answer goes into KORVA_CLIENTE.INI and the answer file line by line.
QString LeTexto(const QString &nome, const QString &valor) {
    if (valor.contains('\r') || valor.contains('\n'))
        throw ErroRespostas(QString("O valor de --%1 não pode ter quebra de linha.").arg(nome));
    return valor;
}

korva::PoliticaAssinatura LeAssinatura(const QString &valor) {
    if (const auto politica = korva::LePoliticaAssinatura(valor))
        return *politica;
    ValorInvalido(Assinatura, valor, "exige, avisa ou ignora");
}

QStringList LeModulos(const QString &valor) {
    QStringList modulos;
    // Example: "PAINEL.EXE; ;CAIXA.EXE" gives PAINEL.EXE and CAIXA.EXE: each piece is trimmed and
    // blank pieces are dropped.
    for (const QString &modulo : valor.split(';', Qt::SkipEmptyParts))
        if (!modulo.trimmed().isEmpty())
            modulos << LeTexto(Modulos, modulo.trimmed());
    return modulos;
}

// The answer file's text of a value: quoted when reading would otherwise lose blanks at its
// ends or a pair of quotes around it.
QString Protegido(const QString &valor) {
    const bool entreAspas = valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') &&
                            valor.back() == valor.front();
    // Example: " a" is written with double quotes around it, and so is "'x'"; a value with no
    // outer blanks and no matching outer quotes is written as it stands.
    return valor.trimmed() != valor || entreAspas ? '"' + valor + '"' : valor;
}

template <typename T> void SobrepoeSeDada(std::optional<T> &base, const std::optional<T> &nova) {
    // An absent override keeps the base value, so an answer from the file survives unless the
    // other side gives that option.
    if (nova)
        base = nova;
}

bool PareceSenha(const QString &chave) {
    const QString nome = Normalizado(chave);
    // Runs after Normalizado, so "Senha", "SENHA_BANCO" and "Password" are caught, while "pwd"
    // must be the whole key.
    return nome.contains("senha") || nome.contains("password") || nome == "pwd";
}

} // namespace

void DefineResposta(RespostasInstalacao &respostas, const QString &nome, const QString &valor) {
    // A later value for the same option replaces the earlier one, except modulo, which appends;
    // the password test comes after every known option, so it can never hide one.
    const QString chave = nome.toLower();
    if (chave == Sistema)
        respostas.sistema = LeSistema(valor);
    else if (chave == Firebird)
        respostas.firebird = LeFirebird(valor);
    else if (chave == Unidade)
        respostas.unidade = LeUnidade(valor);
    else if (chave == DllsAntigas)
        respostas.dllsAntigas = LeSimNao(DllsAntigas, valor);
    else if (chave == Apelido)
        respostas.apelido = LeTexto(Apelido, valor);
    else if (chave == Servidor)
        respostas.servidor = LeTexto(Servidor, valor);
    else if (chave == Banco)
        respostas.banco = LeTexto(Banco, valor);
    else if (chave == Modulo)
        respostas.modulos = respostas.modulos.value_or(QStringList()) << LeTexto(Modulo, valor);
    else if (chave == Modulos)
        respostas.modulos = LeModulos(valor);
    else if (chave == TodosModulos)
        respostas.todosModulos = LeSimNao(TodosModulos, valor);
    else if (chave == Assinatura)
        respostas.assinatura = LeAssinatura(valor);
    else if (PareceSenha(chave))
        throw ErroRespostas(QString("\"%1\" recusada: o instalador nunca recebe nem guarda "
                                    "senhas.")
                                .arg(nome));
    else
        throw ErroRespostas(QString("\"%1\" não é uma opção do instalador.").arg(nome));
}

RespostasInstalacao Sobrepoe(const RespostasInstalacao &base,
                             const RespostasInstalacao &prioritarias) {
    RespostasInstalacao r = base;
    SobrepoeSeDada(r.sistema, prioritarias.sistema);
    SobrepoeSeDada(r.firebird, prioritarias.firebird);
    SobrepoeSeDada(r.unidade, prioritarias.unidade);
    SobrepoeSeDada(r.dllsAntigas, prioritarias.dllsAntigas);
    SobrepoeSeDada(r.apelido, prioritarias.apelido);
    SobrepoeSeDada(r.servidor, prioritarias.servidor);
    SobrepoeSeDada(r.banco, prioritarias.banco);
    SobrepoeSeDada(r.assinatura, prioritarias.assinatura);
    if (prioritarias.modulos || prioritarias.todosModulos) {
        r.modulos = prioritarias.modulos;
        r.todosModulos = prioritarias.todosModulos;
    }
    return r;
}

RespostasInstalacao LeArquivoRespostas(const korva::CaminhoWindows &arquivo) {
    const QString &caminho = arquivo.texto();
    const auto erro = [&](const QString &motivo) {
        return ErroRespostas(QString("Arquivo de respostas %1: %2").arg(caminho, motivo));
    };
    korva::CaminhoLocal host;
    try {
        // Errors from the path conversion are reported with the answer file's name in front.
        host = korva::NoHost(arquivo);
    } catch (const korva::Erro &e) {
        throw erro(e.mensagem());
    }
    // Opened once without blocking: a FIFO, a device or a folder in its place is refused at
    // once, and every read below goes to the regular file found here (through its descriptor),
    // whatever takes the name meanwhile.
    const korva::Descritor fd(::open(host.nativo().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat dados {};
    if (!fd.valido())
        throw erro(errno == ENOENT ? QString("o arquivo não existe.")
                                   : korva::MotivoErroSistema(errno) + '.');
    if (::fstat(fd.fd(), &dados) != 0 || !S_ISREG(dados.st_mode))
        throw erro("não é um arquivo comum.");
    // The INI reader opens /proc/self/fd/N, so it reads the descriptor checked above instead of
    // looking the name up again; its error messages get that path swapped back for the operator's.
    const QString aberto = QString("/proc/self/fd/%1").arg(fd.fd());
    const korva::ArquivoIni ini{korva::CaminhoLocal(aberto)};
    QStringList secoes, chaves;
    try {
        secoes = ini.Secoes();
        chaves = ini.Chaves(kSecao);
    } catch (const korva::Erro &e) {
        throw erro(QString(e.mensagem()).replace(aberto, caminho));
    }
    // Section names compare without case; the file must hold INSTALACAO and no other section.
    if (!secoes.contains(kSecao, Qt::CaseInsensitive))
        throw erro(QString("falta a seção [%1].").arg(kSecao));
    for (const QString &secao : secoes)
        if (secao.compare(kSecao, Qt::CaseInsensitive) != 0)
            throw erro(QString("a seção [%1] não é conhecida.").arg(secao));
    RespostasInstalacao respostas;
    for (const QString &chave : chaves) {
        // The repeatable command-line key is refused in the file, which takes a single modulos
        // line with ';' between programs.
        if (chave.compare(Modulo, Qt::CaseInsensitive) == 0)
            throw erro(QString("use a chave \"%1\" (programas separados por \";\").").arg(Modulos));
        try {
            DefineResposta(respostas, chave, ini.LeTexto(kSecao, chave));
        } catch (const ErroRespostas &e) {
            // Value errors from DefineResposta are wrapped with the file's path, so the operator
            // knows which file to correct.
            throw erro(e.mensagem());
        }
    }
    return respostas;
}

void GravaArquivoRespostas(const korva::CaminhoWindows &destino, const RespostasInstalacao &r) {
    // Streamed into a fresh file that takes the name only when complete: a value that cannot
    // be written leaves the file as it was.
    const QString &caminho = destino.texto();
    korva::GravadorArquivo arquivo(korva::NoHost(destino));
    const auto linha = [&](const QString &texto) {
        // Each line is converted to CP1252 and ends with CRLF.
        arquivo.escreve(korva::ParaCp1252(texto) + "\r\n");
    };
    linha('[' + kSecao + ']');
    const auto grava = [&](const QString &chave, const QString &valor) {
        // A line break would start another key or section.
        if (valor.contains('\r') || valor.contains('\n'))
            throw korva::Erro(QString("Não foi possível gravar a chave \"%1\" no arquivo de "
                                      "respostas %2: o valor contém uma quebra de linha.")
                                  .arg(chave, caminho));
        linha(chave + '=' + Protegido(valor));
    };
    // Only the answers that were given are written, in a fixed order; the edition is written by
    // its caption, which LeSistema reads back.
    if (r.sistema)
        grava(Sistema, DadosDaEdicao(*r.sistema).legenda);
    if (r.firebird)
        grava(Firebird, TextoFirebird(*r.firebird));
    if (r.unidade)
        grava(Unidade, QString(*r.unidade));
    if (r.dllsAntigas)
        grava(DllsAntigas, *r.dllsAntigas ? kSim : kNao);
    if (r.apelido)
        grava(Apelido, *r.apelido);
    if (r.servidor)
        grava(Servidor, *r.servidor);
    if (r.banco)
        grava(Banco, *r.banco);
    // Joined with ';', the separator LeModulos splits on, under the modulos key that
    // LeArquivoRespostas accepts.
    if (r.modulos)
        grava(Modulos, r.modulos->join(';'));
    if (r.todosModulos)
        grava(TodosModulos, *r.todosModulos ? kSim : kNao);
    if (r.assinatura)
        grava(Assinatura, korva::NomePoliticaAssinatura(*r.assinatura));
    // The last step; an exception from any grava above skips it.
    arquivo.conclui();
}

} // namespace korva::instalador
