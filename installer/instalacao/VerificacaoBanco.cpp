/*
 * Checks ahead of an installation that a Firebird database can serve it, reading only. In order it
 * checks that the client library loads, the server answers on its port and a login succeeds. Then
 * it checks that the module tables exist, and that each module asked for is found, sized and,
 * under the signature policy, checked. Verificador keeps one connection and appends one
 * Verificacao per check to its public `resultado`. VerificaBanco chains the first checks so the
 * first failure stops the rest. A failed check carries the exit code it would cause, and a passed
 * one carries CodigoSaida::Instalado.
 */
#include "installer/instalacao/VerificacaoBanco.h"

#include "installer/log/LogInstalador.h"
#include "installer/modulo/ExtracaoModulo.h"

#include "platform/assinatura/AssinaturaEstacao.h"
#include "platform/dados/CarregaDriver.h"
#include "platform/dados/EDatabaseError.h"
#include "platform/dados/TSQLConnection.h"
#include "platform/dados/TSQLDataSet.h"

#include <QHash>

#include <cerrno>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korva::instalador {

namespace {

// Firebird's standard port, used when servidor names no number after a '/'.
constexpr int kPortaPadrao = 3050;
// The wait for each address's TCP handshake, not for the whole name.
constexpr int kEsperaServidorMs = 5000;
constexpr int kTempoLimiteConexao = 10; // seconds

const QString kDriver = "dbxfb.dll";
const QString kFuncaoDriver = "getSQLDriverINTERBASE";
const QString kCliente = "fbclient.dll";

// Whether a TCP connection to host:port opens within the wait; the system's reason otherwise.
std::optional<QString> FalhaAoAlcancar(const QString &host, int porta) {
    addrinfo dica{};
    dica.ai_family = AF_UNSPEC;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo *enderecos = nullptr;
    const int resolvido = ::getaddrinfo(host.toUtf8().constData(),
                                        QByteArray::number(porta).constData(), &dica, &enderecos);
    // A failed getaddrinfo leaves no list, so this exit frees nothing; both later exits free the
    // list.
    if (resolvido != 0)
        return QString("o nome %1 não foi encontrado (%2)")
            .arg(host, QString::fromLocal8Bit(::gai_strerror(resolvido)));
    QString motivo = "nenhum endereço";
    // Every address the name resolves to is tried, IPv4 and IPv6 alike. The first that connects
    // answers nothing. Otherwise the reason of the last failed address stands, or "nenhum
    // endereço" when no socket could be made.
    for (addrinfo *a = enderecos; a; a = a->ai_next) {
        const int s =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0)
            continue;
        // Non-blocking connect: EINPROGRESS means the handshake is pending, so poll waits for
        // writability and SO_ERROR then tells success (0) from refusal. A poll that times out
        // becomes ETIMEDOUT.
        int erro = ::connect(s, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        if (erro == EINPROGRESS) {
            pollfd p{s, POLLOUT, 0};
            const int pronto = ::poll(&p, 1, kEsperaServidorMs);
            socklen_t tamanho = sizeof erro;
            if (pronto == 0)
                erro = ETIMEDOUT;
            else if (pronto < 0 || ::getsockopt(s, SOL_SOCKET, SO_ERROR, &erro, &tamanho) != 0)
                erro = errno;
        }
        ::close(s);
        if (erro == 0) {
            ::freeaddrinfo(enderecos);
            return std::nullopt;
        }
        motivo = QString::fromLocal8Bit(std::strerror(erro));
    }
    ::freeaddrinfo(enderecos);
    return motivo;
}

// The host path of a library the process has loaded, by its soname.
QString CaminhoCarregado(const QString &nome) {
    // RTLD_NOLOAD only finds a library already loaded, so nothing new is mapped, and dlclose drops
    // the reference it took. A library not loaded answers its own name.
    void *biblioteca = ::dlopen(nome.toLocal8Bit().constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!biblioteca)
        return nome;
    link_map *mapa = nullptr;
    const QString caminho = ::dlinfo(biblioteca, RTLD_DI_LINKMAP, &mapa) == 0 && mapa
                                ? QString::fromLocal8Bit(mapa->l_name)
                                : nome;
    ::dlclose(biblioteca);
    return caminho;
}

class Verificador {
public:
    // The database string is servidor ':' banco, so a servidor written as host/port reaches
    // Firebird's own host/port syntax unchanged.
    Verificador(const QString &servidor, const QString &banco) : servidor(servidor), banco(banco) {
        conexao.ConnectionName = "KORVA";
        conexao.DriverName = "FIREBIRD";
        conexao.GetDriverFunc = kFuncaoDriver;
        conexao.LibraryName = kDriver;
        conexao.VendorLib = kCliente;
        conexao.LoginPrompt = false;
        conexao.TempoLimiteConexao = kTempoLimiteConexao;
        conexao.Params.Add("Database=" + servidor + ':' + banco);
        conexao.Params.Add("ServerCharSet=ISO8859_1");
        conexao.Params.Add("sqldialect=3");
    }
    // Closing is attempted in every case, and a database error from it is swallowed so the
    // destructor never throws.
    ~Verificador() {
        try {
            conexao.Close();
        } catch (const EDatabaseError &) {
            // a preflight's connection: nothing was written through it
        }
    }

