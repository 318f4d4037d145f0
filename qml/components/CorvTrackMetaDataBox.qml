import QtQuick 2.15
import Lumetra 1.0
import style 1.0

// The label box beside a track's head, showing the row's label text. A click cycles the label; in
// engineering mode a Ctrl-click with a class chosen writes a label artifact for the track instead.
Rectangle {
    id: box

    property int radarIdx: 0
    property string radarName: "insert radar name"
    property bool artifactWritten: false

    readonly property bool empty: contents.width === 0 && contents.height === 0

    visible: model.state !== TrackMetaDataModel.NONE
    color: Style.blackBackgroundColor
    radius: 3
    width: empty ? 0 : contents.width + 10
    height: empty ? 0 : contents.height + 4

    function handleClick(modifiers) {
        if (guiMgrModel.engMode && guiMgrModel.selectedLabel !== "" && (modifiers & Qt.ControlModifier)) {
            guiMgrModel.generateLabel(model.time, model.id, box.radarIdx, Style.appVersion)
            box.artifactWritten = true
            return
        }
        model.state = (model.state + 1) % TrackMetaDataModel.NUM_META_DATA_STATES
        guiMgr.raise("MetaDataStateChanged")
    }

    Item {
        id: contents
        anchors.centerIn: parent
        width: Math.max(checkMark.width, label.width)
        height: checkMark.height + label.height

        Image {
            id: checkMark
            x: 0
            y: 0
            width: box.artifactWritten ? 18 : 0
            height: width
            source: box.artifactWritten ? "qrc:/icons/GreenCheckmark.png" : ""
        }

        Text {
            id: label
            x: 0
            y: checkMark.height
            height: text.length === 0 ? 0 : implicitHeight
            text: model.dispStr
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            font.family: Style.fontFamily
            font.pointSize: Style.fontSize
            font.bold: true
            color: Style.textColor
        }
    }

    MouseArea {
        anchors.fill: parent
        // An item of size 0 still contains its origin.
        enabled: !box.empty
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.PointingHandCursor
        propagateComposedEvents: true
        onClicked: {
            mouse.accepted = true
            box.handleClick(mouse.modifiers)
        }
    }
}
