#include "korvalib/ead/ArquivoEAD.h"

#include "korvalib/ead/ArquivoSubstituto.h"
#include "korvalib/ead/AssinaturaRsa.h"
#include "korvalib/ead/LeituraArquivo.h"
#include "korvalib/ead/Md5Paralelo.h"
#include "korvalib/ead/NormalizaLinhas.h"

namespace korvalib {

void GeraArquivoEAD(const korva::CaminhoLocal &origem, const korva::CaminhoLocal &destino) {
    const bool copia = !origem.vazio();
    NormalizaLinhas linhas(copia ? NormalizaLinhas::Regra::LeituraTexto
                                 : NormalizaLinhas::Regra::ListaLinhas);
    ArquivoSubstituto saida(destino);
    // The digest of each piece is worked out while the next one is read and written.
    Md5Paralelo md5;
    std::string texto;
    const auto grava = [&] {
        saida.escreve(texto);
        texto = md5.adiciona(std::move(texto));
    };
    PercorreArquivo(copia ? origem : destino, Acesso::Compartilhado, [&](std::string bloco) {
        linhas.processa(bloco, texto);
        grava();
        return bloco;
    });
    linhas.termina(texto);
    grava();
    texto = "EAD" + AssinaRsaMd5(BlocoDigest(md5.finaliza())) + "\r\n";
    saida.escreve(texto);
    saida.confirma();
}

} // namespace korvalib
