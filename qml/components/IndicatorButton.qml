import QtQuick 2.11
import QtQuick.Controls 2.4
import style 1.0

// A round lamp; enlarged draws attention to a slot whose data stopped.
Item {
    id: root

    property alias indicatorColor: lamp.color
    property bool enlarged: false
    property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1

    width: (enlarged ? 14 : 12) * uiScaleFactor
    height: width

    Rectangle {
        id: lamp
        anchors.fill: parent
        radius: width / 2
        border.width: 2
        border.color: Style.buttonColor
    }
}
