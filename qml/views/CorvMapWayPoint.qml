import QtQuick 2.15
import QtLocation 5.15
import QtPositioning 5.15
import style 1.0

// A way point: a red dot with its label to the upper right.
MapItemGroup {
    id: wayPoint

    property Item mapView
    property string label: ""
    property var coordinate: QtPositioning.coordinate()
    readonly property real dotWidth: mapView ? mapView.wayPointRectangleWidth : 14

    visible: false

    function show(text, latitude, longitude) {
        label = text
        coordinate = QtPositioning.coordinate(latitude, longitude)
        visible = true
    }

    function hide() {
        visible = false
    }

    MapQuickItem {
        coordinate: wayPoint.coordinate
        anchorPoint.x: wayPoint.dotWidth / 2
        anchorPoint.y: wayPoint.dotWidth / 2
        sourceItem: Rectangle {
            width: wayPoint.dotWidth
            height: width
            radius: width / 2
            color: "red"
            border.width: 1
            border.color: Style.activeRadarTextColor
        }
    }

    MapQuickItem {
        coordinate: wayPoint.coordinate
        anchorPoint.x: -wayPoint.dotWidth / 2
        anchorPoint.y: wayPoint.dotWidth * 1.5
        sourceItem: Text {
            text: wayPoint.label
            textFormat: Text.PlainText
            font.bold: true
            font.pointSize: Style.mapFontSize
            color: "white"
            style: Text.Outline
            styleColor: "black"
        }
    }
}
