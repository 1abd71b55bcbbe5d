#include "tests/support/LeitorMime.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/ServidorSMTPTeste.h"

#include "shared/ui/AplicacaoGravadora.h"

#include "platform/smtp/ClienteSMTP.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::teste;

namespace {

ContaSMTP Conta(const ServidorSMTPTeste &servidor,
                const QString &senha = ServidorSMTPTeste::Senha) {
    return {servidor.endereco(), QString::fromLatin1(ServidorSMTPTeste::Usuario), senha};
}

MensagemEmail Mensagem() {
    MensagemEmail m;
    m.remetente = QStringLiteral("remetente@korva.example");
    m.destinatarios = {QStringLiteral("destino@korva.example")};
    m.assunto = QStringLiteral("Assunto simples");
    m.corpo = {QStringLiteral("Primeira linha"), QStringLiteral("Segunda, com acentuação")};
    return m;
}

QByteArray TodosOsBytes(int repeticoes) {
    QByteArray bytes;
    for (int r = 0; r < repeticoes; ++r)
        for (int b = 0; b < 256; ++b)
            bytes += char(b);
    return bytes;
}

bool TemCabecalho(const MensagemMime &m, const QByteArray &nome) {
    for (const QByteArray &linha : m.linhasCabecalho)
        if (linha.toLower().startsWith(nome.toLower() + ':'))
            return true;
    return false;
}

// The exact name of an attachment from its Content-Disposition: the RFC 2231 parameter, its
// numbered sections joined.
QString NomeRfc2231(const QByteArray &disposicao) {
    QMap<int, QByteArray> secoes;
    auto achados = QRegularExpression(QStringLiteral("filename\\*(?:(\\d+)\\*)?=([^;\\s]+)"))
                       .globalMatch(QString::fromLatin1(disposicao));
    while (achados.hasNext()) {
        const auto achado = achados.next();
        // Each section holds whole %XX triplets.
        if (!QRegularExpression(QStringLiteral("^(?:[^%]|%[0-9A-F]{2})*$"))
                 .match(achado.captured(2))
                 .hasMatch())
            return QStringLiteral("<seção partida: %1>").arg(achado.captured(2));
        secoes.insert(achado.captured(1).toInt(), achado.captured(2).toLatin1());
    }
    QByteArray valor;
    for (const QByteArray &secao : secoes)
        valor += secao;
    if (!valor.startsWith("UTF-8''"))
        return QStringLiteral("<sem filename*>");
    return QString::fromUtf8(QByteArray::fromPercentEncoding(valor.mid(7)));
}

} // namespace

TEST(ClienteSMTP, EnviaPorStartTlsComAnexosNaOrdemECopiaOcultaSoNoEnvelope) {
    ServidorSMTPTeste servidor;
    PastaTemporaria pasta;
    MensagemEmail m = Mensagem();
    m.copiaOculta = {QStringLiteral("oculto@korva.example")};
    m.anexos = {pasta.grava(QStringLiteral("primeiro.bin"), TodosOsBytes(3)),
                pasta.grava(QStringLiteral("segundo.txt"), "texto\r\ndo anexo\n")};
    EnviaEmail(Conta(servidor), m);

    const auto recebidas = servidor.recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    const MensagemRecebida &r = recebidas[0];
    EXPECT_TRUE(r.tls);
    EXPECT_EQ(r.remetente, QStringLiteral("remetente@korva.example"));
    EXPECT_EQ(r.destinatarios, QStringList({QStringLiteral("destino@korva.example"),
                                            QStringLiteral("oculto@korva.example")}));
    EXPECT_FALSE(r.dados.contains("oculto@korva.example"));

    const MensagemMime mime = LeMime(r.dados);
    EXPECT_EQ(mime.cabecalhos.value("from"), "remetente@korva.example");
    EXPECT_EQ(mime.cabecalhos.value("to"), "destino@korva.example");
    EXPECT_EQ(mime.cabecalhos.value("subject"), "Assunto simples");
    EXPECT_EQ(mime.cabecalhos.value("x-priority"), "3");
    EXPECT_TRUE(TemCabecalho(mime, "Date"));
    EXPECT_TRUE(TemCabecalho(mime, "Message-ID"));
    ASSERT_EQ(mime.partes.size(), 3);
    EXPECT_EQ(QString::fromUtf8(mime.partes[0].conteudo),
              QStringLiteral("Primeira linha\r\nSegunda, com acentuação"));
    EXPECT_TRUE(mime.partes[1].cabecalhos.value("content-disposition").contains("primeiro.bin"));
    EXPECT_EQ(mime.partes[1].conteudo, TodosOsBytes(3));
    EXPECT_TRUE(mime.partes[2].cabecalhos.value("content-disposition").contains("segundo.txt"));
    EXPECT_EQ(mime.partes[2].conteudo, QByteArray("texto\r\ndo anexo\n"));
}

