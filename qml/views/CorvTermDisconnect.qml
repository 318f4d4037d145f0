import QtQuick 2.11
import QtQuick.Controls 2.4
import style 1.0

// The terminal's page while no radar is available.
Item {
    id: root

    property string txt
    property real textFontSize: Style.fontSize

    ScrollView {
        id: scroll
        anchors.fill: parent
        clip: true

        Text {
            width: scroll.availableWidth
            height: scroll.availableHeight
            text: root.txt
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            color: Style.textColor
            font.pointSize: root.textFontSize
        }
    }
}
