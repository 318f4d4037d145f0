#pragma once

#include <QByteArray>

namespace kelda::test {

// The masks members of the GUI model as the masks tab and the map's zone layer use them: every
// invokable records its call in `calls` (the name, then the arguments), the product and FPGA answers
// are chosen by the test, and the signals are the back end's, emitted by the test.
inline const QByteArray MASKS_MODEL_STAND_IN = R"(
import QtQuick 2.15
import QtPositioning 5.15
QtObject {
    property real logicalDpi: 96
    property var polygonZoneMaskModel: null
    property bool drawingPolygon: false
    property bool editingPolygon: false
    property bool displayDet: false
    property bool displayMeas: false
    property string tilesDirectory: ""
    property string fpga: "A1a"
    property int productMode: 0
    property var calls: []

    function record(name, args) {
        var entry = [name]
        for (var i = 0; i < args.length; ++i)
            entry.push(args[i])
        calls.push(entry)
    }
    function callsOf(name) {
        return calls.filter(function(c) { return c[0] === name }).map(function(c) { return c.slice(1) })
    }
    function lastCall(name) {
        var list = callsOf(name)
        return list.length > 0 ? list[list.length - 1] : null
    }

    function getAppVersion() { return "0.0.0" }
    function getAppPlatform() { return "test" }
    function getTilesDirectory() { return tilesDirectory }
    function getGeoTiffTileSetUrl() { return "" }
    function getMapboxAccessToken() { return "" }
    function productModeIsBrenvo() { return productMode === 2 }
    function productModeIsMiraxa() { return productMode === 1 }
    function getFpgaVersion() { return fpga }

    function sendGuiClutterMaskWidthUpdated() { record("sendGuiClutterMaskWidthUpdated", arguments) }
    function sendGuiGlobalRcsMinUpdated() { record("sendGuiGlobalRcsMinUpdated", arguments) }
    function sendGuiGlobalRcsMaxUpdated() { record("sendGuiGlobalRcsMaxUpdated", arguments) }
    function sendGuiGlobalAglMinUpdated() { record("sendGuiGlobalAglMinUpdated", arguments) }
    function sendGuiGlobalAglMaxUpdated() { record("sendGuiGlobalAglMaxUpdated", arguments) }
    function sendGuiGlobalAglEnableUpdated() { record("sendGuiGlobalAglEnableUpdated", arguments) }
    function zoneRadarSelect() { record("zoneRadarSelect", arguments) }
    function zoneMaskSelect() { record("zoneMaskSelect", arguments) }
    function zoneMaskDelete() { record("zoneMaskDelete", arguments) }
    function zoneMaskEnable() { record("zoneMaskEnable", arguments) }
    function zoneMaskTypeChange() { record("zoneMaskTypeChange", arguments) }
    function zoneSendData() { record("zoneSendData", arguments) }
    function zoneSaveData() { record("zoneSaveData", arguments) }
    function polygonZoneSelect() { record("polygonZoneSelect", arguments) }
    function polygonZoneDelete() { record("polygonZoneDelete", arguments) }
    function polygonZoneEnable() { record("polygonZoneEnable", arguments) }
    function polygonZoneSave() { record("polygonZoneSave", arguments) }
    function removeLastPolygonMarker() { record("removeLastPolygonMarker", arguments) }
    function doneAddingMarkers() { record("doneAddingMarkers", arguments) }
    function polygonZoneLabelPos(listIndex) {
        record("polygonZoneLabelPos", arguments)
        return QtPositioning.coordinate()
    }

    signal guiInitClutterMaskWidth(int value)
    signal guiInitGlobalRcsMasks(int minValue, int maxValue)
    signal guiInitGlobalAglMasks(bool checked, int minValue, int maxValue)
    signal globalMasksEnable()
    signal globalMasksDisable()
    signal zoneEditDisable(bool enableAdd)
    signal zoneEditEnable()
    signal zoneClearFields()
    signal zoneDisable(bool allowRows, bool allowTrash)
    signal zoneRadarSelDisable()
    signal zoneDynamicGetData()
    signal zoneSelectRadarIdx(int radarIdx)
    signal zoneRadarConnection(int radarIdx, bool connected)
    signal loadMaskFields(var maskFields)
    signal updateMaskIndex(string mask)
    signal updateMaskValues(int maxRangeMeter, int minRangeMeter)
    signal addLoadMaskFields()
    signal settingsReadValues(int settingsTabIdx, var newValuesList)
    signal drawZoneMaskLayer(bool showLayer)
    signal polygonZoneEditDisable(bool enableAdd)
    signal polygonZoneEditEnable()
    signal polygonZoneSaveEnable()
    signal polygonZoneClearFields()
    signal polygonZoneDisable()
    signal updatePolygonEditFlag(bool editing)
    signal polygonZoneItemsSelected(int listIndex)
    signal enableMaskCreateToolTip(bool enable)
    signal showPolygonMarkers(bool showMarker)
    signal removeLastMarker(int markerIndex)
    signal redrawPolygon()
}
)";

} // namespace kelda::test
