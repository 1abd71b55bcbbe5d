#include "Compactador.h"

namespace korva {
struct Compactador::Estado {};
Compactador::Compactador(QString a, QString p) : arquivo(std::move(a)), pastaBase(std::move(p)) {}
Compactador::~Compactador() = default;
void Compactador::Abre() { throw ErroCompactacao("not yet"); }
void Compactador::ExtraiArquivos(const QString &) { throw ErroCompactacao("not yet"); }
void Compactador::Fecha() {}
bool CasaMascara(const QString &, const QString &) { return false; }
} // namespace korva
