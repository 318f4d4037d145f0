import QtQuick 2.11
import style 1.0

// Compass (north up) and zoom buttons of the map.
Column {
    id: control

    property real compassRotationDeg: 0
    readonly property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1

    signal setBearingNorth()
    signal zoomIn()
    signal zoomOut()

    spacing: 5 * uiScaleFactor

    component ZoomButton: Rectangle {
        id: button

        property alias mouseArea: area
        signal clicked()

        color: area.pressed ? Style.zoomButtonPressedColor : area.containsMouse ? Style.zoomButtonHoverColor
                                                                               : Style.zoomButtonColor
        border.width: 1
        border.color: Style.textColor

        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            onClicked: button.clicked()
        }
    }

    ZoomButton {
        objectName: "compassButton"
        width: 35 * control.uiScaleFactor
        height: width
        radius: width / 2
        onClicked: control.setBearingNorth()

        Image {
            anchors.centerIn: parent
            source: "qrc:/icons/CompassNeedle.png"
            width: sourceSize.width * (guiMgrModel.logicalDpi > Style.standardDesktopDpi ? 0.22 : 0.15)
            height: sourceSize.height * (guiMgrModel.logicalDpi > Style.standardDesktopDpi ? 0.22 : 0.15)
            rotation: control.compassRotationDeg
        }
    }

    ZoomButton {
        objectName: "zoomInButton"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 25 * control.uiScaleFactor
        height: width
        onClicked: control.zoomIn()

        Text {
            anchors.centerIn: parent
            text: "+"
            font.pixelSize: 14
            font.bold: true
            color: Style.textColor
        }
    }

    ZoomButton {
        objectName: "zoomOutButton"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 25 * control.uiScaleFactor
        height: width
        onClicked: control.zoomOut()

        Text {
            anchors.centerIn: parent
            text: "-"
            font.pixelSize: 14
            font.bold: true
            color: Style.textColor
        }
    }
}
