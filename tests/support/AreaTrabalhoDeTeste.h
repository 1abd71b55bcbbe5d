#pragma once

#include <QByteArray>
#include <QString>

// While it lives, HOME is <pasta>/casa and XDG_CONFIG_HOME <pasta>/config, so the desktop
// folder is <pasta>/casa/Desktop and launchers never reach the real desktop.
class AreaTrabalhoDeTeste {
public:
    explicit AreaTrabalhoDeTeste(const QString &pasta);
    ~AreaTrabalhoDeTeste();
    AreaTrabalhoDeTeste(const AreaTrabalhoDeTeste &) = delete;
    AreaTrabalhoDeTeste &operator=(const AreaTrabalhoDeTeste &) = delete;

    // Host path of the launcher named nome.
    QString lancador(const QString &nome) const;

private:
    QString pasta;
    QByteArray casa, configuracao;
};
