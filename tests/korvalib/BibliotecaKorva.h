#pragma once

#include "korvalib/korvalib.h"

namespace korva::teste {

// KorvaLib as a program uses it: the built library opened with dlopen and each export found
// by its name with dlsym, typed by the public header.
struct BibliotecaKorva {
    decltype(&::GeraMD5Arquivo) GeraMD5Arquivo;
    decltype(&::Assina_RSA_MD5) Assina_RSA_MD5;
    decltype(&::GeraEAD) GeraEAD;
    decltype(&::VerificaEAD) VerificaEAD;
    decltype(&::EncryptSTR) EncryptSTR;
    decltype(&::DecryptSTR) DecryptSTR;
    decltype(&::CriptoGrafa) CriptoGrafa;
    decltype(&::DescriptoGrafa) DescriptoGrafa;
    decltype(&::ExisteAtualizacao) ExisteAtualizacao;
    decltype(&::DefineToolButtons) DefineToolButtons;
    decltype(&::DefinePanelFlatButtons) DefinePanelFlatButtons;
    decltype(&::GetBuildInfo) GetBuildInfo;
    decltype(&::KorvaUltimoErro) KorvaUltimoErro;
};

// The library, opened on first use and kept open for the test program. A library that does
// not open or lacks an export ends the program with the reason.
const BibliotecaKorva &Korva();

// Paths of the built library and of the public key beside it.
const char *CaminhoKorvaLib();
const char *CaminhoChavePublica();

} // namespace korva::teste
