import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import style 1.0
import components 1.0
import GuiMgrModel 1.0

// The display tab: the map and what it shows, the aim-assist heading and the track metadata fields.
// Every stored value goes through the GUI manager, which keeps it only when it changed.
Flickable {
    id: tab

    readonly property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1
    readonly property int maxLabelCount: 6
    property int metaDataSelCount: 0
    readonly property int headingControlButtonWidth: 40
    readonly property real sectionTopMargin: 10 * uiScaleFactor
    readonly property var mapEvents: ["EsriSatelliteMapSelected", "EsriStreetMapSelected", "NoneMapSelected",
        "MapboxSatelliteMapSelected", "MapboxStreetMapSelected", "GeoTIFFImportSelected"]
    readonly property var mapNames: ["EsriSatellite", "EsriStreet", "None", "MapboxSatellite", "MapboxStreet",
        "GeoTIFFImport"]
    readonly property var mapList: ["Satellite (Esri)", "Street (Esri)", "None", "Satellite (Mapbox)",
        "Street (Mapbox)"]
    readonly property var mapListGeoTiff: mapList.concat(["GeoTIFF (Import)"])
    property int lastTrackTail: 10
    property real heading: 0
    readonly property alias mapDropDown: mapDropDown
    readonly property alias metaDataBoxes: metaRepeater
    readonly property alias trackTailSlider: trackTailSlider

    contentHeight: column.height
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    function selectMap(index) {
        if (index >= 0 && index < mapEvents.length)
            guiMgr.raise(mapEvents[index])
    }

    // Heading steps of the arrow buttons, kept in 0.0 to 360.0 with one decimal.
    function stepHeading(step) {
        var next = step < 0 ? Math.round(((heading + step + 360) % 360) * 10)
                            : Math.round(((heading + step) % 360) * 10)
        if ((step < 0 && next >= Math.round(headingSlider.start * 10))
                || (step > 0 && next <= Math.round(headingSlider.end * 10)))
            setHeading(next / 10, true)
    }

    function setHeading(value, send) {
        heading = value
        headingField.textFieldId.text = value.toFixed(1)
        headingSlider.value = value
        if (send)
            guiMgrModel.sendGuiHeadingUpdated(value)
    }

    function metaDataToggled(field, checked, item) {
        if (checked) {
            if (metaDataSelCount >= maxLabelCount) {
                // Undone quietly: the box was never counted.
                item.loading = true
                item.box.checked = false
                item.loading = false
                return
            }
            metaDataSelCount += 1
            guiMgrModel.metaDataMask = guiMgrModel.metaDataMask | (1 << field)
        } else {
            metaDataSelCount = Math.max(0, metaDataSelCount - 1)
            guiMgrModel.metaDataMask = guiMgrModel.metaDataMask & ~(1 << field)
        }
        guiMgr.raise("MetaDataMaskChanged")
    }

    component SectionLabel: Text {
        color: Style.textColor
        font.family: Style.fontFamily
        font.pointSize: Style.fontSize
        textFormat: Text.PlainText
    }

    component LabelledCheck: Row {
        id: labelled
        property alias text: label.text
        property alias box: check.checkboxId
        // Metadata boxes: their field, and whether an init signal is setting them.
        property int field: -1
        property bool loading: false
        signal toggled(bool checked)
        spacing: 8
        CorvaneCheckbox {
            id: check
            onCheckboxChecked: labelled.toggled(checked)
        }
        SectionLabel {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            MouseArea {
                anchors.fill: parent
                enabled: check.enabled
                onClicked: check.checkboxId.checked = !check.checkboxId.checked
            }
        }
    }

    component Section: Column {
        id: section
        property alias title: header.buttonText
        property bool open: true
        default property alias content: body.data
        width: tab.width
        CorvaneExpansionButton {
            id: header
            buttonWidth: tab.width
            sectionOpen: section.open
            onExpandButtonClicked: section.open = !section.open
        }
        Rectangle {
            width: tab.width
            height: section.open ? body.implicitHeight + 2 * tab.sectionTopMargin : 0
            visible: height > 0
            clip: true
            color: Style.sidePanelColor
            Behavior on height { NumberAnimation { duration: 100 } }
            Column {
                id: body
                x: 15
                y: tab.sectionTopMargin
                spacing: 8
            }
        }
        Rectangle {
            width: tab.width
            height: 1
            color: "white"
        }
    }

    Column {
        id: column
        width: tab.width

        Section {
            title: "Map"

            Row {
                spacing: 10
                SectionLabel {
                    text: "Map: "
                    anchors.verticalCenter: parent.verticalCenter
                }
                CorvaneDropDown {
                    id: mapDropDown
                    objectName: "mapDropDown"
                    dropDownWidth: 130
                    dropDownHeight: 30
                    model: guiMgrModel.geoTiffEnable ? tab.mapListGeoTiff : tab.mapList
                    onItemSelected: tab.selectMap(index)
                }
                CorvaneButton {
                    corvButtonWidth: 80 * tab.uiScaleFactor
                    buttonTextId.text: "Refresh"
                    onButtonClicked: {
                        var models = [guiMgrRadarModel0, guiMgrRadarModel1, guiMgrRadarModel2, guiMgrRadarModel3]
                        for (var i = 0; i < models.length; ++i)
                            models[i].clearMap()
                    }
                }
            }
            LabelledCheck {
                id: showMeas
                text: "Show Measurements"
                onToggled: guiMgrModel.displayMeas = checked
            }
            LabelledCheck {
                id: showDet
                text: "Show Detections"
                onToggled: guiMgrModel.displayDet = checked
            }
            LabelledCheck {
                text: "Show Zone Masks"
                Component.onCompleted: box.checked = true
                onToggled: guiMgr.raise("ZoneMaskSelectChanged")
            }
            LabelledCheck {
                text: "Show FoV Outlines"
                Component.onCompleted: box.checked = true
                onToggled: guiMgr.raise("ShowFovSelectChanged")
            }
            SectionLabel {
                text: "Track Tail Persistence: " + trackTailSlider.value + " s"
            }
            CorvaneSlider {
                id: trackTailSlider
                objectName: "trackTailSlider"
                width: tab.width - 40
                height: 30
                start: 0
                end: 60
                step: 5
                value: 10
                onSliderDragStopped: {
                    if (value !== tab.lastTrackTail) {
                        tab.lastTrackTail = value
                        guiMgrModel.sendGuiTrackTailUpdated(value)
                    }
                }
            }
        }

        Section {
            id: aimSection
            title: "Aim Assist"
            open: false

            LabelledCheck {
                id: showAim
                text: "Show Aim Assist"
                onToggled: guiMgr.raise("AimAssistSelectChanged")
            }
            Row {
                spacing: 10
                enabled: showAim.box.checked
                Repeater {
                    model: 4
                    CorvaneRadioButton {
                        radioButtonText: "R" + (index + 1)
                        checked: index === 0
                        onRadioButtonClicked: guiMgrModel.headingRadarSelect(index)
                    }
                }
            }
            SectionLabel {
                text: "Heading (\u00b0)"
            }
            Row {
                spacing: 4
                enabled: showAim.box.checked
                CorvaneButton {
                    corvButtonWidth: tab.headingControlButtonWidth
                    buttonTextId.text: "<<"
                    onButtonClicked: tab.stepHeading(-1)
                }
                CorvaneButton {
                    corvButtonWidth: tab.headingControlButtonWidth
                    buttonTextId.text: "<"
                    onButtonClicked: tab.stepHeading(-0.1)
                }
                CorvaneTextField {
                    id: headingField
                    fieldWidth: 75
                    hintText: "heading"
                    textFieldId.validator: Style.headingValidator
                    onEditDone: {
                        var text = textFieldId.text
                        if (text === "") {
                            textFieldId.text = headingSlider.value.toFixed(1)
                            return
                        }
                        var v = Math.max(0, Math.min(360, Number(text)))
                        if (!isNaN(v))
                            tab.setHeading(Math.round(v * 10) / 10, true)
                    }
                }
                CorvaneButton {
                    corvButtonWidth: tab.headingControlButtonWidth
                    buttonTextId.text: ">"
                    onButtonClicked: tab.stepHeading(0.1)
                }
                CorvaneButton {
                    corvButtonWidth: tab.headingControlButtonWidth
                    buttonTextId.text: ">>"
                    onButtonClicked: tab.stepHeading(1)
                }
            }
            CorvaneSlider {
                id: headingSlider
                width: tab.width - 40
                height: 30
                enabled: showAim.box.checked
                start: 0
                end: 360
                step: 0.1
                onSliderMoved: headingField.textFieldId.text = value.toFixed(1)
                onSliderDragStopped: {
                    var v = Math.round(value * 10) / 10
                    if (v !== tab.heading)
                        tab.setHeading(v, true)
                }
            }
        }

        Section {
            title: "Track Metadata"

            SectionLabel {
                text: "Select Track Metadata (6 max):"
            }
            Grid {
                columns: 2
                columnSpacing: 20
                rowSpacing: 6
                Repeater {
                    id: metaRepeater
                    model: [["Track ID", GuiMgrModel.TRACK_ID], ["Confidence", GuiMgrModel.CONFIDENCE],
                        ["AGL", GuiMgrModel.AGL], ["Range", GuiMgrModel.RANGE],
                        ["Altitude", GuiMgrModel.ALTITUDE], ["RCS", GuiMgrModel.RCS],
                        ["Velocity", GuiMgrModel.VELOCITY], ["Heading", GuiMgrModel.HEADING],
                        ["Bearing", GuiMgrModel.BEARING], ["Azimuth", GuiMgrModel.AZ],
                        ["Elevation", GuiMgrModel.EL], ["Latitude", GuiMgrModel.LATITUDE],
                        ["Longitude", GuiMgrModel.LONGITUDE], ["TOCA", GuiMgrModel.TOCA],
                        ["DOCA", GuiMgrModel.DOCA], ["Age", GuiMgrModel.AGE], ["p(Class)", GuiMgrModel.PCLASS]]
                    LabelledCheck {
                        id: metaCheck
                        field: modelData[1]
                        text: modelData[0]
                        width: 140
                        onToggled: {
                            if (!loading)
                                tab.metaDataToggled(field, checked, metaCheck)
                        }
                    }
                }
            }
        }
    }

    Connections {
        target: guiMgrModel

        function onGuiInitMapType(value) {
            var index = tab.mapNames.indexOf(value)
            if (index < 0 || (index === 5 && !guiMgrModel.geoTiffEnable))
                index = 2
            mapDropDown.currentIndex = index
            tab.selectMap(index)
        }
        function onGuiInitTrackTailDuration(value) {
            trackTailSlider.value = value
            tab.lastTrackTail = value
        }
        function onGuiInitHeading(value) {
            tab.setHeading(Math.round(value * 10) / 10, false)
        }
        function onGuiInitMetaDataMask(mask) {
            var count = 0
            for (var i = 0; i < metaRepeater.count; ++i) {
                var item = metaRepeater.itemAt(i)
                var on = (mask & (1 << item.field)) !== 0
                item.loading = true
                item.box.checked = on
                item.loading = false
                if (on)
                    count += 1
            }
            tab.metaDataSelCount = count
        }
        function onGuiEnableShowMeasurements(enable, autoClear) {
            if (!enable && autoClear)
                showMeas.box.checked = false
            showMeas.enabled = enable
        }
        function onGuiEnableShowDetections(enable, autoClear) {
            if (!enable && autoClear)
                showDet.box.checked = false
            showDet.enabled = enable
        }
        function onDisableAimAssist() {
            aimSection.enabled = false
        }
        function onEnableAimAssist() {
            aimSection.enabled = true
        }
    }
}
