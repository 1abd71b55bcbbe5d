/*
 * Parses the command line of KORVA_INSTALL with QCommandLineParser, builds the --help text, and
 * decides before any application object exists whether a window is wanted. A single option table,
 * Grupos, feeds the parser's option list, the loop that copies values into LinhaComando and the
 * help text, so an entry added there is parsed and documented together. Value options other than
 * the file, log and user options go through DefineResposta into the answers; flags set booleans
 * and the mode. Every error is raised as an ErroRespostas with a message in Portuguese.
 */
#include "installer/escolhas/LinhaComando.h"

#include "installer/escolhas/CodigosSaida.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace korva::instalador {

using namespace resposta;

namespace {

// Option names without their dashes, shared by the option table, the parser lookups and the error
// messages.
const QString kSilencioso = "silencioso";
const QString kRespostas = "respostas";
const QString kGravaRespostas = "grava-respostas";
const QString kAjuda = "help";
const QString kVersao = "version";
const QString kVerifica = "verifica";
const QString kAtualiza = "atualiza";
const QString kRepara = "repara";
const QString kDesinstala = "desinstala";
const QString kResumoJson = "resumo-json";
const QString kLog = "log";
const QString kPermiteVersaoAnterior = "permite-versao-anterior";
const QString kUsuarioAtalhos = "usuario-atalhos";

struct Opcao {
    QStringList nomes;
    // A non-empty valor makes the Qt option take a value and lets the copy loop in
    // InterpretaLinhaComando read it; an empty one makes a flag the loop skips.
    QString valor; // name of the value in the help; empty for a flag
    QString descricao;
};

struct GrupoOpcoes {
    QString titulo;
    QList<Opcao> opcoes;
};

const QList<GrupoOpcoes> &Grupos() {
    // Built once, in help order; the last name of each entry is the one the parser is queried
    // with.
    static const QList<GrupoOpcoes> grupos{
        {"Página de seleção:",
         {
             {{Sistema}, "Tondera|Falcira|JOQ", "Sistema a instalar. Padrão: Tondera."},
             {{Firebird},
              "1.5|2.5",
              "Versão do cliente Firebird. Padrão: 2.5; Falcira e JOQ usam sempre 2.5."},
             {{Unidade},
              "C",
              "Letra da unidade de instalação, uma das unidades de KORVA_UNIDADES. Padrão: a "
              "unidade da pasta atual, senão a primeira."},
             {{DllsAntigas},
              "sim|nao",
              "Extrair as DLLs do sistema antigo. Padrão: sim (JOQ: nao). Com Firebird 1.5 é "
              "sempre sim; com JOQ, sempre nao."},
         }},
        {"Página de conexão (só com Firebird 2.5):",
         {
             {{Apelido},
              "TEXTO",
              "Apelido da conexão. Padrão: o apelido do KORVA_CLIENTE.INI que já estiver na "
              "pasta do sistema, senão o nome do sistema."},
             {{Servidor},
              "TEXTO",
              "IP ou nome do servidor do banco de dados. Obrigatório com --silencioso."},
             {{Banco},
              "CAMINHO",
              "Caminho e nome do banco de dados no servidor. Obrigatório com --silencioso."},
         }},
        {"Página de módulos (só com Firebird 2.5):",
         {
             {{Modulo},
              "PROGRAMA[=VERSAO]",
              "Extrai o módulo cujo programa é PROGRAMA (por exemplo PAINEL.EXE), na versão "
              "mais recente do banco de dados ou na VERSAO dada (PAINEL.EXE=1.0.0.1), e cria o "
              "atalho na área de trabalho. Pode ser repetida; todos os módulos pedidos são "
              "tentados, também depois de uma falha."},
             {{TodosModulos}, "", "Extrai a versão mais recente de cada módulo do banco de dados."},
             {{Assinatura},
              "exige|avisa|ignora",
              "O que fazer com um módulo cuja versão não tem assinatura válida de uma chave "
              "confiável (pasta /etc/korva/chaves-modulos ou KORVA_CHAVES_MODULOS): exige o "
              "recusa antes de gravar qualquer arquivo dele (código 6), avisa o instala com um "
              "aviso, ignora o instala. Padrão: avisa."},
         }},
        {"Manutenção de uma instalação (sem janela):",
         {
             {{kVerifica},
              "",
              "Verifica, sem gravar nada, se a instalação pedida seria concluída: unidades, "
              "permissões, espaço livre, servidor, login, tabelas e módulos do banco de dados. "
              "Sai com 0 se tudo passaria, senão com o código da etapa que falharia."},
             {{kAtualiza},
              "",
              "Atualiza os módulos registrados na pasta do sistema para a versão mais recente "
              "do banco de dados e regrava os arquivos do sistema que esta versão do "
              "instalador traz diferentes."},
             {{kPermiteVersaoAnterior},
              "",
              "Com --atualiza, permite que um módulo volte a uma versão anterior."},
             {{kRepara},
              "",
              "Regrava os arquivos registrados que faltam ou foram alterados (um arquivo de "
              "configuração INI só quando falta)."},
             {{kDesinstala},
              "",
              "Remove os arquivos e atalhos registrados que não foram alterados; o banco de "
              "dados não é tocado."},
         }},
        {"Execução:",
         {
             {{kSilencioso},
              "",
              "Instala sem janela alguma. Cada etapa é uma linha na saída de erros; cada "
              "mensagem do assistente também, com seu número e título, respondida pelo seu "
              "botão padrão; as pausas são puladas."},
             {{kRespostas},
              "ARQUIVO",
              "Lê as escolhas de um arquivo de respostas; as opções dadas na linha de comando "
              "prevalecem. Sem --silencioso, abre o assistente preenchido para conferência."},
             {{kGravaRespostas},
              "ARQUIVO",
              "Grava as escolhas desta execução com janelas em ARQUIVO (INI; nunca uma "
              "senha), para repeti-las com --respostas."},
             {{kResumoJson},
              "ARQUIVO",
              "Grava o resultado da execução como um objeto JSON em ARQUIVO (- para a saída "
              "padrão): escolhas, cada operação com seu resultado e duração, arquivos gravados, "
              "módulos com suas versões, se algo mudou (alterado), o código de saída e o "
              "registro da instalação."},
             {{kLog},
              "ARQUIVO",
              "Grava o registro da instalação em ARQUIVO em vez de <pasta do sistema>\\LOG."},
             {{kUsuarioAtalhos},
              "USUARIO",
              "Cria os atalhos dos módulos na área de trabalho de USUARIO, que passa a ser o "
              "dono deles. Padrão: o usuário que executa o instalador."},
             {{"h", kAjuda}, "", "Mostra esta ajuda."},
             {{"v", kVersao}, "", "Mostra a versão do instalador."},
         }},
    };
    return grupos;
}

QList<QCommandLineOption> OpcoesQt() {
    QList<QCommandLineOption> opcoes;
    // Each table entry becomes exactly one Qt option, with all its names.
    for (const GrupoOpcoes &grupo : Grupos())
        for (const Opcao &o : grupo.opcoes)
            opcoes << QCommandLineOption(o.nomes, o.descricao, o.valor);
    return opcoes;
}

// QCommandLineParser's own errors name the option between quotes.
QString OpcaoDoErro(const QString &erro) {
    // Example: "Missing value after '--banco'." gives "--banco"; without two quotes the whole text
    // comes back unchanged.
    const qsizetype inicio = erro.indexOf('\'');
    const qsizetype fim = erro.indexOf('\'', inicio + 1);
    return inicio < 0 || fim < 0 ? erro : erro.mid(inicio + 1, fim - inicio - 1);
}

QString TraduzErro(const QCommandLineParser &parser) {
    // Unknown options are checked before the parser's text and only the first is reported; a
    // one-letter name gets one dash, so "x" becomes "-x".
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString nome = parser.unknownOptionNames().first();
        return QString("Opção desconhecida: %1%2.").arg(nome.size() == 1 ? "-" : "--", nome);
    }
    const QString erro = parser.errorText();
    const QString opcao = OpcaoDoErro(erro);
    // The parser's text as Qt gives it, in English or in the translation loaded.
    const auto doParser = [&](const char *fonte) {
        // The source text is translated and filled in the same way Qt built its message, so the
        // comparison holds whichever translation is loaded.
        return erro == QCoreApplication::translate("QCommandLineParser", fonte).arg(opcao);
    };
    if (doParser("Missing value after '%1'."))
        return QString("Falta o valor da opção %1.").arg(opcao);
    if (doParser("Unexpected value after '%1'."))
        return QString("A opção %1 não leva valor.").arg(opcao);
    // Any other parser error is passed on in Qt's own wording.
    return erro;
}

