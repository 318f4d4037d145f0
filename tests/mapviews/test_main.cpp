#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <gtest/gtest.h>

// Views need a GUI application. Offscreen (the default) only the software scene graph can draw them;
// under a display server (QT_QPA_PLATFORM=xcb, e.g. in Xvfb) the map's lines and areas are drawn too.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    if (qgetenv("QT_QPA_PLATFORM") == QByteArrayLiteral("offscreen")) {
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    }
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
