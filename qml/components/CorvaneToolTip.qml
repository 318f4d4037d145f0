import QtQuick 2.11
import QtQuick.Controls 2.4
import style 1.0

ToolTip {
    id: toolTip

    property alias toolTipId: toolTip
    property string toolTipText

    visible: false
    contentItem: Text {
        text: toolTip.toolTipText
        textFormat: Text.PlainText
        font.pointSize: Style.fontSize
        font.family: Style.fontFamily
        color: Style.textColor
    }
    background: Rectangle {
        color: Style.toolbarColor
    }
}