// The text in lines of at most largura columns, each indented by recuo blanks.
QString Quebrado(const QString &texto, int recuo, int largura) {
    const QString margem(recuo, ' ');
    QString resultado, linha;
    for (const QString &palavra : texto.split(' ', Qt::SkipEmptyParts)) {
        // A new line starts before a word that would pass largura, counting the margin and the
        // joining blank; a word longer than the width still goes whole on a line of its own.
        if (!linha.isEmpty() && recuo + linha.size() + 1 + palavra.size() > largura) {
            resultado += margem + linha + '\n';
            linha.clear();
        }
        linha += (linha.isEmpty() ? "" : " ") + palavra;
    }
    // The last line is always appended, so an empty text yields one line holding only the margin.
    return resultado + margem + linha + '\n';
}

} // namespace

LinhaComando InterpretaLinhaComando(const QStringList &argumentos) {
    QCommandLineParser parser;
    // Compacted short options: "-hv" reads as -h and -v, and a single-dash word is never taken as
    // a long option.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.addOptions(OpcoesQt());
    if (!parser.parse(argumentos))
        throw ErroRespostas(TraduzErro(parser));
    // Qt treats the first argument as the program name, so only arguments after it can be refused
    // here; only the first one is named.
    if (!parser.positionalArguments().isEmpty())
        throw ErroRespostas(QString("Argumento inesperado: \"%1\" (as opções começam com --).")
                                .arg(parser.positionalArguments().first()));

    LinhaComando linha;
    for (const GrupoOpcoes &grupo : Grupos())
        for (const Opcao &o : grupo.opcoes) {
            // For -h/--help and -v/--version the last name is the long one; every other entry has
            // one name.
            const QString &nome = o.nomes.last();
            if (o.valor.isEmpty() || !parser.isSet(nome))
                continue;
            const QStringList valores = parser.values(nome);
            // Only --modulo may repeat: --modulo A --modulo B adds two modules, while --banco
            // given twice is refused.
            if (nome != Modulo && valores.size() > 1)
                throw ErroRespostas(QString("A opção --%1 foi dada mais de uma vez.").arg(nome));
            // Run-level options fill LinhaComando fields; every other value option, selection,
            // connection and --assinatura included, becomes an answer through DefineResposta,
            // which also validates it.
            if (nome == kRespostas)
                linha.arquivoRespostas = korva::CaminhoWindows(valores.first());
            else if (nome == kResumoJson)
                linha.resumoJson = korva::CaminhoWindows(valores.first());
            else if (nome == kLog)
                linha.arquivoLog = korva::CaminhoWindows(valores.first());
            else if (nome == kUsuarioAtalhos)
                linha.usuarioAtalhos = valores.first();
            else if (nome == kGravaRespostas)
                linha.arquivoGravaRespostas = korva::CaminhoWindows(valores.first());
            else
                for (const QString &valor : valores)
                    DefineResposta(linha.respostas, nome, valor);
        }
    if (parser.isSet(TodosModulos))
        linha.respostas.todosModulos = true;
    linha.silencioso = parser.isSet(kSilencioso);
    linha.ajuda = parser.isSet(kAjuda);
    linha.versao = parser.isSet(kVersao);
    linha.permiteVersaoAnterior = parser.isSet(kPermiteVersaoAnterior);
    const QList<std::pair<QString, LinhaComando::Modo>> modos{
        {kVerifica, LinhaComando::Modo::Verifica},
        {kAtualiza, LinhaComando::Modo::Atualiza},
        {kRepara, LinhaComando::Modo::Repara},
        {kDesinstala, LinhaComando::Modo::Desinstala},
    };
    QStringList modosDados;
    // Each mode given is recorded for the message; with one, it becomes linha.modo, and with more,
    // the refusal below follows.
    for (const auto &[nome, modo] : modos)
        if (parser.isSet(nome)) {
            modosDados << "--" + nome;
            linha.modo = modo;
        }
    if (modosDados.size() > 1)
        throw ErroRespostas(
            QString("As opções %1 não podem ser usadas juntas.").arg(modosDados.join(", ")));
    // Checked after the modes are read, so linha.modo is final here.
    if (linha.permiteVersaoAnterior && linha.modo != LinhaComando::Modo::Atualiza)
        throw ErroRespostas("--permite-versao-anterior só vale com --atualiza.");
    // modosDados cannot be empty here, since modo leaves Instala only when a mode flag was set.
    if (linha.modo != LinhaComando::Modo::Instala && !linha.arquivoGravaRespostas.vazio())
        throw ErroRespostas(QString("--grava-respostas grava as escolhas de uma execução com "
                                    "janelas; não combina com %1.")
                                .arg(modosDados.first()));

    if (linha.silencioso && !linha.arquivoGravaRespostas.vazio())
        throw ErroRespostas("--grava-respostas grava as escolhas de uma execução com janelas; "
                            "não combina com --silencioso.");
    // The parser accepts an empty value such as --respostas=, so a blank or empty file name is
    // refused here, after the CaminhoWindows conversion.
    if (parser.isSet(kRespostas) && linha.arquivoRespostas.texto().trimmed().isEmpty())
        throw ErroRespostas("--respostas: falta o nome do arquivo.");
    if (parser.isSet(kGravaRespostas) && linha.arquivoGravaRespostas.texto().trimmed().isEmpty())
        throw ErroRespostas("--grava-respostas: falta o nome do arquivo.");
    // The same check for the remaining value options that are not answers: a value of only blanks
    // is refused.
    for (const auto &[opcao, valor] : {std::pair{kResumoJson, linha.resumoJson.texto()},
                                       std::pair{kLog, linha.arquivoLog.texto()},
                                       std::pair{kUsuarioAtalhos, linha.usuarioAtalhos}})
        if (parser.isSet(opcao) && valor.trimmed().isEmpty())
            throw ErroRespostas(QString("--%1: falta o valor.").arg(opcao));
    return linha;
}

