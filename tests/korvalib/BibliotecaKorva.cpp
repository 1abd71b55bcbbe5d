#include "tests/korvalib/BibliotecaKorva.h"

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

namespace korva::teste {

namespace {

[[noreturn]] void Falha(const char *motivo) {
    std::fprintf(stderr, "KorvaLib: %s\n", motivo);
    std::abort();
}

template <typename Funcao> void Resolve(void *biblioteca, const char *nome, Funcao &funcao) {
    void *simbolo = dlsym(biblioteca, nome);
    if (!simbolo)
        Falha(dlerror());
    funcao = reinterpret_cast<Funcao>(simbolo);
}

BibliotecaKorva AbreBiblioteca() {
    void *biblioteca = dlopen(CaminhoKorvaLib(), RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca)
        Falha(dlerror());
    BibliotecaKorva k{};
    Resolve(biblioteca, "GeraMD5Arquivo", k.GeraMD5Arquivo);
    Resolve(biblioteca, "Assina_RSA_MD5", k.Assina_RSA_MD5);
    Resolve(biblioteca, "GeraEAD", k.GeraEAD);
    Resolve(biblioteca, "VerificaEAD", k.VerificaEAD);
    Resolve(biblioteca, "EncryptSTR", k.EncryptSTR);
    Resolve(biblioteca, "DecryptSTR", k.DecryptSTR);
    Resolve(biblioteca, "CriptoGrafa", k.CriptoGrafa);
    Resolve(biblioteca, "DescriptoGrafa", k.DescriptoGrafa);
    Resolve(biblioteca, "ExisteAtualizacao", k.ExisteAtualizacao);
    Resolve(biblioteca, "DefineToolButtons", k.DefineToolButtons);
    Resolve(biblioteca, "DefinePanelFlatButtons", k.DefinePanelFlatButtons);
    Resolve(biblioteca, "GetBuildInfo", k.GetBuildInfo);
    Resolve(biblioteca, "KorvaUltimoErro", k.KorvaUltimoErro);
    return k;
}

} // namespace

const BibliotecaKorva &Korva() {
    static const BibliotecaKorva biblioteca = AbreBiblioteca();
    return biblioteca;
}

const char *CaminhoKorvaLib() {
    return KORVALIB_ARQUIVO;
}

const char *CaminhoChavePublica() {
    return KORVALIB_CHAVE_PUBLICA;
}

} // namespace korva::teste
