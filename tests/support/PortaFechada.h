#pragma once

namespace korva::teste {

// A port of the loopback interface where nothing listens: one the system has just handed out
// and taken back, so no fixed number that another program may hold.
int PortaFechada();

} // namespace korva::teste