QString TextoAjuda() {
    QString texto = "Uso: KORVA_INSTALL [opções]\n\n"
                    "Instala um sistema KORVA nesta estação. Sem opções, abre o assistente.\n";
    for (const GrupoOpcoes &grupo : Grupos()) {
        texto += '\n' + grupo.titulo + '\n';
        for (const Opcao &o : grupo.opcoes) {
            QStringList nomes;
            for (const QString &nome : o.nomes)
                nomes << (nome.size() == 1 ? "-" : "--") + nome;
            QString cabeca = "  " + nomes.join(", ");
            if (!o.valor.isEmpty())
                cabeca += ' ' + o.valor;
            // Each option takes a name line, then its description wrapped to 80 columns under a
            // six-blank indent.
            texto += cabeca + '\n' + Quebrado(o.descricao, 6, 80);
        }
    }
    texto += "\nCódigos de saída (os mesmos com e sem janela):\n";
    for (const DescricaoSaida &d : CodigosDeSaida())
        texto += QString("  %1  %2\n").arg(Numero(d.codigo)).arg(d.texto);
    texto += "\nRegistro da instalação: <pasta do sistema>\\LOG\\KORVA_INSTALL.log (por exemplo\n"
             "C:\\KORVA\\FALCIRA\\LOG\\KORVA_INSTALL.log); sem janela, também na saída de erros.\n";
    return texto;
}

