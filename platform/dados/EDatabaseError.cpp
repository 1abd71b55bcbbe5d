#include "platform/dados/EDatabaseError.h"

#include "platform/dados/DriverDbx.h"

namespace korva {

EDatabaseError::EDatabaseError(const QString &mensagem, int codigoIsc) : korva::Erro(mensagem) {
    if (codigoIsc != 0)
        codigos << codigoIsc;
}

EDatabaseError::EDatabaseError(const QString &mensagem, const DbxErro &servidor,
                               const QString &texto)
    : korva::Erro(mensagem), codigoSqlcode(servidor.sqlcode),
      estadoSql(QString::fromLatin1(servidor.sqlstate)), textoServidor(texto) {
    for (int i = 0; i < servidor.totalCodigos && i < DBX_MAXIMO_CODIGOS; ++i)
        codigos << servidor.codigos[i];
}

QString EDatabaseError::detalhe() const {
    QStringList codigosTexto;
    for (qint64 codigo : codigos)
        codigosTexto << QString::number(codigo);
    QString texto = mensagem();
    if (!textoServidor.isEmpty() && textoServidor != mensagem())
        texto += " | servidor: " + textoServidor;
    return texto + QString(" [SQLCODE %1, SQLSTATE %2, códigos ISC %3]")
                       .arg(codigoSqlcode)
                       .arg(estadoSql.isEmpty() ? QString("-") : estadoSql,
                            codigosTexto.isEmpty() ? QString("-") : codigosTexto.join(' '));
}

} // namespace korva