TEST(ClienteSMTP, LoginEmTextoClaroQuandoOServidorNaoOfereceStartTls) {
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Texto);
    EnviaEmail(Conta(servidor), Mensagem());
    const auto recebidas = servidor.recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    EXPECT_FALSE(recebidas[0].tls);
}

TEST(ClienteSMTP, QuebrasDeLinhaNoAssuntoNaoComecamCabecalhos) {
    ServidorSMTPTeste servidor;
    MensagemEmail m = Mensagem();
    m.assunto = QStringLiteral("Relatório\r\nBcc: intruso@korva.example\nX-Falso: 1");
    EnviaEmail(Conta(servidor), m);
    const auto recebidas = servidor.recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    EXPECT_EQ(recebidas[0].destinatarios, QStringList{QStringLiteral("destino@korva.example")});
    const MensagemMime mime = LeMime(recebidas[0].dados);
    EXPECT_FALSE(TemCabecalho(mime, "Bcc"));
    EXPECT_FALSE(TemCabecalho(mime, "X-Falso"));
    EXPECT_EQ(DecodificaCabecalho(mime.cabecalhos.value("subject")),
              QStringLiteral("Relatório Bcc: intruso@korva.example X-Falso: 1"));
}

// The reader sees the subject as written: a long one with accents, and plain ASCII that reads
// as an encoded word (which must not be decoded).
TEST(ClienteSMTP, AssuntoVoltaComoEscrito) {
    ServidorSMTPTeste servidor;
    const QString assuntos[] = {
        QStringLiteral("Relatório de erro – ação não concluída ").repeated(4) +
            QString::fromUtf8("\xF0\x9F\x93\xA7"),
        QStringLiteral("Erro =?UTF-8?B?SW50cnVzbw==?= no caixa"),
    };
    for (const QString &assunto : assuntos) {
        MensagemEmail m = Mensagem();
        m.assunto = assunto;
        EnviaEmail(Conta(servidor), m);
    }
    const auto recebidas = servidor.recebidas();
    ASSERT_EQ(recebidas.size(), qsizetype(std::size(assuntos)));
    for (qsizetype i = 0; i < recebidas.size(); ++i)
        EXPECT_EQ(DecodificaCabecalho(LeMime(recebidas[i].dados).cabecalhos.value("subject")),
                  assuntos[i]);
}

