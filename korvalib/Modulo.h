#pragma once

namespace korvalib {

// The library within the process that loads it. Made when the library is loaded, before any
// export runs: it installs the library's own application object (distinct from the caller's;
// its message boxes and modal windows go through it). Released when the library is unloaded,
// in reverse order. Nothing here needs a QApplication: windows are made only inside calls.
// Units that keep state between calls (the error services' texts, the e-mail composer's
// settings) hold it here, so that it is made empty at load and released at unload.
class Modulo {
public:
    Modulo();
    ~Modulo();
    Modulo(const Modulo &) = delete;
    Modulo &operator=(const Modulo &) = delete;
};

} // namespace korvalib