    // Adds the check; answers whether it passed.
    bool Registra(const QString &descricao, const std::optional<QString> &falha,
                  CodigoSaida codigo) {
        // A passed check still gets its entry, with CodigoSaida::Instalado, so the result lists
        // every check run, in order.
        resultado.verificacoes << Verificacao{descricao, falha,
                                              falha ? codigo : CodigoSaida::Instalado};
        return !falha;
    }

    bool CarregaCliente() {
        std::optional<QString> falha;
        try {
            CarregaDriver(kDriver, kFuncaoDriver, kCliente);
            // Set only once the driver loaded; on failure it stays empty and the description names
            // the library instead of its path.
            resultado.bibliotecaCliente = CaminhoCarregado(NomeBibliotecaCliente(kCliente));
        } catch (const EDatabaseError &erro) {
            falha = erro.mensagem();
        }
        return Registra("Carregar a biblioteca cliente do Firebird " +
                            (resultado.bibliotecaCliente.isEmpty() ? NomeBibliotecaCliente(kCliente)
                                                                   : resultado.bibliotecaCliente),
                        falha, CodigoSaida::FalhaConexao);
    }

    bool AlcancaServidor() {
        // servidor splits at '/': "srv/3051" gives host srv and port 3051, while "srv" or "srv/x"
        // give no number, so 3050 is used.
        const QString host = servidor.section('/', 0, 0).trimmed();
        bool numero = false;
        const int porta = servidor.section('/', 1).toInt(&numero);
        const int usada = numero ? porta : kPortaPadrao;
        return Registra(QString("Alcançar o servidor %1 na porta %2").arg(host).arg(usada),
                        FalhaAoAlcancar(host, usada), CodigoSaida::FalhaConexao);
    }

    bool Conecta() {
        std::optional<QString> falha;
        QString descricao = QString("Entrar no banco de dados %1:%2 com o usuário %3")
                                .arg(servidor, banco, TSQLConnection::UsuarioAdministrador());
        try {
            conexao.Open();
        } catch (const EDatabaseError &erro) {
            falha = erro.mensagem();
            // A wire-encryption mismatch gets a description naming that cause instead of the
            // login; the message stays the driver's.
            if (erro.detalhe().contains("wire encryption", Qt::CaseInsensitive))
                descricao = "Combinar os níveis de criptografia da conexão do cliente e do "
                            "servidor " +
                            servidor;
        }
        return Registra(descricao, falha, CodigoSaida::FalhaConexao);
    }

    bool TabelasDeModulos() {
        std::optional<QString> falha;
        try {
            TSQLDataSet ds;
            ds.SQLConnection = &conexao;
            ds.setCommandText("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN "
                              "('UC_MODULOS', 'UC_VERSAO')");
            ds.Open();
            // Exactly two names must match: with only one of UC_MODULOS and UC_VERSAO the count is
            // 1 and the check fails.
            if (ds.Eof() || ds.Fields(0).AsInteger() != 2)
                falha = "o banco de dados não tem as tabelas de módulos UC_MODULOS e UC_VERSAO";
        } catch (const EDatabaseError &erro) {
            falha = erro.mensagem();
        }
        return Registra("Encontrar as tabelas de módulos no banco de dados " + banco, falha,
                        CodigoSaida::FalhaModulo);
    }

