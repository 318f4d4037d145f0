import QtQuick 2.11
import style 1.0

// The scale bar: a bar of a round length with its text, fitted to the map under it.
Item {
    id: mapScale

    // Metres of the bar; -1 before the first calculation.
    property real scaleValue: -1
    readonly property string scaleText: scaleTextId.text
    readonly property var lengths: [5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000,
        200000, 500000, 1000000, 2000000]

    width: row.width
    height: Math.max(row.height, scaleTextId.height)
    visible: scaleTextId.text !== "0 m"

    // The round length shown for a distance of `d` metres: the first whose midpoint with the next lies
    // above it.
    function roundLength(d) {
        for (var i = 0; i < lengths.length - 1; ++i) {
            if (d < (lengths[i] + lengths[i + 1]) / 2)
                return lengths[i]
        }
        return lengths[lengths.length - 1]
    }

    function formatLength(metres) {
        if (metres > 1000) {
            var km = metres > 100000 ? Math.round(metres / 1000) : Math.round(metres / 100) / 10
            return km.toString() + " km"
        }
        return metres.toString() + " m"
    }

    function calculateScale(map) {
        var y = mapScale.y
        var from = map.toCoordinate(Qt.point(0, y), false)
        var to = map.toCoordinate(Qt.point(2 * scaleImage.sourceSize.width, y), false)
        var d = (from.isValid && to.isValid) ? Math.round(from.distanceTo(to)) : 0
        var length = 0
        var factor = 1
        if (d > 0) {
            length = roundLength(d)
            factor = length / d
        }
        scaleValue = length
        scaleTextId.text = formatLength(length)
        scaleImage.width = Math.max(0, scaleImage.sourceSize.width * 2 * factor - 2 * leftEnd.sourceSize.width)
    }

    Text {
        id: scaleTextId
        anchors.right: row.left
        anchors.rightMargin: 5
        anchors.verticalCenter: row.verticalCenter
        text: "0 m"
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.bold: true
        color: "white"
        style: Text.Outline
        styleColor: "black"
    }

    Row {
        id: row
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Image {
            id: leftEnd
            source: "qrc:/icons/ScaleEnd.png"
        }
        Image {
            id: scaleImage
            source: "qrc:/icons/Scale.png"
            fillMode: Image.Stretch
            height: sourceSize.height
            anchors.bottom: leftEnd.bottom
        }
        Image {
            source: "qrc:/icons/ScaleEnd.png"
        }
    }
}
