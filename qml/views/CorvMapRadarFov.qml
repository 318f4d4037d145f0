import QtQuick 2.15
import QtLocation 5.15
import QtPositioning 5.15
import style 1.0

// One radar's field of view on the map: the search area with its outline, range rings and radar
// label, and the aim-assist line. Everything follows the slot's radar view model's signals.
MapItemGroup {
    id: fov

    property int slot: 0
    property var radarModel: null
    property Item mapView
    property real labelHeading: 0
    readonly property bool shown: fovPolygon.visible
    readonly property alias polygon: fovPolygon
    readonly property alias outline: fovOutline
    readonly property alias rings: ringLine
    readonly property alias label: radarLabel
    readonly property alias aimAssist: aimLine

    function pairsToPath(list) {
        var path = []
        for (var i = 0; i + 1 < list.length; i += 2)
            path.push(QtPositioning.coordinate(list[i], list[i + 1]))
        return path
    }

    function rebuildRings(scale, force) {
        if (!radarModel || typeof radarModel.getRangeRings !== "function" || (!force && !fovPolygon.visible))
            return
        ringLine.path = pairsToPath(radarModel.getRangeRings(scale))
    }

    function redrawAimAssist() {
        if (aimLine.pathLength() > 0)
            aimLine.replaceCoordinate(0, aimLine.coordinateAt(0))
    }

    // The label sits 20 pixels from its point on the side the radar looks towards.
    function anchorLabel() {
        var bearing = mapView && mapView.baseMap ? mapView.baseMap.bearing : 0
        var angle = (450 - labelHeading + bearing) * Math.PI / 180
        radarLabel.anchorPoint.x = labelText.width / 2 - 20 * Math.cos(angle)
        radarLabel.anchorPoint.y = labelText.height / 2 + 20 * Math.sin(angle)
    }

    MapPolygon {
        id: fovPolygon
        color: "black"
        opacity: 0.1
        border.width: 0
        visible: false
    }

    MapPolyline {
        id: fovOutline
        line.color: "white"
        line.width: 1
        opacity: 0.5
        visible: fovPolygon.visible
    }

    MapPolyline {
        id: ringLine
        line.color: fov.mapView ? fov.mapView.rangeRingColor : "white"
        line.width: 1
        opacity: 0.2
        visible: fovPolygon.visible
    }

    MapQuickItem {
        id: radarLabel
        visible: fovPolygon.visible
        coordinate: QtPositioning.coordinate()
        sourceItem: Text {
            id: labelText
            text: "R" + (fov.slot + 1)
            font.bold: true
            font.pointSize: Style.mapFontSize
            color: Style.activeRadarTextColor
            style: Text.Outline
            styleColor: "black"

            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (fov.mapView && fov.mapView.baseMap)
                        fov.mapView.baseMap.bearing = fov.labelHeading
                }
            }
        }
    }

    MapPolyline {
        id: aimLine
        line.color: "red"
        line.width: 2
        visible: false
    }

    Connections {
        target: fov.radarModel
        ignoreUnknownSignals: true

        function onGuiConfigureFov(coordList) {
            var path = fov.pairsToPath(coordList)
            fovPolygon.path = path
            if (path.length > 0)
                path.push(path[0])
            fovOutline.path = path
            fov.labelHeading = fov.radarModel.heading !== undefined ? fov.radarModel.heading : 0
            if (typeof fov.radarModel.atRadarAzElR === "function")
                radarLabel.coordinate = fov.radarModel.atRadarAzElR(0, 0, 50)
            fov.anchorLabel()
            fov.rebuildRings(fov.mapView ? fov.mapView.scale.scaleValue : 0, true)
        }
        function onGuiDisplayFov(show) {
            fovPolygon.visible = show
        }
        function onGuiClearFov() {
            fovPolygon.path = []
            fovOutline.path = []
            ringLine.path = []
            fovPolygon.visible = false
        }
        function onGuiDisplayAimAssist(show, coordList) {
            aimLine.path = []
            aimLine.visible = show
            aimLine.path = fov.pairsToPath(coordList)
        }
    }
}
