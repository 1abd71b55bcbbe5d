#pragma once

#include <QMap>
#include <QString>

namespace korva {
class TSQLConnection;
} // namespace korva

namespace korva::instalador {

// The current database location: server name, ":" and database file path. Empty at start;
// the exact text "CARREGAR" asks the next connection to read it from the configuration files.
extern QString gv_Database;

// Connections made by GetConnection, by the caller's key; freed when the program ends.
extern QMap<qintptr, TSQLConnection *> gv_ConexoesSessao;

// Turns a configuration into an open connection to the product database. Never instantiated.
class TFirebird {
public:
    TFirebird() = delete;

    // Works out the location (from "KORVA_CLIENTE.INI" or "dbxconnections.ini" in
    // p_PastaAplicacao, a Windows folder ending with a separator, or the program's folder when
    // empty; or the cached gv_Database), optionally redirects it to the companion user
    // database, replaces every property and parameter with the fixed Firebird set and opens
    // the connection. Without a configuration file it shows "Arquivo de conexão não
    // localizado.", asks the program to end and answers false without touching the connection.
    static bool CriaConexao(TSQLConnection &p_SQLConnection, const QString &p_ServerCharSet,
                            bool p_BancoUsuario, const QString &p_PastaAplicacao,
                            bool p_MostraNotificaoErro);
    // Opens the connection when closed; a failure is shown in dialog 2 when asked.
    static bool ConectaBanco(TSQLConnection &p_SQLCon, bool p_MostraNotificaoErro);
    // Closes the connection; a failure is always shown in dialog 3.
    static bool DesconectaBanco(TSQLConnection &p_SQLCon);
    // The connection kept for the key, made (and connected) on first use.
    static TSQLConnection &GetConnection(qintptr p_IDSessiont);
    // Closes and frees the connections of gv_ConexoesSessao; done when the program ends.
    static void LiberaConexoesSessao();
};

} // namespace korva::instalador
