/*
 * Validates a parsed installation record against its schema and builds a RegistroInstalacao from
 * it. RegistroDoJson checks the schema version first. It then passes the top-level keys, each file
 * entry and each module entry through a Leitor, whose helpers each check one value's type, range
 * or path form and throw ErroCampo naming the dotted field. The first ErroCampo ends the read and
 * becomes a korva::Erro naming the record's path, the field and the reason. Validated entries go
 * to RegistraArquivos and RegistraModulos, which fold duplicates.
 */
#include "installer/registro/EsquemaRegistro.h"

#include "platform/Caminho.h"
#include "platform/CaminhoInterno.h"
#include "platform/Erro.h"

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>

namespace korva::instalador {

namespace {

// The first field of the record that breaks the schema.
class ErroCampo {
public:
    // campo is the full dotted name built by the callers, e.g. "modulos[2].assinatura.estado", and
    // motivo a Portuguese reason such as "falta"; both go verbatim into the final message.
    ErroCampo(QString campo, QString motivo) : campo(std::move(campo)), motivo(std::move(motivo)) {}
    QString campo, motivo;
};

// Typed readers over one JSON object. campo is the prefix of the enclosing entry: empty at top
// level, "arquivos[3]." inside a list. nome is the key, so errors name the field as campo + nome.
// The reader holds a reference to the system folder and must not outlive it.
class Leitor {
public:
    explicit Leitor(const korva::CaminhoWindows &pastaSistema) : pastaSistema(pastaSistema) {}

    QString Texto(const QJsonObject &o, const QString &campo, const QString &nome,
                  bool obrigatorio = true) const {
        // An absent optional key yields an empty string, but a present one must still be a string,
        // so "cliente": null fails even when optional.
        const QJsonValue v = o.value(nome);
        if (v.isUndefined() && !obrigatorio)
            return {};
        if (!v.isString())
            throw ErroCampo(campo + nome, v.isUndefined() ? "falta" : "não é um texto");
        return v.toString();
    }

    // An integer within 0..2^53 (a JSON number holds no larger integer exactly).
    qint64 Inteiro(const QJsonObject &o, const QString &campo, const QString &nome,
                   double maximo = 9007199254740992.0) const {
        const QJsonValue v = o.value(nome);
        // The floor test rejects fractions, so 3.5 fails while 3.0 gives 3; a negative value or
        // one above maximo fails the range test.
        const double numero = v.toDouble(-1);
        if (!v.isDouble() || numero < 0 || numero > maximo || std::floor(numero) != numero)
            throw ErroCampo(campo + nome,
                            v.isUndefined() ? "falta" : "não é um inteiro entre 0 e 2^53");
        return qint64(numero);
    }

    QJsonArray Lista(const QJsonObject &o, const QString &campo, const QString &nome) const {
        const QJsonValue v = o.value(nome);
        if (!v.isArray())
            throw ErroCampo(campo + nome, v.isUndefined() ? "falta" : "não é uma lista");
        return v.toArray();
    }

    QJsonObject Objeto(const QJsonValue &v, const QString &campo) const {
        if (!v.isObject())
            throw ErroCampo(campo, "não é um objeto");
        return v.toObject();
    }

    QString Sha256(const QJsonObject &o, const QString &campo, const QString &nome) const {
        // The optional group accepts an empty string as well as exactly 64 lowercase hex digits;
        // uppercase digits fail.
        static const QRegularExpression hexadecimal("^([0-9a-f]{64})?$");
        const QString texto = Texto(o, campo, nome);
        if (!hexadecimal.match(texto).hasMatch())
            throw ErroCampo(campo + nome, "não é um SHA-256 em hexadecimal minúsculo");
        return texto;
    }

    // A file the installation wrote: a file inside the system folder (its Windows path), or a
    // host file outside it, as a clean absolute path: the database driver copied beside the
    // program (of this copy of the program or of another one, which no run acts on) or a
    // module's launcher. Where a host file may be acted on is decided where it is (see
    // LocaisRegistrados).
    QString CaminhoArquivo(const QString &caminho, const QString &campo) const {
        // A host path must equal its cleaned form, so "/a/../b", "/a//b" and a trailing slash
        // fail. It must hold no NUL, and its last component must be a valid internal name; its
        // folder is not checked here.
        if (caminho.startsWith('/')) {
            if (QDir::cleanPath(caminho) == caminho && !caminho.contains(QChar(0)) &&
                korva::CaminhoInterno::De(caminho.mid(caminho.lastIndexOf('/') + 1)))
                return caminho;
        } else if (Abaixo(pastaSistema, korva::CaminhoWindows(caminho))) {
            return caminho;
        }
        throw ErroCampo(campo, QString("\"%1\" não é um arquivo dentro da pasta do sistema %2")
                                   .arg(caminho, pastaSistema.texto()));
    }

