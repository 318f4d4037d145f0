import QtQuick 2.11
import QtQuick.Controls 2.4
import style 1.0

// radioButtonClicked reports a choice, so clicking the button that is already chosen says nothing.
RadioButton {
    id: root

    property alias radioTextId: label
    property alias radioButtonText: label.text
    property alias radioButtonEnabled: root.enabled
    property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1
    property real buttonSize: 15 * uiScaleFactor
    property real fillMargin: 4 * uiScaleFactor
    property real indicatorLeftMargin: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? 8 : 0
    property bool checkedWhenPressed: false

    signal radioButtonClicked()

    onPressed: checkedWhenPressed = checked
    onClicked: {
        if (!checkedWhenPressed) {
            radioButtonClicked()
        }
    }

    indicator: Rectangle {
        x: root.leftPadding + root.indicatorLeftMargin
        y: (root.height - height) / 2
        width: root.buttonSize
        height: root.buttonSize
        radius: width / 2
        color: Style.radioInColor
        border.width: 1.5
        border.color: !root.enabled ? Style.radioDisabledColor : root.checked ? Style.terminalBlue : Style.radioOutColor

        Rectangle {
            anchors.fill: parent
            anchors.margins: root.fillMargin
            radius: width / 2
            color: Style.radioFillColor
            visible: root.checked
        }
    }

    contentItem: Text {
        id: label
        leftPadding: root.indicator.x + root.indicator.width + 5 - root.leftPadding
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        color: Style.textColor
        font.pointSize: Style.fontSize
    }
}
