#include "ArquivoEAD.h"

#include "ArquivoSubstituto.h"
#include "AssinaturaRsa.h"
#include "LeituraArquivo.h"
#include "LinhasTexto.h"
#include "Md5.h"

namespace korvalib {

void GeraArquivoEAD(const QString &origem, const QString &destino) {
    const bool copia = !origem.isEmpty();
    NormalizaLinhas linhas(copia ? NormalizaLinhas::Regra::LeituraTexto
                                 : NormalizaLinhas::Regra::ListaLinhas);
    ArquivoSubstituto saida(destino);
    Md5 md5;
    std::string texto;
    const auto grava = [&] {
        md5.adiciona(texto);
        saida.escreve(texto);
        texto.clear();
    };
    PercorreArquivo(copia ? origem : destino, Acesso::Compartilhado, [&](std::string_view bloco) {
        linhas.processa(bloco, texto);
        grava();
    });
    linhas.termina(texto);
    grava();
    texto = "EAD" + AssinaRsaMd5(BlocoDigest(md5.finaliza())) + "\r\n";
    saida.escreve(texto);
    saida.confirma();
}

} // namespace korvalib
