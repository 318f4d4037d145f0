/*
 * Holds the program's entry point and the shared helpers behind the suite: a message handler that
 * turns Qt warnings into test failures, and a log that writes model signals as short texts. The
 * handler is a plain function without an object, so its list and the handler it replaced live at
 * file scope. main chooses platform and drawing backend first, because Qt reads them when the
 * application and the first window are made.
 */
#include "MapModelsTestSupport.h"

#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QQuickWindow>

namespace kelda::test {

namespace {
QMutex s_mutex;
QStringList s_warnings;
QtMessageHandler s_previous = nullptr;

// Qt calls the handler on whichever thread logs, hence the mutex. It is released before the
// message is passed on, so the previous handler never runs under the lock.
void recordWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        QMutexLocker lock(&s_mutex);
        s_warnings << message;
    }
    // Still null if another thread logs between the installation in SetUp and the assignment of
    // its result.
    if (s_previous != nullptr) {
        s_previous(type, context, message);
    }
}

// A single row is written once: 3 and 3 give "3", 0 and 24 give "0-24".
std::string range(int first, int last) {
    return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}
} // namespace

void QtWarningsFail::SetUp() {
    takeWarnings();
    s_previous = qInstallMessageHandler(recordWarnings);
}

void QtWarningsFail::TearDown() {
    // The handler goes out first, so the list is judged after recording has ended.
    qInstallMessageHandler(s_previous);
    s_previous = nullptr;
    const QStringList warnings = takeWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

QStringList QtWarningsFail::takeWarnings() {
    QMutexLocker lock(&s_mutex);
    QStringList taken;
    taken.swap(s_warnings);
    return taken;
}

void ChangeLog::watch(QAbstractItemModel& model, const std::string& prefix, bool withRoles) {
    // The lambdas below capture this. Their connections end with this context object, which the
    // log owns, so a model that outlives the log does not call into it. The log must stay at its
    // address once it watches.
    auto context = std::make_unique<QObject>();
    const std::string p = prefix.empty() ? std::string() : prefix + " ";
    QObject::connect(
        &model, &QAbstractItemModel::dataChanged, context.get(),
        [this, p, withRoles](const QModelIndex& first, const QModelIndex& last, const QVector<int>& roles) {
            std::string event = p + "changed " + range(first.row(), last.row());
            if (withRoles) {
                event += " [";
                for (int i = 0; i < roles.size(); ++i) {
                    event += (i == 0 ? "" : " ") + std::to_string(roles[i]);
                }
                event += "]";
            }
            m_events.push_back(event);
        });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, context.get(),
                     [this, p](const QModelIndex&, int first, int last) {
                         m_events.push_back(p + "inserted " + range(first, last));
                     });
    // Noted before the rows go, so "removed" comes ahead of whatever the model signals while it
    // removes them.
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, context.get(),
                     [this, p](const QModelIndex&, int first, int last) {
                         m_events.push_back(p + "removed " + range(first, last));
                     });
    QObject::connect(&model, &QAbstractItemModel::modelReset, context.get(),
                     [this, p]() { m_events.push_back(p + "reset"); });
    m_contexts.push_back(std::move(context));
}

std::vector<std::string> ChangeLog::take() {
    std::vector<std::string> taken;
    taken.swap(m_events);
    return taken;
}

} // namespace kelda::test

// The offscreen platform keeps its screens until the process ends; those are Qt's, not ours, and would
// otherwise fail every run that checks for leaks, the listing of the tests at build time included.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:QPlatformScreen::QPlatformScreen\n";
}

int main(int argc, char** argv) {
    // The views are drawn offscreen wherever the tests run.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // No OpenGL offscreen: the scene graph draws in software.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
