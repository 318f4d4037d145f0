import QtQuick 2.11
import QtQuick.Controls 2.4
import style 1.0

// A text that acts as a button (the playback controls' symbols).
Text {
    id: root

    property alias textId: root
    property string textString
    property bool enableButton: true
    property int fontSize: 30

    signal buttonClicked()

    text: textString
    textFormat: Text.PlainText
    font.family: Style.fontFamily
    font.pointSize: fontSize
    verticalAlignment: Text.AlignVCenter
    color: !enableButton ? Style.textDisabledColor
                         : mouseArea.pressed ? Style.textButtonPressedColor
                                             : mouseArea.containsMouse ? Style.textButtonHoverColor : Style.textColor

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        enabled: root.enableButton
        hoverEnabled: true
        cursorShape: root.enableButton ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.buttonClicked()
    }
}