// Each failure raises ErroSMTP with a message that never holds the password, and nothing
// reaches the mailbox.
TEST(ClienteSMTP, FalhasLevantamErroSemSenhaENadaEhEntregue) {
    ServidorSMTPTeste servidor;
    ServidorSMTPTeste derruba(ServidorSMTPTeste::Modo::Derruba);
    PastaTemporaria pasta;
    const QString senhaErrada = QStringLiteral("senha-errada-123");
    struct Caso {
        const char *nome;
        ContaSMTP conta;
        MensagemEmail mensagem;
        int codigo; // -1: any non-zero code
    };
    MensagemEmail semAnexo = Mensagem();
    semAnexo.anexos = {pasta.arquivo(QStringLiteral("nao-existe.pdf"))};
    MensagemEmail anexoPasta = Mensagem();
    anexoPasta.anexos = {pasta.caminho()};
    MensagemEmail destinoInjetado = Mensagem();
    destinoInjetado.destinatarios = {
        QStringLiteral("a@korva.example\r\nRCPT TO:<b@korva.example>")};
    MensagemEmail remetenteComBranco = Mensagem();
    remetenteComBranco.remetente = QStringLiteral("reme tente@korva.example");
    const ContaSMTP boa = Conta(servidor);
    const Caso casos[] = {
        {"login recusado", Conta(servidor, senhaErrada), Mensagem(), 67},
        {"conexão recusada",
         {QStringLiteral("127.0.0.1:%1").arg(PortaFechada()), boa.usuario, senhaErrada},
         Mensagem(),
         7},
        {"servidor desconhecido",
         {QStringLiteral("servidor-inexistente.invalid"), boa.usuario, senhaErrada},
         Mensagem(),
         6},
        {"conexão derrubada no meio da mensagem", Conta(derruba), Mensagem(), -1},
        {"anexo inexistente", boa, semAnexo, 0},
        {"anexo ilegível", boa, anexoPasta, 0},
        {"destinatário com quebra de linha", boa, destinoInjetado, 0},
        {"remetente com branco", boa, remetenteComBranco, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            EnviaEmail(c.conta, c.mensagem);
            ADD_FAILURE() << "nenhum erro";
        } catch (const ErroSMTP &erro) {
            if (c.codigo >= 0)
                EXPECT_EQ(erro.codigoCurl(), c.codigo) << erro.what();
            else
                EXPECT_NE(erro.codigoCurl(), 0) << erro.what();
            EXPECT_FALSE(erro.mensagem().contains(senhaErrada));
            EXPECT_FALSE(erro.mensagem().contains(QLatin1String(ServidorSMTPTeste::Senha)));
        }
    }
    EXPECT_TRUE(servidor.recebidas().isEmpty());
    EXPECT_TRUE(derruba.recebidas().isEmpty());
}

// A server that confirms the end of the data only after kAtrasoTrava seconds: with a wait of one
// second the client gives up with a time-out instead of waiting for it; the steps were named.
TEST(ClienteSMTP, ServidorQueNaoConfirmaOsDadosEsgotaAEspera) {
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Trava);
    const QByteArray anterior = qgetenv("KORVA_SMTP_ESPERA");
    qputenv("KORVA_SMTP_ESPERA", "1");
    QStringList etapas;
    EventosEnvio eventos;
    eventos.etapa = [&](const QString &etapa) { etapas << etapa; };
    InstalaGravadora();
    try {
        EnviaEmail(Conta(servidor), Mensagem(), eventos);
        ADD_FAILURE() << "nenhum erro";
    } catch (const ErroSMTP &erro) {
        EXPECT_EQ(erro.codigoCurl(), 28) << erro.what();
    }
    qputenv("KORVA_SMTP_ESPERA", anterior);
    ASSERT_GE(etapas.size(), 3);
    EXPECT_EQ(etapas[0],
              QStringLiteral("Conectando ao servidor SMTP %1...").arg(servidor.endereco()));
    EXPECT_EQ(etapas[1], QStringLiteral("Autenticando..."));
    EXPECT_EQ(etapas[2], QStringLiteral("Enviando a mensagem..."));
}

