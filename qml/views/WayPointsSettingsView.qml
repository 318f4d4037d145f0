import QtQuick 2.15
import QtQuick.Controls 2.15
import GuiMgrModel 1.0
import style 1.0
import components 1.0

// The Waypoints page of the settings window: a label and a position per way point, and a button that
// copies the position of the radar of the same number. Coordinates are written and shown in the C
// locale, whatever the operator's locale is.
Item {
    id: root

    property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1
    readonly property bool editable: state === "SettingsLive"
    property alias rows: wayPointRows

    implicitWidth: grid.implicitWidth
    implicitHeight: grid.implicitHeight

    state: "SettingsLive"
    states: [
        State { name: "SettingsLive" },
        State { name: "SettingsPlayback" }
    ]

    // The field identifiers of way point `wp` (0 to 3): label, latitude, longitude.
    function labelField(wp) {
        return GuiMgrModel.SettingsConfigId.waypoint1Label + 3 * wp
    }
    function latitudeField(wp) {
        return GuiMgrModel.SettingsConfigId.waypoint1Latitude + 3 * wp
    }
    function longitudeField(wp) {
        return GuiMgrModel.SettingsConfigId.waypoint1Longitude + 3 * wp
    }

    Connections {
        target: guiMgrModel

        function onSettingsReadValues(settingsTabIdx, newValuesList) {
            if (settingsTabIdx !== GuiMgrModel.WAYPOINTS) {
                return
            }
            for (var wp = 0; wp < wayPointRows.count; ++wp) {
                var row = wayPointRows.itemAt(wp)
                row.labelText.textFieldId.text = newValuesList[root.labelField(wp)]
                row.latitudeText.textFieldId.text = newValuesList[root.latitudeField(wp)]
                row.longitudeText.textFieldId.text = newValuesList[root.longitudeField(wp)]
            }
        }
        function onSetWpLatLong(wpIdx, latitude, longitude) {
            if (wpIdx < 0 || wpIdx >= wayPointRows.count) {
                return
            }
            var row = wayPointRows.itemAt(wpIdx)
            row.latitudeText.textFieldId.text = Number(latitude).toFixed(6)
            row.longitudeText.textFieldId.text = Number(longitude).toFixed(6)
            guiMgrModel.settingsSetValue(root.latitudeField(wpIdx), row.latitudeText.textFieldId.text)
            guiMgrModel.settingsSetValue(root.longitudeField(wpIdx), row.longitudeText.textFieldId.text)
        }
        function onSetSettingsDisconnectedState(radarIdx) {
            root.state = "SettingsLive"
        }
        function onSetSettingsPlaybackState(radarIdx) {
            root.state = "SettingsPlayback"
        }
    }

    component PageText: Text {
        textFormat: Text.PlainText
        font.pointSize: Style.fontSize
        font.family: Style.fontFamily
        color: Style.textColor
    }

    component HoverTip: MouseArea {
        property string tip
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        hoverEnabled: true

        CorvaneToolTip {
            toolTipText: parent.tip
            visible: parent.containsMouse
        }
    }

    readonly property real nameWidth: 90
    readonly property real labelWidth: 110
    readonly property real coordinateWidth: 130

    Column {
        id: grid
        spacing: 8

        Row {
            spacing: 8

            Item { width: root.nameWidth; height: 1 }
            PageText {
                width: root.labelWidth * root.uiScaleFactor
                text: qsTr("Label")
                font.bold: true
                HoverTip { tip: qsTr("Waypoint 1 defines map start location") }
            }
            PageText {
                width: root.coordinateWidth * root.uiScaleFactor
                text: qsTr("Latitude")
                font.bold: true
                HoverTip { tip: qsTr("Decimal Degrees") }
            }
            PageText {
                width: root.coordinateWidth * root.uiScaleFactor
                text: qsTr("Longitude")
                font.bold: true
                HoverTip { tip: qsTr("Decimal Degrees") }
            }
        }

        Repeater {
            id: wayPointRows
            model: 4

            Row {
                id: wayPoint

                property alias labelText: labelText
                property alias latitudeText: latitudeText
                property alias longitudeText: longitudeText
                property alias copyButton: copyButton
                // A way point without a label is not used, so its position is greyed.
                readonly property color positionColor: root.editable && labelText.textFieldId.text.length > 0
                                                       ? Style.textColor : Style.textGrayColor

                spacing: 8

                PageText {
                    width: root.nameWidth
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Waypoint %1").arg(index + 1)
                }
                CorvaneTextField {
                    id: labelText
                    anchors.verticalCenter: parent.verticalCenter
                    fieldWidth: root.labelWidth
                    hintText: qsTr("label")
                    fieldEnabled: root.editable
                    textFieldId.validator: Style.wpLabelValidator
                    onEditDone: guiMgrModel.settingsSetValue(root.labelField(index), textFieldId.text)
                }
                CorvaneTextField {
                    id: latitudeText
                    anchors.verticalCenter: parent.verticalCenter
                    fieldWidth: root.coordinateWidth
                    hintText: qsTr("lat")
                    fieldEnabled: root.editable
                    textFieldId.validator: Style.latitudeValidator
                    textFieldId.color: wayPoint.positionColor
                    toolTipEnable: index === 0
                    toolTipTxt: GuiMgrModel.LATITUDE_MIN + " to " + GuiMgrModel.LATITUDE_MAX
                    onEditDone: guiMgrModel.settingsSetValue(root.latitudeField(index), textFieldId.text)
                }
                CorvaneTextField {
                    id: longitudeText
                    anchors.verticalCenter: parent.verticalCenter
                    fieldWidth: root.coordinateWidth
                    hintText: qsTr("long")
                    fieldEnabled: root.editable
                    textFieldId.validator: Style.longitudeValidator
                    textFieldId.color: wayPoint.positionColor
                    toolTipEnable: index === 0
                    toolTipTxt: GuiMgrModel.LONGITUDE_MIN + " to " + GuiMgrModel.LONGITUDE_MAX
                    onEditDone: guiMgrModel.settingsSetValue(root.longitudeField(index), textFieldId.text)
                }
                CorvaneButton {
                    id: copyButton
                    anchors.verticalCenter: parent.verticalCenter
                    buttonTextId.text: qsTr("Copy")
                    corvButtonWidth: 50 * root.uiScaleFactor
                    enableButton: root.editable
                    toolTipEnable: true
                    toolTipTxt: qsTr("Copies Radar %1 Lat/Long to Waypoint %1").arg(index + 1)
                    onButtonClicked: {
                        forceActiveFocus()
                        guiMgrModel.wpCopyClicked(index)
                    }
                }
            }
        }
    }
}
