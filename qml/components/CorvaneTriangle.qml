import QtQuick 2.15
import Lumetra 1.0
import style 1.0

// The head of a track: a triangle in the track's class colour that points down before the map turns
// it to the track's heading. A click cycles the track's label: short, full, none.
Item {
    id: triangle

    readonly property real scaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? 1.5 : 1
    property real xpos: 0
    property real ypos: 1
    property color trackColor
    property color borderColor

    width: 13 * scaleFactor
    height: 24 * scaleFactor

    onTrackColorChanged: canvas.requestPaint()

    function cycleLabel() {
        var next = model.state + 1
        if (model.state === TrackMetaDataModel.NONE) {
            // The operator now owns the label's visibility; an empty short label is not worth a click.
            model.autoHidden = false
            if (!(guiMgrModel.metaDataMask > 0))
                next += 1
        }
        model.state = next % TrackMetaDataModel.NUM_META_DATA_STATES
        guiMgr.raise("MetaDataStateChanged")
    }

    Canvas {
        id: canvas
        anchors.fill: parent
        antialiasing: true
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = 1
            ctx.strokeStyle = triangle.borderColor
            ctx.fillStyle = triangle.trackColor
            ctx.beginPath()
            ctx.moveTo(triangle.xpos, triangle.ypos)
            ctx.lineTo(triangle.xpos + width / 2, triangle.ypos + height)
            ctx.lineTo(triangle.xpos + width, triangle.ypos)
            ctx.closePath()
            ctx.fill()
            ctx.stroke()
        }
    }

    Rectangle {
        id: clickArea
        color: "transparent"
        width: triangle.width + 16
        height: triangle.height + 30
        anchors.horizontalCenter: triangle.horizontalCenter
        anchors.bottom: triangle.bottom
        anchors.bottomMargin: -10

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
            cursorShape: Qt.PointingHandCursor
            onClicked: triangle.cycleLabel()
        }
    }
}
