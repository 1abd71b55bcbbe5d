/*
 * Executa picks one of four commands by the first argument, and each command parses its own
 * options with LeLinha and returns an exit code from Codigo. Errors thrown anywhere inside a
 * command travel up to Executa, whose catch chain turns them into exit codes and a "korva-modulo:"
 * line on stderr. Both assina and publica run ConfereArquivoModulo before writing anything, so a
 * refused archive is never signed or published. Both publica and lista open the database with
 * AbreBancoModulos and then hand the work to PublicaModulo or ListaVersoes.
 */
#include "publicador/korva-modulo/ComandosModulo.h"

#include "platform/assinatura/ArquivoLimitado.h"
#include "platform/assinatura/AssinaturaModulo.h"
#include "platform/assinatura/ChavesConfiaveis.h"
#include "platform/dados/EDatabaseError.h"
#include "platform/dados/TSQLConnection.h"

#include "publicador/korva-modulo/ConfereArquivoModulo.h"
#include "publicador/korva-modulo/PublicacaoModulo.h"

#include <QFile>
#include <QHash>

#include <cstdio>
#include <optional>

namespace korva::modulo {

namespace {

// The usage text goes to stdout for --help and to stderr for any wrong use, where it comes with
// exit code 2.
const char kUso[] =
    "uso: korva-modulo gera-chave PRIVADA.pem PUBLICA.pem\n"
    "     korva-modulo assina --chave PRIVADA.pem ARQUIVO.ZIP\n"
    "     korva-modulo publica --banco SERVIDOR:CAMINHO --modulo PROGRAMA --nome NOME\n"
    "                          --versao VERSAO [--assinatura ARQUIVO.ZIP.assinatura]\n"
    "                          [--substitui] ARQUIVO.ZIP\n"
    "     korva-modulo lista --banco SERVIDOR:CAMINHO\n"
    "     korva-modulo --help\n"
    "\n"
    "Assina e publica as versões dos módulos que as estações instalam.\n"
    "\n"
    "gera-chave  gera um par de chaves Ed25519: a privada (modo 0600) e a pública, em PEM.\n"
    "            Nenhum arquivo existente é sobrescrito.\n"
    "assina      confere ARQUIVO.ZIP como o instalador o tomará (ZIP legível, toda entrada\n"
    "            de nome seguro e tamanho declarado), mostra o seu SHA-256 e grava\n"
    "            ARQUIVO.ZIP.assinatura.\n"
    "publica     confere ARQUIVO.ZIP e grava a versão no banco, numa só transação: o módulo\n"
    "            quando é novo, a versão com o arquivo e a assinatura (a de --assinatura, ou\n"
    "            ARQUIVO.ZIP.assinatura quando existe). Uma versão que já está no banco é\n"
    "            recusada, salvo com --substitui.\n"
    "lista       mostra cada versão do banco com tamanho, SHA-256 e estado da assinatura\n"
    "            (valida, ausente, invalida) diante das chaves confiáveis.\n"
    "\n"
    "Ambiente: KORVA_DB_USUARIO e KORVA_DB_SENHA, a conta do banco; KORVA_CHAVES_MODULOS,\n"
    "a pasta das chaves públicas confiáveis (padrão /etc/korva/chaves-modulos).\n"
    "\n"
    "Saída: 0 concluído, 1 arquivo ou chave ilegível ou já existente, 2 uso errado,\n"
    "3 arquivo compactado recusado, 4 assinatura que não é deste arquivo, 5 falha no banco,\n"
    "6 versão já existente.\n";

// Every output line passes through here, converted to the local 8-bit encoding with a newline
// appended.
void Escreve(FILE *saida, const QString &texto) {
    std::fputs(texto.toLocal8Bit().append('\n').constData(), saida);
}

// Returns the code it is given, so a command can write `return Falha(...)` in one step.
int Falha(int codigo, const QString &mensagem) {
    Escreve(stderr, QStringLiteral("korva-modulo: ") + mensagem);
    return codigo;
}

// The options given as "--name value" (or the flags without value) and the other arguments.
struct Linha {
    // Keys are option spellings with their dashes, such as "--banco". A flag maps to an empty
    // string, so its presence must be tested with contains(), not with value().
    QHash<QString, QString> opcoes;
    QStringList posicionais;
};

// Starts at index 1 because argumentos[0] is the command name. The whole line is refused (nullopt,
// then usage) for an unlisted "--" argument, for an option given twice, or for a value option that
// is the last argument. The word after a value option is taken as it is, so "--nome --versao"
// stores "--versao" as the name.
std::optional<Linha> LeLinha(const QStringList &argumentos, const QStringList &comValor,
                             const QStringList &semValor) {
    Linha linha;
    for (qsizetype i = 1; i < argumentos.size(); ++i) {
        const QString &argumento = argumentos[i];
        if (!argumento.startsWith(QLatin1String("--"))) {
            linha.posicionais << argumento;
        } else if (comValor.contains(argumento) && i + 1 < argumentos.size() &&
                   !linha.opcoes.contains(argumento)) {
            linha.opcoes.insert(argumento, argumentos[++i]);
        } else if (semValor.contains(argumento) && !linha.opcoes.contains(argumento)) {
            linha.opcoes.insert(argumento, {});
        } else {
            return std::nullopt;
        }
    }
    return linha;
}

int UsoErrado() {
    std::fputs(kUso, stderr);
    return kUsoErrado;
}

CaminhoLocal Caminho(const QString &texto) {
    return CaminhoLocal(texto);
}

// Takes exactly two positional paths and no options. The private half is written first, with mode
// 0600. If that write throws, nothing exists yet to undo.
int GeraChave(const QStringList &argumentos) {
    const auto linha = LeLinha(argumentos, {}, {});
    if (!linha || linha->posicionais.size() != 2)
        return UsoErrado();
    const ChaveEd25519 chave = ChaveEd25519::Gera();
    CriaArquivoNovo(Caminho(linha->posicionais[0]), chave.PemPrivada(), 0600);
    try {
        CriaArquivoNovo(Caminho(linha->posicionais[1]), chave.PemPublica(), 0644);
    } catch (const Erro &) {
        // A key pair is made whole or not at all: the private half goes again.
        std::remove(Caminho(linha->posicionais[0]).nativo().constData());
        throw;
    }
    // Reached only when both files were written.
    Escreve(stdout, QStringLiteral("Chave gerada: %1").arg(chave.Identificador()));
    return kConcluido;
}

// Takes one archive and a required --chave.
int Assina(const QStringList &argumentos) {
    const auto linha = LeLinha(argumentos, {QStringLiteral("--chave")}, {});
    if (!linha || linha->posicionais.size() != 1 || !linha->opcoes.contains("--chave"))
        return UsoErrado();
    const CaminhoLocal caminhoChave = Caminho(linha->opcoes.value("--chave"));
    // The key file is read with a 16 KiB cap (16 * 1024 bytes). It is read before the archive is
    // checked, so an unreadable key fails before the archive is examined.
    const ChaveEd25519 chave =
        ChaveEd25519::LePrivada(LeArquivoLimitado(caminhoChave, 16 * 1024), caminhoChave.exibido());
    const CaminhoLocal arquivo = Caminho(linha->posicionais[0]);
    const ResumoArquivoModulo resumo = ConfereArquivoModulo(arquivo);
    Escreve(stdout, QStringLiteral("SHA-256: %1").arg(resumo.sha256));
    // The name is the archive's path text plus ".assinatura": "m.zip" becomes "m.zip.assinatura".
    // CriaArquivoNovo creates a new file, so an existing signature there stops the command.
    const CaminhoLocal destino = Caminho(arquivo.texto() + QStringLiteral(".assinatura"));
    CriaArquivoNovo(destino, AssinaModulo(chave, resumo.sha256).Texto(), 0644);
    Escreve(stdout, QStringLiteral("Assinatura gravada em %1 (chave %2).")
                        .arg(destino.exibido(), chave.Identificador()));
    return kConcluido;
}

// The signature to publish: the one named, else the one beside the archive when it exists.
std::optional<AssinaturaModulo> AssinaturaParaPublicar(const Linha &linha,
                                                       const CaminhoLocal &arquivo) {
    // A named signature that cannot be read throws; there is no fallback to the neighbour file.
    // With neither a named file nor a neighbour, the version is published unsigned.
    if (linha.opcoes.contains("--assinatura"))
        return LeArquivoAssinatura(Caminho(linha.opcoes.value("--assinatura")));
    const CaminhoLocal vizinha = Caminho(arquivo.texto() + QStringLiteral(".assinatura"));
    if (!QFile::exists(vizinha.texto()))
        return std::nullopt;
    return LeArquivoAssinatura(vizinha);
}

// --nome is optional here because PublicaModulo only requires it when the module is new.
int Publica(const QStringList &argumentos) {
    const auto linha = LeLinha(
        argumentos, {"--banco", "--modulo", "--nome", "--versao", "--assinatura"}, {"--substitui"});
    if (!linha || linha->posicionais.size() != 1 || !linha->opcoes.contains("--banco") ||
        !linha->opcoes.contains("--modulo") || !linha->opcoes.contains("--versao"))
        return UsoErrado();
    // The program is upper-cased before any lookup, so "app.exe" and "APP.EXE" name the same
    // module.
    PedidoPublicacao pedido{linha->opcoes.value("--modulo").toUpper(),
                            linha->opcoes.value("--nome"),
                            linha->opcoes.value("--versao"),
                            Caminho(linha->posicionais[0]),
                            {},
                            linha->opcoes.contains("--substitui")};
    // The archive check and the signature comparison both come before the database is opened, so
    // exit code 4 never touches the database.
    const ResumoArquivoModulo resumo = ConfereArquivoModulo(pedido.arquivo);
    pedido.assinatura = AssinaturaParaPublicar(*linha, pedido.arquivo);
    // An exact comparison of the two SHA-256 texts.
    if (pedido.assinatura && pedido.assinatura->sha256 != resumo.sha256)
        return Falha(kAssinaturaNaoConfere,
                     QStringLiteral("a assinatura é do arquivo de SHA-256 %1, e \"%2\" tem %3.")
                         .arg(pedido.assinatura->sha256, pedido.arquivo.exibido(), resumo.sha256));
    TSQLConnection conexao;
    AbreBancoModulos(conexao, linha->opcoes.value("--banco"));
    const ResultadoPublicacao resultado = PublicaModulo(conexao, pedido);
    // The existing module's name is never changed. A different --nome only earns this notice.
    if (resultado.moduloNovo)
        Escreve(stdout, QStringLiteral("Módulo novo: %1 (%2), número %3.")
                            .arg(pedido.programa, pedido.nome)
                            .arg(resultado.idModulo));
    else if (!pedido.nome.isEmpty() && pedido.nome != resultado.nomeExistente)
        Escreve(stdout, QStringLiteral("O módulo %1 já existe com o nome \"%2\", que foi mantido.")
                            .arg(pedido.programa, resultado.nomeExistente));
    // Each chained arg() fills the lowest placeholders still left. The first call fills %1 to %3,
    // the next two fill %4 and %5, and the last fills %6 and %7.
    Escreve(stdout,
            QStringLiteral("Versão %1 de %2 %3 (número %4, %5 bytes, SHA-256 %6), %7.")
                .arg(pedido.versao, pedido.programa,
                     resultado.substituida ? QStringLiteral("substituída")
                                           : QStringLiteral("publicada"))
                .arg(resultado.idVersao)
                .arg(resumo.tamanho)
                .arg(resumo.sha256,
                     pedido.assinatura
                         ? QStringLiteral("assinada pela chave %1").arg(pedido.assinatura->idChave)
                         : QStringLiteral("sem assinatura")));
    return kConcluido;
}

// Takes only --banco and no positional arguments.
int Lista(const QStringList &argumentos) {
    const auto linha = LeLinha(argumentos, {QStringLiteral("--banco")}, {});
    if (!linha || !linha->posicionais.isEmpty() || !linha->opcoes.contains("--banco"))
        return UsoErrado();
    TSQLConnection conexao;
    AbreBancoModulos(conexao, linha->opcoes.value("--banco"));
    const ChavesConfiaveis chaves = ChavesConfiaveis::Le(PastaChavesConfiaveis());
    // Keys that could not be used are reported, but the listing goes on with the rest.
    for (const QString &ignorado : chaves.ignorados())
        Escreve(stderr, QStringLiteral("korva-modulo: chave ignorada: ") + ignorado);
    // stdout carries only this tab-separated table. A "-" stands for a version without an archive
    // (empty SHA-256) or a signature without a key identifier.
    Escreve(stdout, QStringLiteral("PROGRAMA\tVERSAO\tTAMANHO\tSHA256\tASSINATURA\tCHAVE\tMODULO"));
    for (const VersaoPublicada &versao : ListaVersoes(conexao, chaves)) {
        Escreve(stdout, QStringList{versao.programa, versao.versao, QString::number(versao.tamanho),
                                    versao.sha256.isEmpty() ? QStringLiteral("-") : versao.sha256,
                                    NomeEstadoAssinatura(versao.assinatura.estado),
                                    versao.assinatura.idChave.isEmpty() ? QStringLiteral("-")
                                                                        : versao.assinatura.idChave,
                                    versao.nome}
                            .join(u'\t'));
        // Reasons are printed only for invalid signatures, and go to stderr so the table stays
        // parseable.
        if (!versao.assinatura.motivo.isEmpty() &&
            versao.assinatura.estado == EstadoAssinatura::Invalida)
            Escreve(stderr, QStringLiteral("korva-modulo: %1 %2: %3")
                                .arg(versao.programa, versao.versao, versao.assinatura.motivo));
    }
    return kConcluido;
}

} // namespace

// Help is checked outside the try and also accepts "--ajuda". An empty or unknown command gives
// usage and code 2. The specific error types are caught before Erro: ErroArquivoRecusado is itself
// an Erro, so after that catch it would come out as code 1. Exceptions of any other type leave
// Executa uncaught.
int Executa(const QStringList &argumentos) {
    const QString comando = argumentos.value(0);
    if (comando == QLatin1String("--help") || comando == QLatin1String("--ajuda")) {
        std::fputs(kUso, stdout);
        return kConcluido;
    }
    try {
        if (comando == QLatin1String("gera-chave"))
            return GeraChave(argumentos);
        if (comando == QLatin1String("assina"))
            return Assina(argumentos);
        if (comando == QLatin1String("publica"))
            return Publica(argumentos);
        if (comando == QLatin1String("lista"))
            return Lista(argumentos);
        return UsoErrado();
    } catch (const ErroArquivoRecusado &erro) {
        return Falha(kArquivoRecusado, erro.mensagem());
    } catch (const ErroVersaoExistente &erro) {
        return Falha(kVersaoExistente, erro.mensagem());
    } catch (const EDatabaseError &erro) {
        return Falha(kFalhaBanco, QStringLiteral("falha no banco de dados: ") + erro.mensagem());
    } catch (const Erro &erro) {
        return Falha(kFalhaArquivo, erro.mensagem());
    }
}

} // namespace korva::modulo