namespace {

// Whether a window could open: a display named in the environment, or a platform plugin chosen
// for Qt (QT_QPA_PLATFORM, -platform).
bool TelaDisponivel(const QStringList &argumentos) {
    // Any non-empty one of these variables counts as a display; no connection to it is tried.
    for (const char *variavel : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(variavel))
            return true;
    return argumentos.contains("-platform") || argumentos.contains("--platform");
}

} // namespace

bool PedeSemJanela(int argc, const char *const *argv) {
    QStringList argumentos;
    // argv is read in the local 8-bit encoding, as the arguments appear before any
    // QCoreApplication exists.
    for (int i = 0; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    try {
        const LinhaComando linha = InterpretaLinhaComando(argumentos);
        // A command line that parses decides through SemJanela: silent, help, version or any
        // maintenance mode.
        return linha.SemJanela();
    } catch (const ErroRespostas &) {
        // Qt's own options (-platform, -style) are no error once the window's application has
        // taken them; a bad command line that asks for no window, or that no display could
        // show, is reported without one.
        if (!TelaDisponivel(argumentos))
            return true;
        // Skips the program name and matches whole words only; with a display present, a line that
        // does not parse and names none of these flags returns false, leaving the window's
        // application to take Qt's own options or report the error.
        for (const QString &argumento : argumentos.mid(1))
            if (QStringList{"--" + kSilencioso, "--" + kAjuda, "-h", "--" + kVersao, "-v",
                            "--" + kVerifica, "--" + kAtualiza, "--" + kRepara, "--" + kDesinstala}
                    .contains(argumento))
                return true;
        return false;
    }
}

} // namespace korva::instalador
