import QtQuick 2.15
import QtQuick.Dialogs 1.3
import style 1.0

// The legend of the track class colours at the top of the map. It opens and closes on its header; a
// click on a swatch lets the operator pick a new colour for that class for the rest of the run.
Column {
    id: legend

    // `index` is the class code, a GuiMgrModel.ClassificationType value; 8 (NUM_TRACK_CLASSES) is
    // undeclared.
    signal colorSelected(int index, color color)

    readonly property var classes: [
        { name: "UAV", classIndex: 0 },
        { name: "UAV Multi-Rotor", classIndex: 1 },
        { name: "UAV Fixed Wing", classIndex: 2 },
        { name: "Walker", classIndex: 3 },
        { name: "Plane", classIndex: 4 },
        { name: "Bird", classIndex: 5 },
        { name: "Vehicle", classIndex: 6 },
        { name: "Clutter", classIndex: 7 },
        { name: "Undeclared", classIndex: 8 }
    ]
    readonly property bool open: panel.height !== 0

    width: header.width

    function toggle() {
        if (legend.open) {
            openAnimation.stop()
            closeAnimation.start()
        } else {
            closeAnimation.stop()
            openAnimation.start()
        }
    }

    Rectangle {
        id: header
        color: Style.backgroundColor
        width: headerText.implicitWidth + 20
        height: headerText.implicitHeight + 20 + separator.height + 10

        Text {
            id: headerText
            x: 10
            y: 10
            text: "Track Class Legend   " + (legend.open ? "\u02c5" : ">")
            font.family: Style.fontFamily
            font.pointSize: Style.fontSize
            font.bold: true
            color: Style.textColor
        }

        Rectangle {
            id: separator
            color: "white"
            height: 1
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.bottomMargin: 10
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: legend.toggle()
        }
    }

    Rectangle {
        id: panel
        color: Style.backgroundColor
        width: legend.width
        height: 0
        visible: false
        clip: true

        // Two columns: every swatch cell has the same width, so the names line up.
        Column {
            id: grid

            Repeater {
                model: legend.classes

                delegate: Row {
                    readonly property bool lastRow: index === legend.classes.length - 1

                    Item {
                        width: swatch.width + 20
                        height: swatch.height + 5 + (lastRow ? 10 : 5)

                        Rectangle {
                            id: swatch
                            objectName: "swatch" + classIndex
                            readonly property int classIndex: modelData.classIndex
                            x: 10
                            y: 5
                            width: 15
                            height: 15
                            color: Style.classifierColorPalette[classIndex]

                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: {
                                    colorDialog.target = swatch
                                    colorDialog.color = swatch.color
                                    colorDialog.open()
                                }
                            }
                        }
                    }

                    Item {
                        width: nameText.implicitWidth
                        height: nameText.implicitHeight + 5 + (lastRow ? 10 : 5)

                        Text {
                            id: nameText
                            y: 5
                            text: modelData.name
                            font.family: Style.fontFamily
                            font.pointSize: Style.fontSize
                            color: Style.textColor
                        }
                    }
                }
            }
        }
    }

    ParallelAnimation {
        id: closeAnimation
        NumberAnimation { target: panel; property: "height"; to: 0; duration: 100 }
        PropertyAnimation { target: panel; property: "visible"; from: true; to: false; duration: 50 }
    }

    ParallelAnimation {
        id: openAnimation
        NumberAnimation { target: panel; property: "height"; from: 0; to: grid.height; duration: 100 }
        PropertyAnimation { target: panel; property: "visible"; from: false; to: true; duration: 50 }
    }

    ColorDialog {
        id: colorDialog
        property Item target: null
        title: "Select a color"
        onAccepted: {
            if (target === null) {
                console.log("Color dialog opened without setting a target!")
                return
            }
            target.color = colorDialog.color
            legend.colorSelected(target.classIndex, colorDialog.color)
        }
    }
}
