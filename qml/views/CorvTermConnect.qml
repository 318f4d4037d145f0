import QtQuick 2.11
import QtQuick.Controls 2.4
import style 1.0

// One radar slot's page of the terminal: its command-line output and its log, one shown at a time.
// The output area's text follows txtCmd, so a new title starts the page afresh while the same title
// keeps what the page holds.
Item {
    id: root

    property alias swipeId: swipe
    // The output area itself, which the window appends to.
    property alias txtAreaId: cmdPage.area
    property real textFontSize: Style.fontSize
    property string txtCmd
    property string txtLog
    property int currentIdx: 0
    property real swipeHeight
    property real swipeWidth

    width: swipeWidth
    height: swipeHeight

    component OutputArea: ScrollView {
        property alias area: textArea
        property alias text: textArea.text
        clip: true
        // Lines wrap at the page's width instead of widening the page.
        contentWidth: availableWidth
        background: Rectangle {
            color: Style.backgroundColor
        }

        TextArea {
            id: textArea
            readOnly: true
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            // Replies come from the radar: never markup.
            textFormat: TextEdit.PlainText
            color: Style.textColor
            selectionColor: Style.terminalBlue
            font.pointSize: root.textFontSize
            background: Rectangle {
                color: Style.backgroundColor
            }
        }
    }

    SwipeView {
        id: swipe
        anchors.fill: parent
        interactive: false
        clip: true
        currentIndex: root.currentIdx

        OutputArea {
            id: cmdPage
            text: root.txtCmd
        }
        OutputArea {
            text: root.txtLog
        }
    }
}
