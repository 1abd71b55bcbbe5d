#include "installer/database/untFirebird.h"

#include "installer/database/DicaFalhaBanco.h"

#include "shared/ui/untLib_Mensagem.h"

#include "platform/Aplicacao.h"
#include "platform/ArquivoIni.h"
#include "platform/Unidades.h"
#include "platform/dados/EDatabaseError.h"
#include "platform/dados/LogDados.h"
#include "platform/dados/TSQLConnection.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdlib>
#include <memory>

namespace korva::instalador {

QString gv_Database;
QMap<qintptr, TSQLConnection *> gv_ConexoesSessao;

namespace {

// The connections made by GetConnection are freed while the client library still works: with
// the application object when there is one, else at exit by a handler registered after the
// client was loaded (so it runs before the client's own shutdown). The program is ending then,
// its application object maybe gone: a failure is logged, never shown, and nothing waits.
void LiberaAoFimDoPrograma() {
    static bool registrada = false;
    if (registrada)
        return;
    registrada = true;
    if (QCoreApplication::instance())
        qAddPostRoutine(&TFirebird::LiberaConexoesSessao);
    std::atexit(&TFirebird::LiberaConexoesSessao);
}

const QString kRecarregar = QStringLiteral("CARREGAR");
const QString kArquivoCliente = QStringLiteral("KORVA_CLIENTE.INI");
const QString kArquivoConexoes = QStringLiteral("dbxconnections.ini");

// The first edition word found in the folder path names the section of dbxconnections.ini.
QString SecaoDaEdicao(const QString &pasta) {
    const QString maiusculas = pasta.toUpper();
    for (const char *palavra : {"UFQ", "FALCIRA", "TONDERA", "JOQ"})
        if (maiusculas.contains(QLatin1String(palavra)))
            return QString::fromLatin1(palavra);
    return QString();
}

// The host path of a file of the configuration folder; empty when its drive is not mapped.
korva::CaminhoLocal CaminhoConfiguracao(const QString &pasta, const QString &arquivo) {
    try {
        return korva::NoHost(korva::CaminhoWindows(pasta + arquivo));
    } catch (const korva::ErroUnidade &erro) {
        qCWarning(logDados) << "Pasta de configuração inacessível:" << erro.mensagem();
        return korva::CaminhoLocal();
    }
}

bool Existe(const korva::CaminhoLocal &caminho) {
    return !caminho.vazio() && QFileInfo(caminho.texto()).isFile();
}

// Step 1: the location from the configuration files. False when there is no file.
bool CarregaLocalizacao(const QString &p_PastaAplicacao) {
    const QString pasta = p_PastaAplicacao.isEmpty() ? QCoreApplication::applicationDirPath() + '/'
                                                     : p_PastaAplicacao;
    const korva::CaminhoLocal cliente = CaminhoConfiguracao(pasta, kArquivoCliente);
    if (Existe(cliente)) {
        const korva::ArquivoIni ini(cliente);
        gv_Database = ini.LeTexto("CLIENTE", "SERVIDOR") + ':' + ini.LeTexto("CLIENTE", "BANCO");
        return true;
    }
    const korva::CaminhoLocal conexoes = CaminhoConfiguracao(pasta, kArquivoConexoes);
    if (!Existe(conexoes))
        return false;
    gv_Database = korva::ArquivoIni(conexoes).LeTexto(SecaoDaEdicao(pasta), "Database");
    return true;
}

bool EspacoOuControle(QChar c) {
    return c.unicode() <= ' ';
}

QString Apara(const QString &texto) {
    qsizetype inicio = 0, fim = texto.size();
    while (inicio < fim && EspacoOuControle(texto[inicio]))
        ++inicio;
    while (fim > inicio && EspacoOuControle(texto[fim - 1]))
        --fim;
    return texto.mid(inicio, fim - inicio);
}

// Step 2: the companion user database in the same folder.
void RedirecionaParaBancoUsuario() {
    QString copia = gv_Database;
    copia.replace('/', '\\');
    if (!copia.contains('\\')) {
        gv_Database.replace("KORVA", "USUARIO", Qt::CaseSensitive);
        return;
    }
    qsizetype ultimo = 0;
    for (;;) {
        const qsizetype b = copia.indexOf('\\');
        if (b < 0)
            break;
        ultimo = b + 1; // counted from 1
        copia = Apara(copia.left(b)) + '#' + Apara(copia.mid(b + 1, 100));
    }
    gv_Database = gv_Database.left(ultimo) + "USUARIO.FDB";
}

void DefinePropriedades(TSQLConnection &conexao) {
    conexao.setConnected(false);
    conexao.ConnectionName = "KORVA";
    conexao.DriverName = "FIREBIRD";
    conexao.GetDriverFunc = "getSQLDriverINTERBASE";
    conexao.LibraryName = "dbxfb.dll";
    conexao.LoginPrompt = false;
    conexao.KeepConnection = true;
    conexao.VendorLib = "fbclient.dll";
}

void DefineParametros(TStrings &params, const QString &p_ServerCharSet) {
    params.BeginUpdate();
    params.Clear();
    params.Add("DriverName=FIREBIRD");
    params.Add("librarynameosx=libsqlfb.dylib");
    params.Add("vendorlibwin64=fbclient.dll");
    params.Add("vendorlibosx=/Library/Frameworks/Firebird.framework/Firebird");
    params.Add("blobsize=-1");
    params.Add("commitretain=False");
    params.Add("Database=" + gv_Database);
    params.Add("localecode=0000");
    params.Add("Password=" + TSQLConnection::SenhaAdministrador());
    params.Add("rolename=RoleName");
    params.Add("sqldialect=3");
    params.Add("isolationlevel=ReadCommitted");
    params.Add("User_Name=" + TSQLConnection::UsuarioAdministrador());
    params.Add("waitonlocks=True");
    params.Add("trim char=False");
    params.Add("ErrorResourceFile=");
    params.Add("ServerCharSet=" + p_ServerCharSet);
    params.EndUpdate();
}

void MostraFalha(int numero, const QString &acao, const TSQLConnection &conexao,
                 const EDatabaseError &erro, int tempoEspera) {
    const QString database = conexao.Params.Values("Database");
    ExibeMensagem(numero,
                  "Não foi possível " + acao + " com o Firebird para o banco de dados em:\r\n" +
                      database + "\r\nErro ocorrido:\r\n" +
                      ComDica(erro.mensagem(), DicaFalhaBanco(erro, database)),
                  16, QString(), QString(), tempoEspera);
}

} // namespace

bool TFirebird::CriaConexao(TSQLConnection &p_SQLConnection, const QString &p_ServerCharSet,
                            bool p_BancoUsuario, const QString &p_PastaAplicacao,
                            bool p_MostraNotificaoErro) {
    if (gv_Database.isEmpty() || gv_Database == kRecarregar) {
        if (!CarregaLocalizacao(p_PastaAplicacao)) {
            korva::Application().MessageBox("Arquivo de conexão não localizado.", "KORVA",
                                            korva::MB_ICONERROR | korva::MB_OK);
            korva::Application().Terminate();
            return false;
        }
    }
    if (p_BancoUsuario)
        RedirecionaParaBancoUsuario();
    DefinePropriedades(p_SQLConnection);
    DefineParametros(p_SQLConnection.Params, p_ServerCharSet);
    return ConectaBanco(p_SQLConnection, p_MostraNotificaoErro);
}

bool TFirebird::ConectaBanco(TSQLConnection &p_SQLCon, bool p_MostraNotificaoErro) {
    try {
        // The attach may wait for the server up to the connect time-out: windows stay painted.
        if (!p_SQLCon.Connected())
            korva::ExecutaMantendoJanelas([&] { p_SQLCon.Open(); });
        return p_SQLCon.Connected();
    } catch (const EDatabaseError &erro) {
        qCWarning(logDados) << "Falha ao conectar em" << p_SQLCon.Params.Values("Database") << ':'
                            << erro.detalhe();
        if (p_MostraNotificaoErro)
            MostraFalha(2, "criar uma conexão", p_SQLCon, erro, 8000);
        return false;
    }
}

bool TFirebird::DesconectaBanco(TSQLConnection &p_SQLCon) {
    try {
        p_SQLCon.Close();
        return !p_SQLCon.Connected();
    } catch (const EDatabaseError &erro) {
        qCWarning(logDados) << "Falha ao fechar a conexão com" << p_SQLCon.Params.Values("Database")
                            << ':' << erro.detalhe();
        MostraFalha(3, "fechar a conexão", p_SQLCon, erro, 0);
        return false;
    }
}

TSQLConnection &TFirebird::GetConnection(qintptr p_IDSessiont) {
    if (TSQLConnection *existente = gv_ConexoesSessao.value(p_IDSessiont))
        return *existente;
    auto conexao = std::make_unique<TSQLConnection>();
    conexao->LoadParamsOnConnect = false;
    CriaConexao(*conexao, QString(), false, QString(), true);
    TSQLConnection *nova = conexao.release();
    gv_ConexoesSessao.insert(p_IDSessiont, nova);
    LiberaAoFimDoPrograma();
    return *nova;
}

void TFirebird::LiberaConexoesSessao() {
    const QList<TSQLConnection *> conexoes = gv_ConexoesSessao.values();
    gv_ConexoesSessao.clear();
    for (TSQLConnection *conexao : conexoes) {
        try {
            conexao->Close();
        } catch (const EDatabaseError &erro) {
            qCWarning(logDados) << "Falha ao fechar uma conexão de sessão:" << erro.detalhe();
        } catch (const std::exception &erro) {
            qCWarning(logDados) << "Falha ao fechar uma conexão de sessão:" << erro.what();
        }
        delete conexao;
    }
}

} // namespace korva::instalador
