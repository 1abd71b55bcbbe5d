#pragma once

#include "installer/modulo/ExtracaoModulo.h"
#include "installer/modulo/OperacoesModulo.h"
#include "installer/registro/RegistroInstalacao.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace korva {
class TClientDataSet;
} // namespace korva

namespace korva::instalador {

class TDMServer;

// The module list as the module page shows it (one row per stored version). Answers nothing
// when the list could not be read (the server module has shown its message and the failure is
// logged); *lida tells.
QList<Modulo> ListaModulos(TDMServer &servidor, bool *lida);

// An explicit choice of a row older than the newest version of its module is allowed, and
// logged here.
void RegistraEscolhaVersao(const QList<Modulo> &lista, const Modulo &escolhido);
// The choice as the answer file keeps it: the program, followed by "=<version>" when the row
// is not the newest of its module.
QString EscolhaDoModulo(const QList<Modulo> &lista, const Modulo &escolhido);

// Extracts the chosen row (module number and version) into the folder (with its trailing
// separator), the same in both modes: the operations of OperacoesModulo run
// by ExecutaOperacoesModulo. Once unpacked the module stays and the archive is deleted, also
// when the launcher fails; an unpacking failure leaves the archive. status receives the
// progress texts. Logs every file and launcher written and one line with the module's name,
// program and version, or the failure with its reason. The archive dataset is closed once the
// archive is written. Raises korva::Erro when the archive cannot be written or opened (the
// downloaded file stays).
FimExtracao ExtraiModulo(TDMServer &servidor, TClientDataSet &cdsArquivo,
                         const korva::CaminhoWindows &pastaExtracao, const Modulo &modulo,
                         const std::function<void(const QString &)> &status);

// The module page's messages after an extraction: "Falha na descompactação do arquivo" with
// the reason on its second line when the unpacking or the launcher failed, then, once
// unpacked, "Arquivo extraido com sucesso na pasta" and the folder.
void InformaFimExtracao(const FimExtracao &fim, const korva::CaminhoWindows &pastaExtracao);

} // namespace korva::instalador
