import QtQuick 2.15
import QtLocation 5.15
import QtPositioning 5.15
import Lumetra 1.0
import components 1.0
import style 1.0

// The map behind the side panel and the toolbar: a base map from the chosen tile source and, above it,
// transparent overlay maps that follow it, holding the radars' data, the zones and the way points.
// Only the map type chosen by the operator creates its tile source, so an online source is never
// touched unless asked for, and one that cannot load leaves the map empty.
Item {
    id: mapView

    property real sidePanelWidth
    property string mapType: "World Imagery"
    readonly property real minZoomLevel: 5
    readonly property real maxZoomLevel: 19
    readonly property real zoomLevelStep: 0.5
    readonly property real zoomControlBaseMargin: 20
    readonly property int cacheDiskSizeBytes: 104857600
    readonly property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1
    readonly property real trackMetaDataTopMargin: 16 * uiScaleFactor
    readonly property real wayPointRectangleWidth: 14 * uiScaleFactor
    property bool radar1Connected: false
    property bool radar2Connected: false
    property bool radar3Connected: false
    property bool radar4Connected: false
    readonly property string tilesDirectory: guiMgrModel.getTilesDirectory()
    readonly property string geoTiffFile: guiMgrModel.getGeoTiffTileSetUrl()
    readonly property int noMarkerSelected: -1
    property int selectedMarkerIndex: noMarkerSelected
    property var baseMap: null
    // Tile source of the current base map: "overlay" (none yet), "esri", "mapbox" or "geotiff".
    property string sourceName: ""
    property real opacityScaler: 1
    property color rangeRingColor: "white"
    property color tooltipTextColor: "black"
    property bool zoneLayerVisible: false
    readonly property var defaultCenter: QtPositioning.coordinate(47.6062, -122.3321)
    // The radar view models of the four slots; a slot whose model is not there draws nothing.
    readonly property var radarModels: [typeof guiMgrRadarModel0 === "undefined" ? null : guiMgrRadarModel0,
        typeof guiMgrRadarModel1 === "undefined" ? null : guiMgrRadarModel1,
        typeof guiMgrRadarModel2 === "undefined" ? null : guiMgrRadarModel2,
        typeof guiMgrRadarModel3 === "undefined" ? null : guiMgrRadarModel3]
    readonly property var overlays: [zoneLayer, radarLayer, zoneLabelLayer, detLayer, tailLayer, headLayer,
        measLayer, metaLayer]
    readonly property alias scale: mapScale
    readonly property alias zoomControl: zoomControl

    anchors.fill: parent

    function radarConnected(slot) {
        return [radar1Connected, radar2Connected, radar3Connected, radar4Connected][slot]
    }

    // The class colours, with the operator's choices from the legend.
    property var classPalette: Style.classifierColorPalette.slice()

    function classColor(code) {
        return classPalette[Math.max(0, Math.min(code, classPalette.length - 1))]
    }

    function zoomIn() {
        baseMap.zoomLevel = baseMap.zoomLevel + zoomLevelStep < maxZoomLevel ? baseMap.zoomLevel + zoomLevelStep
                                                                              : maxZoomLevel
    }

    function zoomOut() {
        baseMap.zoomLevel = baseMap.zoomLevel - zoomLevelStep > minZoomLevel ? baseMap.zoomLevel - zoomLevelStep
                                                                              : minZoomLevel
    }

    function selectMapType(wanted) {
        if (!baseMap)
            return
        var types = baseMap.supportedMapTypes
        for (var i = 0; i < types.length; ++i) {
            if (types[i].name === wanted || types[i].description === wanted) {
                baseMap.activeMapType = types[i]
                mapType = wanted
                return
            }
        }
    }

    // A new base map on another tile source keeps where the operator was looking.
    function changeSource(name) {
        if (name === sourceName && baseMap)
            return
        var pluginComponent = {"esri": esriPlugin, "mapbox": mapboxPlugin, "geotiff": geoTiffPlugin,
                               "overlay": blankPlugin}[name]
        var old = baseMap
        var saved = old ? {zoomLevel: old.zoomLevel, tilt: old.tilt, bearing: old.bearing,
                           fieldOfView: old.fieldOfView, center: old.center}
                        : {zoomLevel: 14, tilt: 0, bearing: 0, fieldOfView: 45, center: defaultCenter}
        var plugin = pluginComponent.createObject(mapView)
        var map = baseMapComponent.createObject(baseMapHolder, {plugin: plugin})
        map.zoomLevel = saved.zoomLevel
        map.tilt = saved.tilt
        map.bearing = saved.bearing
        map.fieldOfView = saved.fieldOfView
        map.center = saved.center
        baseMap = map
        sourceName = name
        reparentOverlays(map)
        if (old) {
            var oldPlugin = old.plugin
            old.destroy()
            oldPlugin.destroy()
        }
    }

    function reparentOverlays(parentItem) {
        for (var i = 0; i < overlays.length; ++i)
            overlays[i].parent = parentItem
    }

    // Map-type signals, in this order: base opacity, source, overlays, map type, ring colour, zone
    // factor, background, tooltip colour.
    function applyMapType(baseOpacity, source, type, ringColor, zoneFactor, showBackground, tipColor) {
        if (baseMap)
            baseMap.opacity = baseOpacity
        if (source !== "")
            changeSource(source)
        reparentOverlays(showBackground ? background : baseMap)
        if (type !== "")
            selectMapType(type)
        rangeRingColor = ringColor
        opacityScaler = zoneFactor
        background.visible = showBackground
        tooltipTextColor = tipColor
    }

    function updateScale() {
        if (!baseMap)
            return
        var before = mapScale.scaleValue
        mapScale.calculateScale(baseMap)
        if (mapScale.scaleValue !== before)
            radarLayer.rebuildRings()
        radarLayer.redrawAimAssist()
    }

    Component.onCompleted: {
        changeSource("overlay")
        updateScale()
    }

    Plugin {
        id: overlayPlugin
        name: "itemsoverlay"
    }

    Component {
        id: blankPlugin
        Plugin {
            name: "itemsoverlay"
        }
    }

    Component {
        id: esriPlugin
        Plugin {
            name: "esri"
            PluginParameter { name: "esri.mapping.minimumZoomLevel"; value: mapView.minZoomLevel }
            PluginParameter { name: "esri.mapping.maximumZoomLevel"; value: mapView.maxZoomLevel }
            PluginParameter { name: "esri.mapping.cache.directory"; value: mapView.tilesDirectory }
            PluginParameter { name: "esri.mapping.cache.disk.size"; value: mapView.cacheDiskSizeBytes }
        }
    }

    Component {
        id: mapboxPlugin
        Plugin {
            name: "mapboxgl"
            PluginParameter { name: "mapboxgl.access_token"; value: guiMgrModel.getMapboxAccessToken() }
            PluginParameter { name: "mapboxgl.mapping.use_fbo"; value: "false" }
            PluginParameter { name: "mapboxgl.mapping.cache.directory"; value: mapView.tilesDirectory }
        }
    }

    Component {
        id: geoTiffPlugin
        Plugin {
            name: "osm"
            PluginParameter { name: "osm.mapping.cache.directory"; value: mapView.tilesDirectory }
            PluginParameter { name: "osm.mapping.custom.host"; value: mapView.geoTiffFile }
            // The local tile set needs no provider list from the network.
            PluginParameter { name: "osm.mapping.providersrepository.disabled"; value: true }
        }
    }

    Component {
        id: baseMapComponent
        Map {
            anchors.fill: parent
            zoomLevel: 14
            maximumTilt: 0
            color: Style.mapBackgroundColor
            copyrightsVisible: false
            gesture.enabled: mapView.selectedMarkerIndex === mapView.noMarkerSelected
            onZoomLevelChanged: scaleTimer.restart()
            onCenterChanged: scaleTimer.restart()
            onBearingChanged: {
                zoomControl.compassRotationDeg = 360 - bearing
                radarLayer.anchorLabels()
            }
        }
    }

    Timer {
        id: scaleTimer
        interval: 100
        onTriggered: mapView.updateScale()
    }
    onWidthChanged: scaleTimer.restart()
    onHeightChanged: scaleTimer.restart()

    Rectangle {
        id: background
        anchors.fill: parent
        color: Style.mapBackgroundColor
        visible: false
    }

    Item {
        id: baseMapHolder
        anchors.fill: parent
    }

    // One transparent layer of map items, moving with the base map.
    component Overlay: Map {
        anchors.fill: parent
        plugin: overlayPlugin
        gesture.enabled: false
        color: "transparent"
        copyrightsVisible: false
        minimumZoomLevel: mapView.baseMap ? mapView.baseMap.minimumZoomLevel : 0
        maximumZoomLevel: mapView.baseMap ? mapView.baseMap.maximumZoomLevel : 30
        minimumTilt: mapView.baseMap ? mapView.baseMap.minimumTilt : 0
        maximumTilt: mapView.baseMap ? mapView.baseMap.maximumTilt : 0
        minimumFieldOfView: mapView.baseMap ? mapView.baseMap.minimumFieldOfView : 1
        maximumFieldOfView: mapView.baseMap ? mapView.baseMap.maximumFieldOfView : 179
        center: mapView.baseMap ? mapView.baseMap.center : mapView.defaultCenter
        zoomLevel: mapView.baseMap ? mapView.baseMap.zoomLevel : 14
        tilt: mapView.baseMap ? mapView.baseMap.tilt : 0
        bearing: mapView.baseMap ? mapView.baseMap.bearing : 0
        fieldOfView: mapView.baseMap ? mapView.baseMap.fieldOfView : 45
    }

    CorvMapZoneLayer {
        id: zoneLayer
        mapView: mapView
        visible: mapView.zoneLayerVisible
    }

    Overlay {
        id: radarLayer
        objectName: "radarLayer"

        function rebuildRings() {
            for (var i = 0; i < fovs.length; ++i)
                fovs[i].rebuildRings(mapScale.scaleValue, false)
        }
        function redrawAimAssist() {
            for (var i = 0; i < fovs.length; ++i)
                fovs[i].redrawAimAssist()
        }
        function anchorLabels() {
            for (var i = 0; i < fovs.length; ++i)
                fovs[i].anchorLabel()
        }
        readonly property var fovs: [fov0, fov1, fov2, fov3]

        CorvMapRadarFov { id: fov0; slot: 0; mapView: mapView; radarModel: mapView.radarModels[0] }
        CorvMapRadarFov { id: fov1; slot: 1; mapView: mapView; radarModel: mapView.radarModels[1] }
        CorvMapRadarFov { id: fov2; slot: 2; mapView: mapView; radarModel: mapView.radarModels[2] }
        CorvMapRadarFov { id: fov3; slot: 3; mapView: mapView; radarModel: mapView.radarModels[3] }

        CorvMapWayPoint { id: wp0; mapView: mapView }
        CorvMapWayPoint { id: wp1; mapView: mapView }
        CorvMapWayPoint { id: wp2; mapView: mapView }
        CorvMapWayPoint { id: wp3; mapView: mapView }
        readonly property var wayPoints: [wp0, wp1, wp2, wp3]
    }

    Overlay {
        id: zoneLabelLayer
        objectName: "zoneLabelLayer"
        visible: mapView.zoneLayerVisible

        Repeater {
            model: 4
            Item {
                id: zoneLabelSlot
                property int slot: index
                property var radarModel: mapView.radarModels[index]
                property bool shown: false
                Connections {
                    target: zoneLabelSlot.radarModel
                    ignoreUnknownSignals: true
                    function onGuiCalculateZoneMask(show) {
                        zoneLabelSlot.shown = show
                    }
                }
                Component.onCompleted: {
                    if (radarModel)
                        zoneLabelLayer.addMapItemView(zoneLabelView.createObject(zoneLabelLayer,
                                                                                 {radarModel: radarModel,
                                                                                  slotItem: zoneLabelSlot}))
                }
            }
        }
        Component {
            id: zoneLabelView
            MapItemView {
                property var radarModel
                property Item slotItem
                model: radarModel ? radarModel.zoneMaskModel : null
                delegate: MapQuickItem {
                    visible: slotItem.shown
                    coordinate: slotItem.shown && radarModel
                                ? radarModel.atRadarAzElR((model.azMax - model.azMin) / 2 + model.azMin,
                                                          (model.elMax - model.elMin) / 2 + model.elMin,
                                                          (model.rangeMax - model.rangeMin) / 2 + model.rangeMin)
                                : QtPositioning.coordinate()
                    anchorPoint.x: zoneLabelText.width / 2
                    anchorPoint.y: zoneLabelText.height / 2
                    sourceItem: Text {
                        id: zoneLabelText
                        text: model.name
                        textFormat: Text.PlainText
                        font.bold: true
                        font.pointSize: Style.mapFontSize
                        color: Style.textColor
                        style: Text.Outline
                        styleColor: "black"
                    }
                }
            }
        }

        Component {
            id: polygonLabelView
        MapItemView {
            model: guiMgrModel.polygonZoneMaskModel
            delegate: MapQuickItem {
                id: polygonLabel
                anchorPoint.x: polygonLabelText.width / 2
                anchorPoint.y: polygonLabelText.height / 2
                coordinate: QtPositioning.coordinate()
                sourceItem: Text {
                    id: polygonLabelText
                    text: model.name
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pointSize: Style.mapFontSize
                    color: Style.textColor
                    style: Text.Outline
                    styleColor: "black"
                }
                Connections {
                    target: guiMgrModel
                    ignoreUnknownSignals: true
                    function onRedrawPolygon() {
                        polygonLabel.coordinate = guiMgrModel.polygonZoneLabelPos(index)
                    }
                }
            }
        }
        }
        Component.onCompleted: {
            if (guiMgrModel.polygonZoneMaskModel)
                addMapItemView(polygonLabelView.createObject(zoneLabelLayer))
        }
    }

    // Detections, tail dots and measurements are each painted by one layer item from the slots' point
    // models, so only rows in use cost anything; heads and metadata boxes, one per live track, are map
    // items of one item view per slot.
    Overlay {
        id: detLayer
        objectName: "detLayer"
        visible: guiMgrModel.displayDet
        MapPointLayer {
            map: detLayer
            kind: MapPointLayer.Detections
            radarModels: mapView.radarModels
        }
    }
    Overlay {
        id: tailLayer
        objectName: "tailLayer"
        MapPointLayer {
            map: tailLayer
            kind: MapPointLayer.TailDots
            radarModels: mapView.radarModels
            classPalette: mapView.classPalette
            dotPointSize: Style.trackDotSize
        }
    }
    Overlay {
        id: headLayer
        objectName: "headLayer"
    }
    Overlay {
        id: measLayer
        objectName: "measLayer"
        visible: guiMgrModel.displayMeas
        MapPointLayer {
            map: measLayer
            kind: MapPointLayer.Measurements
            radarModels: mapView.radarModels
        }
    }
    Overlay {
        id: metaLayer
        objectName: "metaLayer"
    }

    Repeater {
        model: 4
        Item {
            property var radarModel: mapView.radarModels[index]
            Component.onCompleted: {
                if (radarModel && radarModel.trackMetaModel) {
                    var props = {radarModel: radarModel, slot: index}
                    headLayer.addMapItemView(headView.createObject(headLayer, props))
                    metaLayer.addMapItemView(metaView.createObject(metaLayer, props))
                }
            }
        }
    }

    Component {
        id: headView
        MapItemView {
            property var radarModel
            property int slot
            model: radarModel ? radarModel.trackMetaModel : null
            delegate: MapQuickItem {
                coordinate: QtPositioning.coordinate(model.latitude, model.longitude, model.altitude)
                anchorPoint.x: headHolder.width / 2
                anchorPoint.y: headHolder.height / 2
                // A map item moves its source item's transform origin to the top left corner, so the head
                // turned as the source item would swing off its point; inside this holder it turns about
                // its own centre.
                sourceItem: Item {
                    id: headHolder
                    width: head.width
                    height: head.height
                    CorvaneTriangle {
                        id: head
                        trackColor: mapView.classColor(model.trackColor)
                        borderColor: "black"
                        rotation: model.heading - (mapView.baseMap ? mapView.baseMap.bearing : 0) + 180
                    }
                }
            }
        }
    }

    Component {
        id: metaView
        MapItemView {
            property var radarModel
            property int slot
            model: radarModel ? radarModel.trackMetaModel : null
            delegate: MapQuickItem {
                coordinate: QtPositioning.coordinate(model.latitude, model.longitude, model.altitude)
                anchorPoint.x: 0
                anchorPoint.y: -mapView.trackMetaDataTopMargin
                sourceItem: CorvTrackMetaDataBox {
                    radarIdx: slot
                    radarName: "R" + (slot + 1)
                }
            }
        }
    }

    MapScale {
        id: mapScale
        objectName: "mapScale"
        anchors.right: zoomControl.left
        anchors.rightMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        z: 3
    }

    MapZoomControl {
        id: zoomControl
        objectName: "zoomControl"
        anchors.right: parent.right
        anchors.rightMargin: mapView.zoomControlBaseMargin
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        z: 3
        onSetBearingNorth: mapView.baseMap.bearing = 0
        onZoomIn: mapView.zoomIn()
        onZoomOut: mapView.zoomOut()
    }

    NumberAnimation {
        id: sidebarAnimation
        target: zoomControl
        property: "anchors.rightMargin"
        easing.type: Easing.OutQuad
    }

    CorvClfLegend {
        id: legend
        anchors.top: parent.top
        anchors.topMargin: 10
        anchors.right: zoomControl.right
        anchors.rightMargin: -10
        z: 3
        onColorSelected: {
            var palette = mapView.classPalette.slice()
            palette[index] = color
            mapView.classPalette = palette
        }
    }

    Connections {
        target: guiMgrModel
        ignoreUnknownSignals: true

        function onEsriSatelliteMapType() {
            mapView.applyMapType(1, "esri", "World Imagery", "white", 4, false, "white")
        }
        function onEsriStreetMapType() {
            mapView.applyMapType(1, "esri", "World Street Map", "gray", 5, false, "black")
        }
        function onMapboxSatelliteMapType() {
            mapView.applyMapType(1, "mapbox", "Satellite", "white", 4, false, "white")
        }
        function onMapboxStreetMapType() {
            mapView.applyMapType(1, "mapbox", "Streets", "gray", 5, false, "black")
        }
        function onNoneMapType() {
            mapView.applyMapType(0, "", "", "white", 5, true, "black")
        }
        function onGeoTIFFImportMapType() {
            mapView.applyMapType(1, "geotiff", "Custom URL Map", "gray", 5, false, "black")
        }
        function onOpenSidebar() {
            sidebarAnimation.stop()
            sidebarAnimation.to = mapView.zoomControlBaseMargin + mapView.sidePanelWidth
            sidebarAnimation.start()
        }
        function onCloseSidebar() {
            sidebarAnimation.stop()
            sidebarAnimation.to = mapView.zoomControlBaseMargin
            sidebarAnimation.start()
        }
        function onMapCenterWp() {
            var wp = radarLayer.wayPoints[0]
            if (mapView.baseMap && wp.coordinate.isValid)
                mapView.baseMap.center = wp.coordinate
        }
        function onMapDisplayWp(wpIdx, wpLabel, wpLatitude, wpLongitude) {
            if (wpIdx >= 0 && wpIdx < 4)
                radarLayer.wayPoints[wpIdx].show(wpLabel, wpLatitude, wpLongitude)
        }
        function onMapHideWp(wpIdx) {
            if (wpIdx >= 0 && wpIdx < 4)
                radarLayer.wayPoints[wpIdx].hide()
        }
        function onZoneRadarConnection(radarIdx, connected) {
            if (radarIdx === 0)
                mapView.radar1Connected = connected
            else if (radarIdx === 1)
                mapView.radar2Connected = connected
            else if (radarIdx === 2)
                mapView.radar3Connected = connected
            else if (radarIdx === 3)
                mapView.radar4Connected = connected
        }
        function onDrawZoneMaskLayer(showLayer) {
            mapView.zoneLayerVisible = showLayer
        }
    }
}
