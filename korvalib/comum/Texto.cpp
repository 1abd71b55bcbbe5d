#include "korvalib/comum/Texto.h"

#include "korvalib/comum/Erros.h"
#include "korvalib/memoria/KorvaMM.h"

#include "platform/Cp1252.h"

#include <cstdint>
#include <limits>
#include <new>

namespace korvalib {

std::string_view Bytes(const char *texto) {
    return {texto, KorvaMM_TamanhoTexto(texto)};
}

QString Decodifica(const char *texto) {
    const std::string_view bytes = Bytes(texto);
    return korva::DeCp1252(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

korva::CaminhoLocal NomeDeArquivo(const char *texto) {
    const QString nome = Decodifica(texto);
    if (nome.contains(QChar(0)))
        throw ErroExecucao(QStringLiteral("O nome de arquivo \"%1\" contém o caractere nulo.")
                               .arg(QString(nome).replace(QChar(0), QStringLiteral("\\0"))));
    return korva::CaminhoLocal(nome);
}

void Entrega(char **variavel, std::string_view valor) {
    if (!variavel)
        return;
    if (valor.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    char *novo = KorvaMM_CriaTexto(valor.data(), static_cast<std::uint32_t>(valor.size()));
    if (!novo && !valor.empty())
        throw std::bad_alloc();
    KorvaMM_LiberaTexto(*variavel);
    *variavel = novo;
}

void EntregaVazio(char **variavel) noexcept {
    if (!variavel)
        return;
    KorvaMM_LiberaTexto(*variavel);
    *variavel = nullptr;
}

} // namespace korvalib
