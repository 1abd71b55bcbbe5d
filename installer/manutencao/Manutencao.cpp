#include "installer/manutencao/Manutencao.h"

#include "installer/arquivos/ArquivosSistema.h"
#include "installer/arquivos/ConfiguracaoCliente.h"
#include "installer/database/ufrmDMServer.h"
#include "installer/database/untFirebird.h"
#include "installer/escolhas/EscolhasInstalacao.h"
#include "installer/log/LogInstalacao.h"
#include "installer/log/LogInstalador.h"
#include "installer/modulo/InstalacaoBanco.h"
#include "installer/modulo/OperacoesModulo.h"
#include "installer/operacoes/Operacoes.h"
#include "installer/operacoes/OperacoesArquivo.h"
#include "installer/registro/Diario.h"
#include "installer/registro/LocalRegistrado.h"

#include "platform/Compactador.h"
#include "platform/ErroSistema.h"
#include "platform/GravaArquivo.h"
#include "platform/Recursos.h"
#include "platform/Sha256.h"
#include "platform/Unidades.h"
#include "platform/dados/TClientDataSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>

#include <sys/stat.h>

namespace korva::instalador {

void ResultadoManutencao::Falha(CodigoSaida falha) {
    if (falha != CodigoSaida::Instalado && (codigo == CodigoSaida::Instalado || falha < codigo))
        codigo = falha;
}

void ResultadoManutencao::Gravado(const korva::CaminhoWindows &caminho) {
    alterado = true;
    if (!listadosGravados.contains(caminho)) {
        listadosGravados.insert(caminho);
        gravados << caminho;
    }
}

void ResultadoManutencao::Mantido(const korva::CaminhoWindows &caminho, const QString &motivo) {
    mantidos << caminho.texto() + ": " + motivo;
    qCWarning(korvaInstalador).noquote() << "Arquivo mantido:" << caminho.texto() + ':' << motivo;
    Falha(CodigoSaida::ArquivosMantidos);
}

void ResultadoManutencao::Conclui(const QString &texto) {
    if (!mensagem.isEmpty())
        return;
    mensagem = texto;
    if (!mantidos.isEmpty())
        mensagem += QString(" Arquivos mantidos: %1.").arg(mantidos.join("; "));
}

namespace {

void NaoHaRegistro(const korva::CaminhoWindows &pasta, const QString &opcao,
                   ResultadoManutencao &resultado) {
    resultado.codigo = CodigoSaida::SemRegistro;
    resultado.mensagem = QString("Não há registro de instalação do sistema em %1 (o arquivo %2 "
                                 "não existe): instale o sistema nessa pasta antes de usar --%3.")
                             .arg(pasta.texto(), CaminhoRegistro(pasta).texto(), opcao);
}

// The installation the answers name, its record read; nothing (CodigoSaida::SemRegistro) without
// one.
std::optional<InstalacaoRegistrada> LeInstalacao(const korva::CaminhoWindows &pasta, Edicao edicao,
                                                 const QString &opcao,
                                                 ResultadoManutencao &resultado) {
    const auto registro = LeRegistro(pasta);
    if (!registro) {
        NaoHaRegistro(pasta, opcao, resultado);
        return std::nullopt;
    }
    InstalacaoRegistrada instalacao;
    instalacao.pasta = pasta;
    instalacao.edicao = edicao;
    instalacao.registro = *registro;
    // The record is the run's own to write or remove, never one of the files it checks.
    instalacao.registro.arquivos.removeIf([&](const ArquivoRegistrado &a) {
        return korva::CaminhoWindows(a.caminho) == CaminhoRegistro(pasta);
    });
    instalacao.firebird =
        registro->cliente == "1.5" ? GeracaoFirebird::Fb15 : GeracaoFirebird::Fb25;
    qCInfo(korvaInstalador).noquote()
        << QString("Registro da instalação lido: %1 (%2 arquivos, %3 módulos).")
               .arg(CaminhoRegistro(pasta).texto())
               .arg(registro->arquivos.size())
               .arg(registro->modulos.size());
    return instalacao;
}

// The record follows the work as it goes: a run killed after a write leaves it recorded, so that
// the next run, which finds the file as it should be, does not leave it with an older entry.
void AnotaNoRegistro(const InstalacaoRegistrada &instalacao) {
    GravaRegistro(instalacao.pasta, instalacao.registro);
}

// Where ArquivosDoPrograma unpacks: <system folder>\\TEMP.
QString PastaTemporaria(const korva::CaminhoWindows &pastaSistema) {
    return korva::NoHost(pastaSistema / "TEMP").texto();
}

// The template of ArquivosDoPrograma's private folder, in TEMP, made when missing. A link in
// TEMP's place is never followed.
QString ModeloPastaPrograma(const korva::CaminhoWindows &pastaSistema) {
    const QString temp = PastaTemporaria(pastaSistema);
    if (QFileInfo(temp).isSymLink())
        throw ErroArquivosDoPrograma(
            QString("A pasta %1\\TEMP é um link: os arquivos do programa não são descompactados "
                    "através dele.")
                .arg(pastaSistema.texto()));
    QDir().mkpath(temp);
    return QDir(temp).filePath("programa-XXXXXX");
}

// The private folders of ArquivosDoPrograma that a killed run left: the run that holds the
// journal removes them, whether it unpacks the program's files itself or not; never through a
// link in TEMP's place.
void ApagaPastasProgramaDeixadas(const korva::CaminhoWindows &pastaSistema) {
    const QString caminho = PastaTemporaria(pastaSistema);
    if (QFileInfo(caminho).isSymLink())
        return;
    const QDir temp(caminho);
    for (const QString &deixada :
         temp.entryList({"programa-*"}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks))
        QDir(temp.filePath(deixada)).removeRecursively();
}

} // namespace

void ExecutaNaInstalacao(
    const RespostasInstalacao &respostas, const QString &opcao, ResultadoManutencao &resultado,
    const std::function<void(InstalacaoRegistrada &)> &trabalho,
    const std::function<bool(const korva::CaminhoWindows &, Edicao)> &terminaSemRegistro) {
    try {
        const SelecaoSistema selecao = ResolveSelecao(respostas);
        const korva::CaminhoWindows pasta = PastaDoSistema(selecao.unidade, selecao.edicao);
        struct stat dados {};
        std::unique_ptr<Diario> diario;
        try {
            // No link on the way, whether the folder is there or not.
            RecusaLinkAtePastaSistema(pasta);
            if (::lstat(korva::NoHost(pasta).nativo().constData(), &dados) != 0) {
                if (!terminaSemRegistro || !terminaSemRegistro(pasta, selecao.edicao))
                    NaoHaRegistro(pasta, opcao, resultado);
                return;
            }
            // The run holds the system folder's lock from here on, as an installation does,
            // before it looks for the record; the record is read once what a killed run left
            // has been undone.
            diario = Diario::Abre(pasta);
        } catch (const ErroDiario &erro) {
            resultado.Falha(erro.Codigo());
            resultado.mensagem = erro.mensagem();
            return;
        }
        if (diario->Pasta().Estado(korva::CaminhoInterno("KORVA_INSTALACAO.json"), dados) != 0) {
            if (!terminaSemRegistro || !terminaSemRegistro(pasta, selecao.edicao))
                NaoHaRegistro(pasta, opcao, resultado);
            return;
        }
        // The run logs where an installation logs, once it holds the folder.
        if (diario->Pasta().Estado(korva::CaminhoInterno("LOG"), dados) == 0 &&
            S_ISDIR(dados.st_mode))
            LogInstalacao::DefinePastaSistema(pasta);
        ApagaPastasProgramaDeixadas(pasta);
        std::optional<InstalacaoRegistrada> instalacao =
            LeInstalacao(pasta, selecao.edicao, opcao, resultado);
        if (!instalacao)
            return;
        const RegistroInstalacao antes = instalacao->registro;
        try {
            trabalho(*instalacao);
        } catch (const ErroRespostas &) {
            throw;
        } catch (const ErroArquivosDoPrograma &erro) {
            resultado.Falha(CodigoSaida::FalhaDescompactacao);
            resultado.mensagem = erro.mensagem();
        } catch (const std::exception &erro) {
            resultado.Falha(CodigoSaida::ErroInesperado);
            resultado.mensagem = QString::fromUtf8(erro.what());
        }
        if (!instalacao->registroRemovido && instalacao->registro != antes) {
            GravaRegistro(instalacao->pasta, instalacao->registro);
            qCInfo(korvaInstalador).noquote()
                << "Registro da instalação gravado:" << CaminhoRegistro(instalacao->pasta).texto();
        }
    } catch (const ErroRespostas &) {
        throw;
    } catch (const std::exception &erro) {
        resultado.Falha(CodigoSaida::ErroInesperado);
        resultado.mensagem = QString::fromUtf8(erro.what());
    }
}

bool GravaConexaoDada(const RespostasInstalacao &respostas, InstalacaoRegistrada &instalacao,
                      ResultadoManutencao &resultado) {
    const korva::CaminhoWindows &pasta = instalacao.pasta;
    const auto existente = LeConfiguracaoCliente(pasta);
    ConfiguracaoCliente configuracao = existente.value_or(ConfiguracaoCliente{});
    if (respostas.apelido)
        configuracao.apelido = *respostas.apelido;
    if (respostas.servidor)
        configuracao.servidor = *respostas.servidor;
    if (respostas.banco)
        configuracao.banco = *respostas.banco;
    if (!existente && configuracao.apelido.trimmed().isEmpty())
        configuracao.apelido = DadosDaEdicao(instalacao.edicao).legenda;
    const bool mudou = !existente || existente->apelido != configuracao.apelido ||
                       existente->servidor != configuracao.servidor ||
                       existente->banco != configuracao.banco;
    const korva::CaminhoWindows arquivo = ArquivoConfiguracaoCliente(pasta);
    if (!mudou)
        return true;
    if (const auto vazio = PrimeiroCampoVazio(configuracao)) {
        resultado.Falha(CodigoSaida::FalhaConexao);
        resultado.mensagem =
            QString("Não há conexão completa com o banco de dados em %1: %2 Informe "
                    "--servidor e --banco.")
                .arg(arquivo.texto(), vazio->mensagem);
        qCCritical(korvaInstalador).noquote() << resultado.mensagem;
        return false;
    }
    try {
        GravaArquivoConfiguracaoCliente(pasta, configuracao);
    } catch (const korva::Erro &erro) {
        resultado.Falha(CodigoSaida::FalhaConexao);
        resultado.mensagem = erro.mensagem();
        qCCritical(korvaInstalador).noquote() << erro.mensagem();
        return false;
    }
    instalacao.registro.RegistraArquivo(ResumoArquivo(arquivo, "Gravar " + arquivo.texto()));
    AnotaNoRegistro(instalacao);
    resultado.Gravado(arquivo);
    return true;
}

bool ConectaManutencao(TDMServer &servidor, const RespostasInstalacao &respostas,
                       InstalacaoRegistrada &instalacao, ResultadoManutencao &resultado) {
    if (!GravaConexaoDada(respostas, instalacao, resultado))
        return false;
    const korva::CaminhoWindows arquivo = ArquivoConfiguracaoCliente(instalacao.pasta);
    gv_Database.clear();
    if (ConectaBancoCliente(servidor, instalacao.pasta))
        return true;
    resultado.Falha(CodigoSaida::FalhaConexao);
    resultado.mensagem =
        QString("Não foi possível conectar ao banco de dados indicado em %1.").arg(arquivo.texto());
    return false;
}

std::optional<QList<Modulo>> ModulosDoBanco(TDMServer &servidor,
                                            const RespostasInstalacao &respostas,
                                            InstalacaoRegistrada &instalacao,
                                            ResultadoManutencao &resultado) {
    if (!ConectaManutencao(servidor, respostas, instalacao, resultado))
        return std::nullopt;
    bool lida = false;
    QList<Modulo> lista = ListaModulos(servidor, &lida);
    if (lida)
        return lista;
    resultado.Falha(CodigoSaida::FalhaModulo);
    resultado.mensagem = "A lista de módulos não pôde ser lida do banco de dados.";
    return std::nullopt;
}

namespace {

// The record with the module extracted (feito): every file it wrote with its digest, the module
// with its version, its files (those of the version it replaces stay listed) and its launcher.
void AnotaModulo(RegistroInstalacao &registro, const Modulo &modulo, const QString &operacao,
                 const FimExtracao &feito) {
    ModuloRegistrado anotado;
    for (const ModuloRegistrado &m : std::as_const(registro.modulos))
        if (m.programa.compare(modulo.executavel, Qt::CaseInsensitive) == 0)
            anotado = m;
    const ModuloRegistrado extraido = feito.modulo.value_or(ModuloRegistrado());
    QSet<korva::CaminhoWindows> listados;
    for (const QString &caminho : std::as_const(anotado.arquivos))
        listados.insert(korva::CaminhoWindows(caminho));
    QList<ArquivoRegistrado> resumos;
    for (const QString &caminho : extraido.arquivos) {
        // The extraction took the digests of the files it wrote while it wrote them.
        const korva::CaminhoWindows chave(caminho);
        resumos << ResumoArquivo(chave, operacao, feito.resumos.De(chave));
        if (!listados.contains(chave)) {
            listados.insert(chave);
            anotado.arquivos << caminho;
        }
    }
    registro.RegistraArquivos(resumos);
    if (!extraido.atalho.isEmpty())
        anotado.atalho = extraido.atalho;
    anotado.numero = modulo.id;
    anotado.nome = modulo.nome;
    anotado.programa = modulo.executavel;
    anotado.versao = modulo.versao;
    anotado.sha256Arquivo = extraido.sha256Arquivo;
    anotado.assinatura = extraido.assinatura;
    anotado.idChave = extraido.idChave;
    anotado.quando = QDateTime::currentDateTimeUtc();
    registro.RegistraModulo(anotado);
}

} // namespace

bool ExtraiEAnotaModulo(TDMServer &servidor, const Modulo &modulo, const QString &operacao,
                        InstalacaoRegistrada &instalacao, ResultadoManutencao &resultado) {
    const korva::CaminhoWindows &pasta = instalacao.pasta;
    TClientDataSet cdsArquivo;
    ListaOperacoes operacoes = OperacoesModulo(
        servidor, cdsArquivo, korva::CaminhoWindows(pasta.texto() + '\\'), modulo,
        [](const QString &) {}, FalhaModulo::Desfaz);
    // The record that lists the module ends the module's list: a failure, or a kill before the
    // list ends, undoes the module and its entry together, and the next run finds the module to
    // extract again. Nothing of the module is kept without its entry, nor the entry without it.
    RegistroInstalacao registro = instalacao.registro;
    const std::size_t passos = operacoes.size();
    operacoes.push_back(std::make_unique<OpGravaArquivo>(
        CaminhoRegistro(pasta),
        [&] {
            AnotaModulo(registro, modulo, operacao, ExtracaoFeita(operacoes, passos));
            return JsonDoRegistro(registro);
        },
        true));
    FimExtracao fim;
    try {
        ObservadorOperacoes semProgresso; // a maintenance run shows no progress
        fim = ExecutaOperacoesModulo(operacoes, semProgresso);
    } catch (const std::exception &erro) {
        fim.falha = QString::fromUtf8(erro.what());
        qCCritical(korvaInstalador).noquote()
            << QString("Falha ao extrair o módulo %1: %2").arg(modulo.executavel, fim.falha);
    }
    if (!fim.completa()) {
        resultado.Falha(CodigoSaida::FalhaModulo);
        resultado.mensagem = QString("O módulo %1 versão %2 não foi extraído: %3")
                                 .arg(modulo.executavel, modulo.versao, fim.falha);
        return false;
    }
    instalacao.registro = registro;
    for (const QString &caminho : fim.modulo->arquivos)
        resultado.Gravado(korva::CaminhoWindows(caminho));
    return true;
}

namespace {

// Performs a step of the program's files: whatever stops it is an ErroArquivosDoPrograma.
template <typename Passo> void ArquivosDoProgramaPor(const Passo &passo) {
    try {
        passo();
    } catch (const ErroArquivosDoPrograma &) {
        throw;
    } catch (const korva::Erro &erro) {
        throw ErroArquivosDoPrograma(erro.mensagem());
    }
}

} // namespace

ArquivosDoPrograma::ArquivosDoPrograma(const InstalacaoRegistrada &instalacao)
    : pastaSistema(instalacao.pasta), pasta(ModeloPastaPrograma(instalacao.pasta)) {
    if (!pasta.isValid()) {
        const int erro = errno; // of the folder that could not be made
        throw ErroArquivosDoPrograma(korva::MensagemErroSistema(
            "criar uma pasta temporária em", (instalacao.pasta / "TEMP").texto(), erro));
    }
    // The private folder as the user knows it, for the messages.
    const korva::CaminhoWindows privada =
        pastaSistema / "TEMP" / QFileInfo(pasta.path()).fileName();
    const auto descompacta = [&](const QString &recurso) {
        const korva::CaminhoLocal zip = korva::NoHost(privada / (recurso + ".zip"));
        korva::GravaRecurso(recurso, zip);
        korva::Compactador compactador(zip, korva::NoHost(privada));
        compactador.ExtraiArquivos("*.*");
        compactador.Fecha();
        QFile::remove(zip.texto());
    };
    ArquivosDoProgramaPor([&] {
        descompacta("ARQ_ZIP_ANTIGO");
        AjustaConexoesEdicao(korva::CaminhoWindows(pasta.path()), instalacao.edicao,
                             instalacao.firebird, QString(), QString());
        descompacta("ARQ_ZIP_NOVO");
    });
    for (const QString &nome : QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden))
        nomes.insert(nome.toLower(), nome);
}