    // A module's file: its Windows path inside the system folder, or a path inside it.
    QString ArquivoModulo(const QString &caminho, const QString &campo) const {
        // A relative internal path without a colon, e.g. "bin/x.dll", is kept as written, relative
        // to the system folder; text with a colon must pass the Abaixo test below instead.
        if (korva::CaminhoInterno::De(caminho) && !caminho.contains(':'))
            return caminho;
        if (Abaixo(pastaSistema, korva::CaminhoWindows(caminho)))
            return caminho;
        throw ErroCampo(campo, QString("\"%1\" não é um arquivo dentro da pasta do sistema %2")
                                   .arg(caminho, pastaSistema.texto()));
    }

    // A launcher: "<desktop folder>/<name>.desktop", an absolute host path without "." or
    // "..". Which desktop it may be in is decided where it is removed.
    static bool Lancador(const QString &caminho) {
        return caminho.startsWith('/') && QDir::cleanPath(caminho) == caminho &&
               caminho.endsWith(".desktop") && !caminho.contains(QChar(0));
    }

    // A module's launcher, or nothing.
    QString Atalho(const QString &atalho, const QString &campo) const {
        if (atalho.isEmpty() || Lancador(atalho))
            return atalho;
        throw ErroCampo(campo, QString("\"%1\" não é um atalho de área de trabalho").arg(atalho));
    }

    ArquivoRegistrado Arquivo(const QJsonValue &v, const QString &campo) const {
        const QJsonObject o = Objeto(v, campo);
        SemOutras(o, campo, {"caminho", "tamanho", "sha256", "operacao"});
        // Braced initialization evaluates left to right, so after the unknown-key check the first
        // broken field in the order caminho, tamanho, sha256, operacao is the one reported.
        return {CaminhoArquivo(Texto(o, campo, "caminho"), campo + "caminho"),
                Inteiro(o, campo, "tamanho"), Sha256(o, campo, "sha256"),
                Texto(o, campo, "operacao")};
    }

    ModuloRegistrado Modulo(const QJsonValue &v, const QString &campo) const {
        const QJsonObject o = Objeto(v, campo);
        SemOutras(o, campo,
                  {"numero", "nome", "programa", "versao", "sha256_arquivo", "arquivos", "atalho",
                   "quando", "assinatura"});
        ModuloRegistrado m;
        // The number is capped at 2147483647 so the cast to int cannot overflow.
        m.numero = int(Inteiro(o, campo, "numero", 2147483647.0));
        m.nome = Texto(o, campo, "nome");
        m.programa = Texto(o, campo, "programa");
        // The program must be an internal path with no colon, i.e. relative to the system folder,
        // while the module's files may also be Windows paths under it.
        if (!korva::CaminhoInterno::De(m.programa) || m.programa.contains(':'))
            throw ErroCampo(
                campo + "programa",
                QString("\"%1\" não é um programa dentro da pasta do sistema").arg(m.programa));
        m.versao = Texto(o, campo, "versao");
        m.sha256Arquivo = Sha256(o, campo, "sha256_arquivo");
        const QJsonArray arquivos = Lista(o, campo, "arquivos");
        for (qsizetype i = 0; i < arquivos.size(); ++i) {
            const QString item = QString("%1arquivos[%2]").arg(campo).arg(i);
            if (!arquivos[i].isString())
                throw ErroCampo(item, "não é um texto");
            m.arquivos << ArquivoModulo(arquivos[i].toString(), item);
        }
        m.atalho = Atalho(Texto(o, campo, "atalho"), campo + "atalho");
        m.quando = QDateTime::fromString(Texto(o, campo, "quando"), Qt::ISODate);
        // The signature object is optional. When present, estado is required and limited to the
        // three listed values, and id_chave may be absent, empty or 64 lowercase hex digits.
        if (o.contains("assinatura")) {
            const QString assinatura = campo + "assinatura.";
            const QJsonObject a = Objeto(o.value("assinatura"), campo + "assinatura");
            SemOutras(a, assinatura, {"estado", "id_chave"});
            m.assinatura = Texto(a, assinatura, "estado");
            if (!QStringList{"valida", "ausente", "invalida"}.contains(m.assinatura))
                throw ErroCampo(assinatura + "estado", "não é valida, ausente nem invalida");
            m.idChave = Texto(a, assinatura, "id_chave", false);
            static const QRegularExpression idChave("^([0-9a-f]{64})?$");
            if (!idChave.match(m.idChave).hasMatch())
                throw ErroCampo(assinatura + "id_chave", "não é um identificador de chave");
        }
        return m;
    }

