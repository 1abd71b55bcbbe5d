#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace korva::teste {

// Captures what is logged while it lives, as "<category>: <text>" lines, and still lets
// nothing through to the terminal; the previous handler comes back afterwards. Debug output is
// enabled for the korva.* categories meanwhile.
class RegistroCapturado {
public:
    RegistroCapturado();
    ~RegistroCapturado();
    RegistroCapturado(const RegistroCapturado &) = delete;
    RegistroCapturado &operator=(const RegistroCapturado &) = delete;

    const QStringList &linhas() const;

private:
    QtMessageHandler anterior;
};

} // namespace korva::teste
