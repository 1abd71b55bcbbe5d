// The record reader: whatever the bytes, a record is read or refused with korva::Erro; every
// file a record read names lies inside the system folder (or directly in the program's own
// folder), every module's file and program too, and a record read is written and read back
// the same.

#include "fuzz/ApoioFuzz.h"

#include "installer/registro/EsquemaRegistro.h"
#include "platform/CaminhoInterno.h"
#include "platform/Erro.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

using namespace korva::fuzz;

namespace {

const QString kPasta = QStringLiteral("D:\\KORVA\\FALCIRA");

bool DentroDoSistema(const QString &caminho) {
    return korva::Abaixo(korva::CaminhoWindows(kPasta), korva::CaminhoWindows(caminho)) ||
           (korva::CaminhoInterno::De(caminho) && !caminho.contains(':'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tamanho) {
    const QJsonDocument documento = QJsonDocument::fromJson(Bytes(dados, tamanho));
    if (!documento.isObject())
        return 0;
    RegistroInstalacao registro;
    try {
        registro = RegistroDoJson(documento.object(), kPasta);
    } catch (const korva::Erro &) {
        return 0;
    }
    const QString programa = QCoreApplication::applicationDirPath() + '/';
    for (const ArquivoRegistrado &a : registro.arquivos)
        Confere(DentroDoSistema(a.caminho) ||
                    (a.caminho.startsWith(programa) &&
                     !a.caminho.mid(programa.size()).contains('/') &&
                     korva::CaminhoInterno::De(a.caminho.mid(programa.size()))),
                "todo arquivo do registro fica dentro da sua pasta", a.caminho);
    for (const ModuloRegistrado &m : registro.modulos) {
        Confere(DentroDoSistema(m.programa), "o programa de um módulo fica na pasta do sistema",
                m.programa);
        for (const QString &arquivo : m.arquivos)
            Confere(DentroDoSistema(arquivo), "todo arquivo de um módulo fica na pasta do sistema",
                    arquivo);
    }
    RegistroInstalacao relido;
    try {
        relido = RegistroDoJson(QJsonDocument::fromJson(JsonDoRegistro(registro)).object(), kPasta);
    } catch (const korva::Erro &e) {
        Falha("um registro lido é gravado e relido", e.mensagem());
    }
    relido.versaoEsquema = registro.versaoEsquema;
    for (qsizetype i = 0; i < relido.modulos.size(); ++i)
        relido.modulos[i].quando = registro.modulos[i].quando;
    Confere(relido == registro, "um registro lido é relido igual");
    return 0;
}
