import QtQuick 2.11
import QtQuick.Controls 2.4
import style 1.0

Item {
    id: root

    property alias textFieldId: textField
    property string hintText
    property bool textReadOnly: false
    property real fieldWidth
    property bool toolTipEnable: false
    property string toolTipTxt
    property bool fieldEnabled: true
    property bool useUiScaling: true
    property int borderWidth: 2
    property int borderRadius: 2
    property alias backgroundColor: fieldBackground.color
    property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1

    signal editDone()
    signal txtChanged()
    signal mouseEntered()
    signal mouseExited()
    signal buttonClicked()

    width: textField.width
    height: textField.height

    TextField {
        id: textField
        width: root.useUiScaling ? root.fieldWidth * root.uiScaleFactor : root.fieldWidth
        placeholderText: root.hintText
        readOnly: root.textReadOnly
        enabled: root.fieldEnabled
        selectByMouse: true
        activeFocusOnTab: true
        hoverEnabled: true
        font.pointSize: Style.fontSize
        color: enabled ? Style.textColor : Style.textGrayColor
        placeholderTextColor: Style.textGrayColor
        selectionColor: Style.terminalBlue
        onEditingFinished: root.editDone()
        onTextChanged: root.txtChanged()
        onHoveredChanged: hovered ? root.mouseEntered() : root.mouseExited()
        onPressed: root.buttonClicked()
        // Tabbing into a field selects its whole text, ready to be typed over.
        onActiveFocusChanged: {
            if (activeFocus && (focusReason === Qt.TabFocusReason || focusReason === Qt.BacktabFocusReason)) {
                selectAll()
            }
        }

        background: Rectangle {
            id: fieldBackground
            color: Style.backgroundColor
            border.width: root.borderWidth
            border.color: textField.enabled ? Style.textFieldEnabledColor : Style.textFieldDisabledColor
            radius: root.borderRadius
        }

        CorvaneToolTip {
            toolTipText: root.toolTipTxt
            visible: root.toolTipEnable && textField.hovered
        }
    }
}
