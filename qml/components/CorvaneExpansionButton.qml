import QtQuick 2.11
import QtQuick.Controls 2.4
import style 1.0

// A section header that opens and closes the section below it.
Item {
    id: root

    property real buttonWidth
    property string buttonText
    property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1
    property real expandButtonHeight: 32 * uiScaleFactor
    property bool sectionOpen: false

    signal expandButtonClicked()

    width: buttonWidth
    height: expandButtonHeight + separator.height

    Rectangle {
        id: separator
        width: parent.width
        height: 1
        color: "white"
    }

    Rectangle {
        anchors.top: separator.bottom
        width: parent.width
        height: root.expandButtonHeight
        color: Style.buttonColor

        Text {
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: root.buttonText
            textFormat: Text.PlainText
            color: Style.textColor
            font.pointSize: Style.fontSize
        }

        Text {
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: root.sectionOpen ? "\u02c5" : ">"
            textFormat: Text.PlainText
            color: Style.textColor
            font.pointSize: Style.fontSize
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                root.sectionOpen = !root.sectionOpen
                root.expandButtonClicked()
            }
        }
    }
}
