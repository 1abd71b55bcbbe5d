#include "tests/korvalib/BibliotecaKorva.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace korva::teste {

namespace {

[[noreturn]] void falha(const char *motivo) {
    std::fprintf(stderr, "KorvaLib: %s\n", motivo);
    std::abort();
}

template <typename Funcao> void resolve(void *biblioteca, const char *nome, Funcao &funcao) {
    void *simbolo = dlsym(biblioteca, nome);
    if (!simbolo)
        falha(dlerror());
    funcao = reinterpret_cast<Funcao>(simbolo);
}

BibliotecaKorva abre() {
    void *biblioteca = dlopen(CaminhoKorvaLib(), RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca)
        falha(dlerror());
    BibliotecaKorva k{};
    resolve(biblioteca, "GeraMD5Arquivo", k.GeraMD5Arquivo);
    resolve(biblioteca, "Assina_RSA_MD5", k.Assina_RSA_MD5);
    resolve(biblioteca, "GeraEAD", k.GeraEAD);
    resolve(biblioteca, "VerificaEAD", k.VerificaEAD);
    resolve(biblioteca, "EncryptSTR", k.EncryptSTR);
    resolve(biblioteca, "DecryptSTR", k.DecryptSTR);
    resolve(biblioteca, "CriptoGrafa", k.CriptoGrafa);
    resolve(biblioteca, "DescriptoGrafa", k.DescriptoGrafa);
    resolve(biblioteca, "ExisteAtualizacao", k.ExisteAtualizacao);
    resolve(biblioteca, "DefineToolButtons", k.DefineToolButtons);
    resolve(biblioteca, "DefinePanelFlatButtons", k.DefinePanelFlatButtons);
    resolve(biblioteca, "GetBuildInfo", k.GetBuildInfo);
    resolve(biblioteca, "KorvaUltimoErro", k.KorvaUltimoErro);
    return k;
}

} // namespace

const BibliotecaKorva &Korva() {
    static const BibliotecaKorva biblioteca = abre();
    return biblioteca;
}

const char *CaminhoKorvaLib() {
    return KORVALIB_ARQUIVO;
}

const char *CaminhoChavePublica() {
    return KORVALIB_CHAVE_PUBLICA;
}

} // namespace korva::teste
