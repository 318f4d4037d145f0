import QtQuick 2.15
import style 1.0
import "qrc:/components"

// Heads and label boxes of a radar's tracks side by side, as the map places them for each row.
Rectangle {
    width: 420
    height: 480
    color: "#5a6a5a"

    Row {
        x: 20
        y: 20
        spacing: 30

        Repeater {
            model: trackMetaModel

            delegate: Column {
                objectName: "track" + model.id
                spacing: 16

                CorvaneTriangle {
                    objectName: "head"
                    anchors.horizontalCenter: parent.horizontalCenter
                    trackColor: Style.classifierColorPalette[Math.min(model.trackColor, 8)]
                    borderColor: "black"
                    rotation: model.heading + 180
                }

                CorvTrackMetaDataBox {
                    objectName: "box"
                    radarIdx: 1
                    radarName: "R2"
                }
            }
        }
    }
}