    static void SemOutras(const QJsonObject &o, const QString &campo, const QStringList &chaves) {
        // The first unknown key throws, named under the entry's prefix, e.g. "arquivos[1].extra";
        // listed keys that are absent are left to the typed readers.
        for (const QString &chave : o.keys())
            if (!chaves.contains(chave))
                throw ErroCampo(campo + chave, "não pertence ao esquema");
    }

private:
    const korva::CaminhoWindows &pastaSistema;
};

} // namespace

RegistroInstalacao RegistroDoJson(const QJsonObject &o, const korva::CaminhoWindows &pastaSistema) {
    const QString caminho = CaminhoRegistro(pastaSistema).texto();
    // toInt(-1) turns a missing, non-numeric or fractional version into -1, which no accepted
    // version equals; the message shows the raw value through toVariant.
    const int versao = o.value("versao_esquema").toInt(-1);
    if (versao != 1 && versao != RegistroInstalacao::kVersaoEsquema)
        throw korva::Erro(QString("O registro da instalação %1 tem a versão de esquema %2, que "
                                  "este instalador não conhece.")
                              .arg(caminho, o.value("versao_esquema").toVariant().toString()));
    const Leitor leitor(pastaSistema);
    try {
        Leitor::SemOutras(o, QString(),
                          {"versao_esquema", "edicao", "cliente", "unidade", "versao_programa",
                           "arquivos", "modulos", "parcial"});
        // Version 2 records a partial installation too: written before its connection step.
        const bool completo = versao == 1;
        RegistroInstalacao registro;
        registro.edicao = leitor.Texto(o, {}, "edicao");
        registro.cliente = leitor.Texto(o, {}, "cliente", completo);
        registro.unidade = leitor.Texto(o, {}, "unidade");
        // The drive must be exactly one uppercase letter, so "c" or "C:" fail.
        if (!QRegularExpression("^[A-Z]$").match(registro.unidade).hasMatch())
            throw ErroCampo("unidade", "não é uma letra de unidade maiúscula");
        registro.versaoPrograma = leitor.Texto(o, {}, "versao_programa", completo);
        // parcial is only type-checked here: an absent key or a boolean passes, and anything else
        // is reported.
        if (o.contains("parcial") && !o.value("parcial").isBool())
            throw ErroCampo("parcial", "não é verdadeiro nem falso");
        // An entry listed twice is one file (one module): the later entry holds.
        const QJsonArray arquivos = leitor.Lista(o, {}, "arquivos");
        QList<ArquivoRegistrado> lidos;
        lidos.reserve(arquivos.size());
        for (qsizetype i = 0; i < arquivos.size(); ++i)
            lidos << leitor.Arquivo(arquivos[i], QString("arquivos[%1].").arg(i));
        // Duplicate paths collapse here: the later entry's data replaces the earlier one at the
        // earlier one's position.
        registro.RegistraArquivos(lidos);
        const QJsonArray modulos = leitor.Lista(o, {}, "modulos");
        QList<ModuloRegistrado> lidosModulos;
        for (qsizetype i = 0; i < modulos.size(); ++i)
            lidosModulos << leitor.Modulo(modulos[i], QString("modulos[%1].").arg(i));
        // Modules collapse by program name in any letter case, and the later entry holds.
        registro.RegistraModulos(lidosModulos);
        return registro;
    } catch (const ErroCampo &erro) {
        throw korva::Erro(QString("O registro da instalação %1 não segue o seu esquema: o campo "
                                  "%2 %3.")
                              .arg(caminho, erro.campo, erro.motivo));
    }
}

} // namespace korva::instalador
