import QtQuick 2.11
import QtQuick.Controls 2.4
import style 1.0

// The configuration window; its pages come with the settings views.
ApplicationWindow {
    property bool showWarningMsg: false

    title: qsTr("Configuration")
    visible: false
    color: Style.backgroundColor
}