// A server that stalls anywhere (before its greeting, after the end of the data) or a caller
// that gives up: the call is back within the deadline and a couple of seconds (never twice the
// wait), and the caller's message pump is passed all along, never left for half a second.
TEST(ClienteSMTP, ServidorParadoNaoPrendeQuemChama) {
    ServidorSMTPTeste semConfirmacao(ServidorSMTPTeste::Modo::Trava, 3600);
    const PortaMuda semSaudacao;
    const QByteArray anterior = qgetenv("KORVA_SMTP_ESPERA");
    qputenv("KORVA_SMTP_ESPERA", "3");
    const struct {
        const char *nome;
        QString servidor;
        qint64 prazoMs;    // -1: none but the wait of each step
        qint64 cancelaMs;  // -1: never
        qint64 esperadoMs; // when the call should be back at the latest, less the margin
        int codigo;
    } casos[] = {
        {"sem confirmação do ponto final", semConfirmacao.endereco(), -1, -1, 3000, 28},
        {"sem confirmação, com prazo", semConfirmacao.endereco(), 1500, -1, 1500, 28},
        // An automatic report's deadline is the wait itself.
        {"sem confirmação, prazo igual à espera", semConfirmacao.endereco(), 3000, -1, 3000, 28},
        {"sem saudação, com prazo", QStringLiteral("127.0.0.1:%1").arg(semSaudacao.porta()), 1500,
         -1, 1500, 28},
        {"cancelado por quem chama", semConfirmacao.endereco(), -1, 500, 500, 42},
    };
    constexpr qint64 kMargemMs = 2000;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        auto &gravadora = InstalaGravadora();
        QElapsedTimer relogio;
        qint64 ultimaPassagem = 0, maiorIntervalo = 0;
        gravadora.setObservador([&](const AplicacaoGravadora::Chamada &chamada) {
            if (chamada.tipo != AplicacaoGravadora::Tipo::ProcessaMensagens)
                return;
            maiorIntervalo = qMax(maiorIntervalo, relogio.elapsed() - ultimaPassagem);
            ultimaPassagem = relogio.elapsed();
        });
        EventosEnvio eventos;
        eventos.cancelado = [&] { return c.cancelaMs >= 0 && relogio.hasExpired(c.cancelaMs); };
        relogio.start();
        try {
            ContaSMTP conta = Conta(semConfirmacao);
            conta.servidor = c.servidor;
            EnviaEmail(conta, Mensagem(), eventos,
                       c.prazoMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                     : QDeadlineTimer(c.prazoMs));
            ADD_FAILURE() << "nenhum erro";
        } catch (const ErroSMTP &erro) {
            EXPECT_EQ(erro.codigoCurl(), c.codigo) << erro.what();
        }
        const qint64 duracao = relogio.elapsed();
        gravadora.setObservador(nullptr);
        EXPECT_LT(duracao, c.esperadoMs + kMargemMs);
        maiorIntervalo = qMax(maiorIntervalo, duracao - ultimaPassagem);
        EXPECT_LT(maiorIntervalo, 500) << "the message pump waited too long";
    }
    qputenv("KORVA_SMTP_ESPERA", anterior);
    EXPECT_TRUE(semConfirmacao.recebidas().isEmpty());
}

TEST(ClienteSMTP, EsperaConfiguradaLimitadaA60Segundos) {
    const QByteArray anterior = qgetenv("KORVA_SMTP_ESPERA");
    const struct {
        const char *valor;
        int segundos;
    } casos[] = {{"", 60}, {"2", 2}, {"60", 60}, {"600", 60}, {"0", 60}, {"-5", 60}, {"x", 60}};
    for (const auto &c : casos) {
        qputenv("KORVA_SMTP_ESPERA", c.valor);
        EXPECT_EQ(EsperaSMTP(), c.segundos) << c.valor;
    }
    qputenv("KORVA_SMTP_ESPERA", anterior);
}

// Accents, quotes, semicolons and long names reach the reader whole, in 7-bit header lines.
TEST(ClienteSMTP, NomesDosAnexosCodificadosComoRfc2231) {
    ServidorSMTPTeste servidor;
    PastaTemporaria pasta;
    const QStringList nomes = {
        QStringLiteral("relatório de ação nº 5.pdf"),
        QStringLiteral("aspas \"citadas\"; e ponto-e-vírgula.txt"),
        QStringLiteral("longo-") + QStringLiteral("çã").repeated(30) + QStringLiteral(".txt"),
        QStringLiteral("simples.txt"),
    };
    MensagemEmail m = Mensagem();
    for (const QString &nome : nomes)
        m.anexos << pasta.grava(nome, nome.toUtf8());
    EnviaEmail(Conta(servidor), m);

    const auto recebidas = servidor.recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    const MensagemMime mime = LeMime(recebidas[0].dados);
    ASSERT_EQ(mime.partes.size(), nomes.size() + 1);
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        SCOPED_TRACE(nomes[i].toStdString());
        const QByteArray disposicao = mime.partes[i + 1].cabecalhos.value("content-disposition");
        EXPECT_TRUE(disposicao.startsWith("attachment;")) << disposicao.constData();
        EXPECT_EQ(NomeRfc2231(disposicao), nomes[i]);
        EXPECT_EQ(mime.partes[i + 1].conteudo, nomes[i].toUtf8());
    }
    for (const QByteArray &linha : recebidas[0].dados.split('\n'))
        if (linha.contains("filename")) {
            EXPECT_LE(linha.size(), 79) << linha.constData();
            for (char c : linha)
                EXPECT_GE(c, 0) << linha.constData();
        }
}

