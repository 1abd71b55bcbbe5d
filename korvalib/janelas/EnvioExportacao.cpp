/*
 * Builds the callback that runs after a report export. For a listed format, it asks in a yes/no
 * box whether to mail the exported file, and on yes it opens the composer with that file.
 */
#include "korvalib/janelas/EnvioExportacao.h"

#include "korvalib/janelas/Fabricante.h"
#include "korvalib/janelas/Mail.h"

#include "platform/Aplicacao.h"

#include <QFileInfo>

namespace korvalib {

korva::AposExportar EnvioPorEmail(const QList<korva::FormatoRelatorio> &formatos,
                                  const QString &assunto, const QString &servidor) {
    // Captures copies of the arguments, so the callback stays valid after the caller's lists and
    // strings are gone.
    return [formatos, assunto, servidor](korva::FormatoRelatorio formato, const QString &caminho) {
        if (!formatos.contains(formato))
            return;
        const int resposta = korva::Application().MessageBox(
            QStringLiteral("Deseja enviar o arquivo exportado por e-mail?\r%1")
                .arg(QFileInfo(caminho).fileName()),
            QStringLiteral("KORVA"), korva::MB_YESNO | korva::MB_ICONQUESTION);
        if (resposta == korva::IDYES)
            CriaEMail(true, DadosFabricante().emailSuporte, assunto, caminho, servidor, QString(),
                      QString());
    };
}

} // namespace korvalib
