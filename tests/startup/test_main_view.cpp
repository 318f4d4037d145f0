/*
 * Tests how loadMainView ends for views that load and views that don't. Each test hands a URL to
 * loadAndCatchExit, which turns a requested process end into a return value, then checks that
 * value together with the captured log lines.
 */
#include "app/MainView.h"
#include "common/LogCapture.h"
#include "common/Platform.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QUrl>

namespace {

using namespace kelda;

struct Terminated {
    int code;
};

// Runs loadMainView with the process end replaced by an exception; -1 when it returned normally.
int loadAndCatchExit(const QUrl& url) {
    // Throwing leaves loadMainView at the point where the process would have ended, and unwinding
    // destroys the engine on the way to the catch.
    platform::setTerminateHook([](int code) { throw Terminated{code}; });
    int code = -1;
    try {
        QQmlApplicationEngine engine;
        loadMainView(engine, url);
    } catch (const Terminated& t) {
        code = t.code;
    }
    platform::setTerminateHook({});
    return code;
}

// The file is flushed and closed on return, before an engine reads it; `dir` must outlive the
// URL's use, since its destructor deletes the file.
QUrl writeView(const QTemporaryDir& dir, const char* name, const QByteArray& text) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return QUrl::fromLocalFile(path);
}

TEST(MainView, AViewWithoutARootObjectEndsTheProgramWithACritLineAndExitCode1) {
    QTemporaryDir views;
    // `nonsense:` has no value, so this file exists but does not parse, while the qrc URL names
    // nothing to open.
    const QUrl broken = writeView(views, "broken.qml", "import QtQml 2.15\nQtObject { nonsense: }\n");
    for (const QUrl& url : {QUrl(QStringLiteral("qrc:/views/missing.qml")), broken}) {
        SCOPED_TRACE(url.toString().toStdString());
        test::LogCapture log;
        EXPECT_EQ(loadAndCatchExit(url), 1);
        EXPECT_TRUE(log.lines().contains(QStringLiteral("CRIT : main() failed to load ") + url.toString()))
            << ::testing::PrintToString(log.lines());
    }
}

TEST(MainView, AViewWithARootObjectLetsStartUpGoOn) {
    QTemporaryDir views;
    test::LogCapture log;
    EXPECT_EQ(loadAndCatchExit(writeView(views, "plain.qml", "import QtQml 2.15\nQtObject {}\n")), -1);
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("CRIT"))) << line.toStdString();
    }
}

} // namespace