    void Modulos(const QStringList &pedidos, bool todos) {
        QList<Modulo> lista;
        try {
            TSQLDataSet ds;
            ds.SQLConnection = &conexao;
            ds.setCommandText(ComandoListaModulos());
            ds.Open();
            for (; !ds.Eof(); ds.Next())
                lista << Modulo{ds.FieldByName("ID").AsInteger(),
                                ds.FieldByName("MODULO").AsString().trimmed(),
                                ds.FieldByName("EXECUTAVEL").AsString().trimmed(),
                                ds.FieldByName("VERSAO").AsString().trimmed()};
        } catch (const EDatabaseError &erro) {
            // A list that cannot be read is one failed check, and no module is checked after it.
            Registra("Ler a lista de módulos do banco de dados " + banco, erro.mensagem(),
                     CodigoSaida::FalhaModulo);
            return;
        }
        QStringList nomes = pedidos;
        if (todos) {
            nomes.clear();
            for (const Modulo &m : std::as_const(lista))
                if (!nomes.contains(m.executavel, Qt::CaseInsensitive))
                    nomes << m.executavel;
        }
        for (const QString &pedido : std::as_const(nomes))
            VerificaModulo(pedido, lista);
    }

    VerificacoesBanco resultado;

private:
    // One module asked for: its newest version, or the version named; the archive's length.
    void VerificaModulo(const QString &pedido, const QList<Modulo> &lista) {
        const std::optional<Modulo> escolhido = ModuloDaLista(pedido, lista);
        const QString descricao =
            QString("Encontrar o módulo %1 no banco de dados").arg(DescricaoPedido(pedido));
        if (!escolhido) {
            Registra(descricao,
                     QString("o módulo %1 não está no banco de dados %2")
                         .arg(DescricaoPedido(pedido), banco),
                     CodigoSaida::FalhaModulo);
            return;
        }
        std::optional<QString> falha;
        qint64 tamanho = 0;
        try {
            TSQLDataSet ds;
            ds.SQLConnection = &conexao;
            ds.setCommandText("SELECT OCTET_LENGTH(ARQUIVO) FROM UC_VERSAO WHERE UC_IDMODULO = "
                              ":ID AND VERSAO = :VERSAO");
            ds.Params.Add("ID", TFieldType::ftInteger).Value = escolhido->id;
            ds.Params.Add("VERSAO", TFieldType::ftString).Value = escolhido->versao;
            ds.Open();
            // No row gives a length of 0; the length is read as a float and truncated to qint64.
            tamanho = ds.Eof() ? 0 : qint64(ds.Fields(0).AsFloat());
        } catch (const EDatabaseError &erro) {
            falha = erro.mensagem();
        }
        // Only a module that was found and sized joins resultado.modulos and has its signature
        // checked.
        if (!Registra(descricao, falha, CodigoSaida::FalhaModulo))
            return;
        resultado.modulos << ModuloPrevisto{escolhido->executavel, escolhido->versao, tamanho};
        VerificaAssinatura(*escolhido);
    }

    // The module's signature under the run's policy, its archive read from the server: exige
    // would refuse what is not valid, avisa would warn.
    void VerificaAssinatura(const Modulo &modulo) {
        const korva::PoliticaAssinatura politica = korva::PoliticaAssinaturaAtual();
        // Under Ignora no signature entry is added at all. Under a warning policy the message is
        // only logged and the check passes.
        if (politica == korva::PoliticaAssinatura::Ignora)
            return;
        std::optional<QString> falha;
        try {
            const korva::SituacaoAssinatura situacao =
                korva::ConfereVersaoGuardada(conexao, modulo.id, modulo.versao);
            const QString mensagem =
                korva::MensagemAssinatura(politica, modulo.executavel, modulo.versao, situacao);
            if (korva::RecusaPelaAssinatura(politica, situacao))
                falha = mensagem;
            else if (korva::AvisaPelaAssinatura(politica, situacao))
                qCWarning(korvaInstalador).noquote() << mensagem;
        } catch (const korva::Erro &erro) {
            falha = erro.mensagem();
        }
        Registra(QString("Conferir a assinatura do módulo %1 versão %2")
                     .arg(modulo.executavel, modulo.versao),
                 falha, CodigoSaida::FalhaModulo);
    }

    QString servidor;
    QString banco;
    TSQLConnection conexao;
};

} // namespace

VerificacoesBanco VerificaBanco(const QString &servidor, const QString &banco,
                                const QStringList &modulos, bool todos) {
    Verificador v(servidor, banco);
    // The && chain stops at the first failed check. The table and module checks run only when
    // modules were asked for, so a bare connection check ends after the login.
    if (v.CarregaCliente() && v.AlcancaServidor() && v.Conecta() && (todos || !modulos.isEmpty()) &&
        v.TabelasDeModulos())
        v.Modulos(modulos, todos);
    // The result is copied out before the destructor closes the connection.
    return v.resultado;
}

} // namespace korva::instalador
