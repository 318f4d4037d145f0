#pragma once

#include "common/FrameworkTest.h"
#include "models/guimgr/ConfigTableModel.h"
#include "models/guimgr/GuiMgrModel.h"
#include "models/maptracks/MapModelTypes.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Readable QML values in assertion messages.
inline void PrintTo(const QVariant& v, std::ostream* os) {
    *os << v.typeName() << '(' << v.toString().toStdString() << ')';
}

namespace kelda::test {

// Qt's messages that come from QML: loading errors, binding and type errors, console output.
inline QStringList qmlMessages(const QStringList& messages) {
    QStringList result;
    for (const QString& m : messages) {
        if (m.contains(QLatin1String("qrc:/")) || m.contains(QLatin1String(".qml")) ||
            m.contains(QLatin1String("QQml")) || m.contains(QLatin1String("QML"))) {
            result << m;
        }
    }
    return result;
}

// The QML types the program registers before it loads the main window.
inline void registerProgramTypes() {
    static const bool registered = [] {
        qmlRegisterUncreatableType<GuiMgrModel>("GuiMgrModel", 1, 0, "GuiMgrModel",
                                                QStringLiteral("enums only"));
        ConfigTableModel::registerTypes();
        // The map's track heads and labels use the map models' types.
        registerMapModelTypes();
        return true;
    }();
    (void)registered;
}

// A QML engine that resolves the program's modules and views from its resources, with the given
// objects as context properties. Objects are created from QML text as if it were a file of the views
// folder, so the views can be used by their names.
class QmlHarness {
public:
    QmlHarness() {
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        // The file dialogs keep their last folders in the application's settings, which need the
        // organisation's name as the program gives it; tests keep theirs apart from the user's.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Corvane Corp."));
    }

    void setContextProperty(const char* name, QObject* object) {
        m_engine.rootContext()->setContextProperty(QString::fromLatin1(name), object);
    }

    // The created object, or null with the errors added as a failure. Every QML message while it is
    // created fails the test too.
    QObject* create(const QByteArray& qml) {
        QtMessageCapture capture;
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/views/TestView.qml")));
        QObject* object = component.create();
        if (!object) {
            ADD_FAILURE() << component.errorString().toStdString() << "\n" << qml.toStdString();
            return nullptr;
        }
        object->setParent(&m_engine);
        QCoreApplication::processEvents();
        const QStringList messages = qmlMessages(capture.messages());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        return object;
    }

    // The view at `url` (a window is shown as it declares itself), or null with the errors as a failure.
    QObject* load(const QUrl& url) {
        QQmlComponent component(&m_engine, url);
        QObject* object = component.create();
        if (!object) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        object->setParent(&m_engine);
        return object;
    }

    // `qml` placed in a shown window of the given size, for tests that point and click.
    QQuickItem* createShown(const QByteArray& qml, int width = 400, int height = 300) {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(width, height);
        auto* item = qobject_cast<QQuickItem*>(create(qml));
        if (item) {
            item->setParentItem(m_window->contentItem());
            m_window->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        }
        return item;
    }

    QQuickWindow* window() const { return m_window.get(); }
    QQmlEngine& engine() { return m_engine; }

private:
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

// The centre of `item` in its window's coordinates.
inline QPoint centreOf(const QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The innermost visible item at `point` of `window`, the one on top there.
inline QQuickItem* itemAt(QQuickWindow* window, QPointF point) {
    QQuickItem* item = window->contentItem();
    while (QQuickItem* child = item->childAt(item->mapFromScene(point).x(), item->mapFromScene(point).y())) {
        item = child;
    }
    return item;
}

} // namespace kelda::test
