// The record reader: whatever the bytes, a record is read or refused with korva::Erro; every
// file a record read names lies inside the system folder or is a clean absolute host path (a
// driver beside a program, a launcher: where such a file may be acted on is decided beneath
// its folder), every module's file and program lies inside the system folder, and a record
// read is written and read back the same.

#include "fuzz/ApoioFuzz.h"

#include "installer/registro/EsquemaRegistro.h"

#include "platform/CaminhoInterno.h"
#include "platform/Erro.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

using namespace korva::instalador;

using namespace korva::fuzz;

namespace {

const korva::CaminhoWindows kPasta(QStringLiteral("D:\\KORVA\\FALCIRA"));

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
    for (const ArquivoRegistrado &a : registro.arquivos)
        Confere(DentroDoSistema(a.caminho) ||
                    (a.caminho.startsWith('/') && QDir::cleanPath(a.caminho) == a.caminho &&
                     !a.caminho.contains(QChar(0))),
                "todo arquivo do registro fica dentro da sua pasta ou é um caminho limpo",
                a.caminho);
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
