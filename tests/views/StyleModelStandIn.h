#pragma once

#include <QObject>
#include <QString>

namespace kelda::test {

// The members of the GUI model that the style and the common controls read, with a logical DPI the
// test chooses: the real model takes it from the screen.
class StyleModelStandIn : public QObject {
    Q_OBJECT
    Q_PROPERTY(double logicalDpi READ logicalDpi CONSTANT)

public:
    explicit StyleModelStandIn(double logicalDpi) : m_logicalDpi(logicalDpi) {}

    double logicalDpi() const { return m_logicalDpi; }
    Q_INVOKABLE QString getAppVersion() const { return QStringLiteral("0.0.0"); }
    Q_INVOKABLE QString getAppPlatform() const { return QStringLiteral("test"); }

private:
    double m_logicalDpi;
};

} // namespace kelda::test