void ArquivosDoPrograma::Grava(const korva::CaminhoWindows &caminho, const QString &operacao,
                               InstalacaoRegistrada &instalacao,
                               ResultadoManutencao &resultado) const {
    // Written at the name the system folder holds (its letter case resolved beneath it), never
    // through the recorded text.
    korva::CaminhoWindows destino;
    ArquivosDoProgramaPor([&] {
        destino =
            korva::CaminhoWindows(LocaisRegistrados(pastaSistema).De(caminho.texto()).caminho);
        QFile origem(Origem(caminho)->texto());
        if (!origem.open(QIODevice::ReadOnly))
            throw korva::Erro(QString("Não foi possível ler o arquivo do programa para %1: %2")
                                  .arg(destino.texto(), origem.errorString()));
        const QByteArray conteudo = origem.readAll();
        // The file and the record that lists it, one list through the runner: a kill before
        // both are written undoes both, so the next run finds the file to write again.
        const RegistroInstalacao antes = instalacao.registro;
        instalacao.registro.RegistraArquivo(
            {destino.texto(), conteudo.size(), korva::Sha256(conteudo), operacao});
        ListaOperacoes operacoes;
        operacoes.push_back(std::make_unique<OpGravaArquivo>(destino, conteudo, true));
        operacoes.push_back(std::make_unique<OpGravaArquivo>(
            CaminhoRegistro(instalacao.pasta), JsonDoRegistro(instalacao.registro), true));
        ObservadorOperacoes semProgresso;
        if (const ResultadoOperacoes gravacao = ExecutaOperacoes(operacoes, semProgresso);
            !gravacao.completo) {
            instalacao.registro = antes;
            std::rethrow_exception(gravacao.erro);
        }
    });
    resultado.Gravado(destino);
}

std::optional<korva::CaminhoLocal>
ArquivosDoPrograma::Origem(const korva::CaminhoWindows &caminho) const {
    const auto interno = korva::Abaixo(pastaSistema, caminho);
    if (!interno || interno->nomes().size() != 1)
        return std::nullopt;
    const auto achado = nomes.constFind(interno->nome().toLower());
    if (achado == nomes.cend())
        return std::nullopt;
    return korva::CaminhoLocal(pasta.filePath(*achado));
}

QString ArquivosDoPrograma::Sha256(const korva::CaminhoWindows &caminho) const {
    return ResumoArquivo(korva::CaminhoWindows(Origem(caminho)->texto()), QString()).sha256;
}

} // namespace korva::instalador
