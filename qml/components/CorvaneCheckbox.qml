import QtQuick 2.11
import QtQuick.Controls 2.4
import style 1.0

// checkboxChecked follows every change of the checked state, also those made by the program, so an
// owner that ticks a box in code hears about it like a click.
Item {
    id: root

    property alias checkboxId: checkBox
    property int checkboxSize: 20
    property color checkMarkColor: Style.checkmarkEnabledColor
    property color checkMarkDisableColor: Style.checkmarkDisabledColor
    property color boxColor: Style.sidePanelColor
    property color boxBorderColor: Style.checkboxBorderEnabledColor
    property color boxBorderDisableColor: Style.checkboxBorderDisabledColor
    property bool blueBackground: false
    property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1

    signal checkboxChecked(bool checked)

    width: checkBox.width
    height: checkBox.height

    CheckBox {
        id: checkBox
        width: root.checkboxSize * root.uiScaleFactor
        height: width
        padding: 0
        spacing: 0
        onCheckedChanged: root.checkboxChecked(checked)

        indicator: Rectangle {
            width: checkBox.width
            height: checkBox.height
            readonly property bool filledBlue: root.blueBackground && checkBox.checked
            color: filledBlue ? Style.terminalBlue : root.boxColor
            border.width: filledBlue ? 0 : 2
            border.color: checkBox.enabled ? root.boxBorderColor : root.boxBorderDisableColor

            Text {
                anchors.centerIn: parent
                text: "\u2713"
                textFormat: Text.PlainText
                font.pointSize: 15
                color: checkBox.enabled ? root.checkMarkColor : root.checkMarkDisableColor
                visible: checkBox.checked
            }
        }
        contentItem: Item {}
    }
}
