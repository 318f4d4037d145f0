#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <gtest/gtest.h>

// The offscreen platform keeps its screens until the process ends; those are Qt's, not ours, and would
// otherwise fail every run that checks for leaks, the listing of the tests before a run included.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:QPlatformScreen::QPlatformScreen\n";
}

// Views need a GUI application; offscreen, only the software scene graph can draw them.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
