import QtQuick 2.11
import QtQuick.Controls 2.4
import style 1.0

// The push button of the side panel, dialogs and settings. A disabled button still shows its tool
// tip, so its rectangle stays enabled and only the mouse area's reactions depend on enableButton.
Item {
    id: root

    property alias mouseAreaId: mouseArea
    property alias buttonTextId: buttonText
    property alias buttonRectId: corvaneButton
    property bool alignLeft: false
    property bool enableButton: true
    property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1
    property real corvButtonWidth: Style.buttonWidth * uiScaleFactor
    property bool disableOnRelease: false
    property bool toolTipEnable: false
    property string toolTipTxt
    property color buttonColor: Style.buttonColor

    // Lit while the pointer is over an enabled button, dropped on a release when disableOnRelease
    // is set (the button is about to be disabled by its owner).
    property bool hoverLit: false

    signal buttonClicked()

    width: corvButtonWidth
    height: corvaneButton.height

    Rectangle {
        id: corvaneButton
        width: root.corvButtonWidth
        height: buttonText.implicitHeight * 2
        color: !root.enableButton ? root.buttonColor
                                  : mouseArea.pressed ? Style.buttonPressedColor
                                                      : root.hoverLit ? Style.buttonHoverColor : root.buttonColor

        Text {
            id: buttonText
            text: "Button"
            textFormat: Text.PlainText
            font.pointSize: Style.fontSize
            font.capitalization: Font.AllUppercase
            color: root.enableButton ? Style.textColor : Style.buttonDisabledColor
            anchors.verticalCenter: parent.verticalCenter
            anchors.horizontalCenter: root.alignLeft ? undefined : parent.horizontalCenter
            anchors.left: root.alignLeft ? parent.left : undefined
            anchors.leftMargin: root.alignLeft ? 10 : 0
        }

        MouseArea {
            id: mouseArea
            anchors.fill: parent
            enabled: root.enableButton || root.toolTipEnable
            hoverEnabled: true
            cursorShape: root.enableButton ? Qt.PointingHandCursor : Qt.ArrowCursor
            onEntered: root.hoverLit = root.enableButton
            onExited: root.hoverLit = false
            onReleased: root.hoverLit = root.enableButton && containsMouse && !root.disableOnRelease
            onClicked: {
                if (root.enableButton) {
                    root.buttonClicked()
                }
            }
            onEnabledChanged: root.hoverLit = false
        }

        CorvaneToolTip {
            toolTipText: root.toolTipTxt
            visible: root.toolTipEnable && mouseArea.containsMouse
        }
    }
}
