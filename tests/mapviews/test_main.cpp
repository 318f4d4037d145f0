#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <gtest/gtest.h>

// The offscreen platform keeps its screens until the process ends, and Qt Quick the images the map's
// controls showed (their image data, pixmaps and weak pointers, allocated inside Qt where the stacks the
// sanitizer records end); those are Qt's, not ours, and would otherwise fail every run that checks for
// leaks, the listing of the tests at build time included.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QImageData::create\n"
           "leak:QPlatformIntegration::createPlatformPixmap\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:libQt5Quick.so\n";
}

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
