#pragma once

#include <QGenericPlugin>

namespace kelda::test {

// Loaded into the real program through Qt's generic plugin mechanism (QT_QPA_GENERIC_PLUGINS), it
// plays the operator: once the main window is shown it closes it, and keeps doing so every few hundred
// milliseconds, since a close during initialisation is ignored by design.
class WindowCloser : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "WindowCloser.json")

public:
    QObject* create(const QString& name, const QString& spec) override;
};

} // namespace kelda::test
