#pragma once

// The thread-local block of the library that tests/sanitizador loads with dlopen: three
// pointers, so that glibc allocates each thread's block with malloc(24) on its first use.
namespace korva::teste {
inline constexpr int kPonteirosNoBloco = 3;
}

// Keeps `p` in the calling thread's block only and returns the block's address.
using GuardaNoBlocoTLS = void *(*)(void *p);
