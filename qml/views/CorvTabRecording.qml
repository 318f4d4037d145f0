import QtQuick 2.11
import QtQuick.Controls 2.4
import style 1.0

// A recording tab kept for a later release: only its title, centred. Nothing opens it yet.
Item {
    id: tab

    readonly property alias title: title

    ScrollView {
        id: scroll
        anchors.fill: parent
        clip: true
        contentWidth: availableWidth
        contentHeight: availableHeight

        Item {
            width: scroll.availableWidth
            height: scroll.availableHeight

            Text {
                id: title
                anchors.centerIn: parent
                text: "Recording View"
                textFormat: Text.PlainText
                font.pointSize: Style.fontSize
                font.family: Style.fontFamily
                color: Style.textColor
            }
        }
    }
}
