import QtQuick 2.15
import QtLocation 5.15
import QtPositioning 5.15
import components 1.0
import style 1.0

// Zone masks of the four radars as sectors, the polygon zones above them, and the drawing and
// dragging of polygon points.
Map {
    id: zoneLayer

    property Item mapView
    property int polygonZoneListIndex: 0
    readonly property real polyzone_agl_max_m: 1000000
    property bool trackPointer: false
    readonly property var polygonModel: guiMgrModel.polygonZoneMaskModel ? guiMgrModel.polygonZoneMaskModel : null
    readonly property alias tooltip: tooltipText

    signal addPolygonMarker(var coord, bool markerAdded)
    signal movePolygonMarker(int markerIndex, var coord)

    anchors.fill: parent
    plugin: Plugin { name: "itemsoverlay" }
    gesture.enabled: false
    color: "transparent"
    copyrightsVisible: false
    center: mapView && mapView.baseMap ? mapView.baseMap.center : QtPositioning.coordinate()
    zoomLevel: mapView && mapView.baseMap ? mapView.baseMap.zoomLevel : 14
    tilt: mapView && mapView.baseMap ? mapView.baseMap.tilt : 0
    bearing: mapView && mapView.baseMap ? mapView.baseMap.bearing : 0
    fieldOfView: mapView && mapView.baseMap ? mapView.baseMap.fieldOfView : 45

    function zoneFill(slot, row) {
        if (row.currentlySel)
            return ["skyblue", Style.mapPolygonBorderBlack4]
        if (!row.enabled)
            return ["transparent", Style.mapPolygonBorderBlack5]
        if (row.maskType === 1) {
            var model = mapView.radarModels[slot]
            var white = mapView.radarConnected(slot) && model && !model.zoneHardOption
            return [white ? "white" : "black", Style.mapPolygonBorderBlack2]
        }
        if (row.maskType === 2)
            return [row.alerted ? "red" : "yellow", Style.mapPolygonBorderBlack3]
        return ["white", Style.mapPolygonBorderBlack1]
    }

    function polygonFill(row) {
        if (row.currentlySelected)
            return ["skyblue", Style.mapPolygonBorderBlack2]
        if (!row.enabled)
            return ["transparent", Style.mapPolygonBorderBlack3]
        if (row.agl_m < polyzone_agl_max_m)
            return ["#e3acfe", Style.mapPolygonBorderBlack1]
        return ["white", Style.mapPolygonBorderBlack1]
    }

    function pairsToPath(list) {
        var path = []
        for (var i = 0; i + 1 < list.length; i += 2)
            path.push(QtPositioning.coordinate(list[i], list[i + 1]))
        return path
    }

    Repeater {
        model: 4
        Item {
            id: zoneSlot
            property int slot: index
            property var radarModel: zoneLayer.mapView ? zoneLayer.mapView.radarModels[index] : null
            property bool calculated: false
            Connections {
                target: zoneSlot.radarModel
                ignoreUnknownSignals: true
                function onGuiCalculateZoneMask(show) {
                    zoneSlot.calculated = show
                }
            }
            Component.onCompleted: {
                if (radarModel && radarModel.zoneMaskModel)
                    zoneLayer.addMapItemView(zoneView.createObject(zoneLayer, {slotItem: zoneSlot}))
            }
        }
    }

    Component {
        id: zoneView
        MapItemView {
            property Item slotItem
            model: slotItem.radarModel ? slotItem.radarModel.zoneMaskModel : null
            delegate: MapPolygon {
                objectName: "zoneSector"
                readonly property var fill: zoneLayer.zoneFill(slotItem.slot, model)
                path: slotItem.calculated
                      ? zoneLayer.pairsToPath(slotItem.radarModel.transformZoneMask([model.azMin, model.azMax,
                                                                                     model.rangeMin, model.rangeMax]))
                      : []
                color: fill[0]
                border.color: fill[1]
                border.width: 1
                opacity: 0.1 * zoneLayer.mapView.opacityScaler
            }
        }
    }

    Component {
        id: polygonViewComponent
        MapItemView {
        model: zoneLayer.polygonModel
        delegate: MapPolygonGroup {
            id: polygonGroup
            objectName: "polygonZone"
            readonly property var fill: zoneLayer.polygonFill(model)
            polyModel: zoneLayer.polygonModel ? zoneLayer.polygonModel.getCoordsModel(index) : null
            editingPolygon: guiMgrModel.editingPolygon === true
            polyColor: fill[0]
            borderColor: fill[1]
            opacityValue: 0.1 * zoneLayer.mapView.opacityScaler
            onMarkerSelected: zoneLayer.mapView.selectedMarkerIndex = selectedIndex

            Connections {
                target: guiMgrModel
                ignoreUnknownSignals: true
                function onRedrawPolygon() {
                    polygonGroup.polygon.path = zoneLayer.pairsToPath(polygonGroup.polyModel.polygonPath())
                }
                function onRemoveLastMarker(markerIndex) {
                    if (index !== zoneLayer.polygonZoneListIndex || polygonGroup.polyline.pathLength() === 0)
                        return
                    polygonGroup.polyline.removeCoordinate(polygonGroup.polyline.pathLength() - 1)
                    if (polygonGroup.polyline.pathLength() === 0)
                        zoneLayer.trackPointer = true
                }
                function onShowPolygonMarkers(showMarker) {
                    if (index === zoneLayer.polygonZoneListIndex)
                        polygonGroup.showMarkers = showMarker
                }
            }
            Connections {
                target: zoneLayer
                function onAddPolygonMarker(coord, markerAdded) {
                    if (index !== zoneLayer.polygonZoneListIndex)
                        return
                    polygonGroup.showMarkers = true
                    var line = polygonGroup.polyline
                    if (markerAdded)
                        line.addCoordinate(coord)
                    if (line.pathLength() > 0)
                        zoneLayer.trackPointer = false
                    if (line.pathLength() > 2 && zoneLayer.polygonModel.backToStart(index, coord)) {
                        if (markerAdded) {
                            zoneLayer.polygonModel.removeLastMarker(index)
                            line.removeCoordinate(line.pathLength() - 1)
                        }
                        polygonGroup.polygon.path = line.path
                        line.path = []
                        guiMgrModel.doneAddingMarkers()
                    }
                }
                function onMovePolygonMarker(markerIndex, coord) {
                    if (index !== zoneLayer.polygonZoneListIndex)
                        return
                    // A map polygon's path changes only when it is given a whole new one.
                    var path = polygonGroup.polygon.path
                    if (markerIndex < 0 || markerIndex >= path.length)
                        return
                    path[markerIndex] = coord
                    polygonGroup.polygon.path = path
                }
            }
        }
    }
    }

    Component.onCompleted: {
        if (polygonModel)
            addMapItemView(polygonViewComponent.createObject(zoneLayer))
    }

    MouseArea {
        id: pointerArea
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: zoneLayer.trackPointer
        propagateComposedEvents: true

        function moveSelected(mouse) {
            var coord = zoneLayer.toCoordinate(Qt.point(mouse.x, mouse.y))
            if (coord.isValid && zoneLayer.polygonModel) {
                zoneLayer.polygonModel.moveMarker(zoneLayer.polygonZoneListIndex,
                                                  zoneLayer.mapView.selectedMarkerIndex, coord)
                zoneLayer.movePolygonMarker(zoneLayer.mapView.selectedMarkerIndex, coord)
            }
        }

        onPressed: {
            if (mouse.button === Qt.RightButton && guiMgrModel.drawingPolygon === true && zoneLayer.polygonModel) {
                var coord = zoneLayer.toCoordinate(Qt.point(mouse.x, mouse.y))
                var added = zoneLayer.polygonModel.addCoordinate(zoneLayer.polygonZoneListIndex, coord)
                zoneLayer.addPolygonMarker(coord, added)
                return
            }
            mouse.accepted = zoneLayer.mapView.selectedMarkerIndex !== zoneLayer.mapView.noMarkerSelected
        }
        onPositionChanged: {
            if (zoneLayer.mapView.selectedMarkerIndex !== zoneLayer.mapView.noMarkerSelected)
                moveSelected(mouse)
        }
        onReleased: {
            if (mouse.button === Qt.LeftButton
                    && zoneLayer.mapView.selectedMarkerIndex !== zoneLayer.mapView.noMarkerSelected) {
                moveSelected(mouse)
                zoneLayer.mapView.selectedMarkerIndex = zoneLayer.mapView.noMarkerSelected
            }
        }
    }

    Text {
        id: tooltipText
        x: pointerArea.mouseX
        y: pointerArea.mouseY + 20
        text: "Right click on map to begin"
        font.bold: true
        font.pointSize: Style.mapFontSize
        color: zoneLayer.mapView ? zoneLayer.mapView.tooltipTextColor : "black"
        visible: zoneLayer.trackPointer && pointerArea.containsMouse && !pointerArea.pressed
                 && guiMgrModel.drawingPolygon === true
    }

    Connections {
        target: guiMgrModel
        ignoreUnknownSignals: true
        function onPolygonZoneItemsSelected(listIndex) {
            zoneLayer.polygonZoneListIndex = listIndex
        }
        function onEnableMaskCreateToolTip(enable) {
            zoneLayer.trackPointer = enable
        }
    }
}
