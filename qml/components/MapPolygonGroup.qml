import QtQuick 2.15
import QtLocation 5.15
import QtPositioning 5.15
import style 1.0

// One polygon zone: its area, the line drawn so far while it is being drawn, and its point markers.
MapItemGroup {
    id: group

    property alias polygon: zonePolygon
    property alias polyline: drawLine
    property real opacityValue: 0.1
    property var polyModel: null
    property bool editingPolygon: false
    property color polyColor: "white"
    property color borderColor: Style.mapPolygonBorderBlack1
    property bool showMarkers: false

    signal markerSelected(int selectedIndex)

    MapPolygon {
        id: zonePolygon
        border.color: group.borderColor
        border.width: 1
        color: group.polyColor
        opacity: group.opacityValue
    }

    MapPolyline {
        id: drawLine
        line.color: Style.mapPolygonBorderBlack1
        line.width: 1
    }

    MapItemView {
        model: group.polyModel
        delegate: MapQuickItem {
            coordinate: QtPositioning.coordinate(model.latitude, model.longitude)
            visible: group.showMarkers
            anchorPoint.x: 5
            anchorPoint.y: 5
            sourceItem: Rectangle {
                width: 10
                height: 10
                radius: 5
                color: "white"
                border.color: "black"

                MouseArea {
                    anchors.fill: parent
                    enabled: group.editingPolygon
                    cursorShape: group.editingPolygon ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onPressed: {
                        group.markerSelected(index)
                        // The layer below takes the moves of the drag.
                        mouse.accepted = false
                    }
                }
            }
        }
    }
}