// A control character in a file name would start header lines of its own: refused, nothing sent.
TEST(ClienteSMTP, NomeDeAnexoComCaractereDeControleEhRecusado) {
    ServidorSMTPTeste servidor;
    PastaTemporaria pasta;
    for (const QString &nome : {QStringLiteral("a\r\nX-Injetado: 1.txt"),
                                QStringLiteral("b\nc.txt"), QStringLiteral("tab\tnome.txt")}) {
        SCOPED_TRACE(nome.toStdString());
        MensagemEmail m = Mensagem();
        m.anexos = {pasta.grava(nome, "x")};
        try {
            EnviaEmail(Conta(servidor), m);
            ADD_FAILURE() << "nenhum erro";
        } catch (const ErroSMTP &erro) {
            EXPECT_EQ(erro.codigoCurl(), 0);
            EXPECT_TRUE(erro.mensagem().contains(QStringLiteral("caracteres de controle")))
                << erro.what();
        }
    }
    EXPECT_TRUE(servidor.recebidas().isEmpty());
}

TEST(ClienteSMTP, AnexoDe20MBChegaInteiroComEventosDeTrabalho) {
    ServidorSMTPTeste servidor;
    PastaTemporaria pasta;
    const QByteArray grande = TodosOsBytes(20 * 1024 * 4); // 20 MiB
    MensagemEmail m = Mensagem();
    m.anexos = {pasta.grava(QStringLiteral("grande.bin"), grande)};
    qint64 total = 0, ultimo = 0;
    int inicios = 0, fins = 0;
    bool crescente = true;
    EventosEnvio eventos;
    eventos.inicio = [&](qint64 t) { total = t, ++inicios; };
    eventos.progresso = [&](qint64 feito) {
        crescente = crescente && feito >= ultimo;
        ultimo = feito;
    };
    eventos.fim = [&] { ++fins; };
    auto &gravadora = InstalaGravadora();
    EnviaEmail(Conta(servidor), m, eventos);

    EXPECT_EQ(inicios, 1);
    EXPECT_EQ(fins, 1);
    EXPECT_GT(total, grande.size() * 4 / 3);
    EXPECT_TRUE(crescente);
    EXPECT_GT(ultimo, grande.size());
    EXPECT_FALSE(gravadora.chamadas(AplicacaoGravadora::Tipo::ProcessaMensagens).isEmpty());
    const auto recebidas = servidor.recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    const MensagemMime mime = LeMime(recebidas[0].dados);
    ASSERT_EQ(mime.partes.size(), 2);
    EXPECT_TRUE(mime.partes[1].conteudo == grande);
}

TEST(ClienteSMTP, EnderecoDoServidor) {
    struct Caso {
        const char *texto;
        const char *host;
        int porta;
    } casos[] = {
        {"smtp.korva.example", "smtp.korva.example", 25},
        {"smtp.korva.example:587", "smtp.korva.example", 587},
        {" 127.0.0.1:2525 ", "127.0.0.1", 2525},
        {"[::1]:2525", "::1", 2525},
        {"[::1]", "::1", 25},
        {"servidor:porta", "servidor", 25},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        const EnderecoServidor e = EnderecoDoServidor(QString::fromLatin1(c.texto));
        EXPECT_EQ(e.host, QString::fromLatin1(c.host));
        EXPECT_EQ(e.porta, c.porta);
    }
}

TEST(ClienteSMTP, EnderecosDaLista) {
    EXPECT_EQ(EnderecosDaLista(QStringLiteral(" a@x.example, Fulano <b@x.example>;;c@x.example ")),
              QStringList({QStringLiteral("a@x.example"), QStringLiteral("b@x.example"),
                           QStringLiteral("c@x.example")}));
    EXPECT_TRUE(EnderecosDaLista(QStringLiteral(" , ; ")).isEmpty());
    EXPECT_TRUE(EnderecoSeguro(QStringLiteral("a.b-c_d@x.example")));
    // Next line (U+0085), no-break space and the line separator break or blank a line too.
    for (const char *inseguro : {"", "a b@x", "a@x\r\nBcc: c@x", "<a@x>", "a@x,b@x", "\"a\"@x",
                                 "a@x\xC2\x85"
                                 "Bcc: c@x",
                                 "a\xC2\xA0"
                                 "b@x",
                                 "a@x\xE2\x80\xA8"})
        EXPECT_FALSE(EnderecoSeguro(QString::fromUtf8(inseguro))) << inseguro;
}
