#include "WindowCloser.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace kelda::test {

QObject* WindowCloser::create(const QString&, const QString&) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible()) {
                window->close(); // the same close event as the window's close button
            }
        }
    });
    timer->start(300);
    return timer;
}

} // namespace kelda::test
