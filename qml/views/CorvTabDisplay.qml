import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import style 1.0
import components 1.0
import GuiMgrModel 1.0

// The display tab: the map and what it shows, the aim-assist heading, the classes shown, the track
// filters and the track metadata fields. Every stored value goes through the GUI manager, which keeps it
// only when it changed. Only the operator's changes are sent: while an init signal fills a control
// (`loading`), nothing is, so filling the tab never rewrites the configuration, not even with a value
// a control had to clamp.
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
    property bool loading: false
    property int lastTrackTail: 10
    property real heading: 0
    readonly property alias mapDropDown: mapDropDown
    readonly property alias metaDataBoxes: metaRepeater
    readonly property alias trackTailSlider: trackTailSlider
    property int lastThresholdSent: 95
    readonly property alias thresholdField: thresholdField
    readonly property alias thresholdSlider: thresholdSlider
    readonly property alias classBoxes: classRepeater
    readonly property alias confFilter: confFilter
    readonly property alias aglFilter: aglFilter
    readonly property alias velFilter: velFilter
    readonly property alias rcsFilter: rcsFilter
    readonly property alias unconfirmedFilter: unconfirmedFilter
    readonly property alias radarFilters: radarFilterRepeater
    readonly property alias radarFilterRow: radarFilterRow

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
                load(function() { item.box.checked = false })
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

    // Runs `fill` as the filling of controls from the configuration, which sends nothing.
    function load(fill) {
        loading = true
        fill()
        loading = false
    }

    function radarModels() {
        return [guiMgrRadarModel0, guiMgrRadarModel1, guiMgrRadarModel2, guiMgrRadarModel3]
    }

    // The radar views filter with these values at once; the stored copy follows through the manager.
    function writeRadarModels(property, value) {
        var models = radarModels()
        for (var i = 0; i < models.length; ++i)
            models[i][property] = value
    }

    // A field's number, or NaN when the text is empty or not a number.
    function fieldNumber(text) {
        return text.trim() === "" ? NaN : Number(text)
    }

    function sendThreshold(value) {
        if (loading || value === lastThresholdSent)
            return
        lastThresholdSent = value
        guiMgrModel.sendGuiDisplaySettingUpdated(GuiMgrModel.DisplayTabConfigId.CLASS_DECLARATION_THRESHOLD,
                                                 value)
    }

    function classToggled(bit, checked) {
        if (loading)
            return
        var mask = guiMgrModel.getDisplayConfigValue(GuiMgrModel.DisplayTabConfigId.CLASS_SELECTED_MASK)
        mask = checked ? (mask | (1 << bit)) : (mask & ~(1 << bit))
        guiMgrModel.sendGuiDisplaySettingUpdated(GuiMgrModel.DisplayTabConfigId.CLASS_SELECTED_MASK, mask >>> 0)
    }

    component SectionLabel: Text {
        color: enabled ? Style.textColor : Style.textDisabledColor
        font.family: Style.fontFamily
        font.pointSize: Style.fontSize
        textFormat: Text.PlainText
    }

    component LabelledCheck: Row {
        id: labelled
        property alias text: label.text
        property alias box: check.checkboxId
        // Class and metadata boxes: their field.
        property int field: -1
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

    // A filter row: its check box, then a maximum and a minimum field (or a single field when the
    // filter has only a minimum). The values are those last applied, which the clamps compare against.
    component FilterRow: Row {
        id: filter
        property alias text: filterCheck.text
        property alias box: filterCheck.box
        property string selectEvent
        property string enableMethod
        property bool paired: true
        property string maxHint
        property string minHint
        property var validator
        property string tip
        property real lower
        property real upper
        property real defaultMax
        property real defaultMin
        property real maxValue: defaultMax
        property real minValue: defaultMin
        property string maxProperty
        property string minProperty
        property string maxMethod
        property string minMethod
        readonly property alias maxField: maxField
        readonly property alias minField: minField
        spacing: 8

        // A maximum below the minimum becomes minimum + 1, within the upper limit.
        function editMax(text) {
            var v = tab.fieldNumber(text)
            if (isNaN(v))
                v = defaultMax
            if (v < minValue)
                v = Math.min(minValue + 1, upper)
            apply(true, v)
        }
        // A minimum above the maximum becomes maximum - 1, within the lower limit; a single field only
        // falls back to its default.
        function editMin(text) {
            var v = tab.fieldNumber(text)
            if (isNaN(v))
                v = defaultMin
            if (paired && v > maxValue)
                v = Math.max(maxValue - 1, lower)
            apply(false, v)
        }
        function apply(isMax, v) {
            if (isMax) {
                maxValue = v
                maxField.textFieldId.text = v
            } else {
                minValue = v
                minField.textFieldId.text = v
            }
            tab.writeRadarModels(isMax ? maxProperty : minProperty, v)
            guiMgrModel[isMax ? maxMethod : minMethod](v)
        }
        // From the configuration: shown without decimals, written to the radar views, not sent.
        function load(isMax, v) {
            var field = isMax ? maxField : minField
            if (isMax)
                maxValue = v
            else
                minValue = v
            field.textFieldId.text = Math.round(v)
            tab.writeRadarModels(isMax ? maxProperty : minProperty, v)
        }

        LabelledCheck {
            id: filterCheck
            width: 150 * tab.uiScaleFactor
            anchors.verticalCenter: parent.verticalCenter
            onToggled: {
                // The radar views keep their own flag, which follows every change of the box.
                guiMgr.raise(filter.selectEvent)
                if (!tab.loading)
                    guiMgrModel[filter.enableMethod](checked)
            }
        }
        CorvaneTextField {
            id: maxField
            visible: filter.paired
            fieldWidth: 75
            hintText: filter.maxHint
            fieldEnabled: filterCheck.box.checked
            toolTipEnable: true
            toolTipTxt: filter.tip
            textFieldId.validator: filter.validator
            textFieldId.text: filter.defaultMax
            onEditDone: filter.editMax(textFieldId.text)
        }
        CorvaneTextField {
            id: minField
            fieldWidth: 75
            hintText: filter.minHint
            fieldEnabled: filterCheck.box.checked
            toolTipEnable: true
            toolTipTxt: filter.tip
            textFieldId.validator: filter.validator
            textFieldId.text: filter.defaultMin
            onEditDone: filter.editMin(textFieldId.text)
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
            title: "Classification"
            open: false

            SectionLabel {
                text: "Class Declaration Threshold"
            }
            Row {
                spacing: 10
                CorvaneTextField {
                    id: thresholdField
                    fieldWidth: 45
                    hintText: "95%"
                    toolTipEnable: true
                    toolTipTxt: "0% to 100%"
                    textFieldId.validator: Style.classDeclarationThresholdValidator
                    textFieldId.text: thresholdSlider.value
                    onEditDone: {
                        var v = tab.fieldNumber(textFieldId.text)
                        if (isNaN(v)) {
                            v = 95
                            textFieldId.text = v
                        }
                        thresholdSlider.value = v
                    }
                }
                CorvaneSlider {
                    id: thresholdSlider
                    width: tab.width - 120 * tab.uiScaleFactor
                    height: 30
                    start: 0
                    end: 100
                    step: 1
                    initValue: 95
                    onSliderValueChanged: {
                        thresholdField.textFieldId.text = value
                        if (!dragging)
                            tab.sendThreshold(value)
                    }
                    onSliderDragStopped: tab.sendThreshold(value)
                }
            }
            SectionLabel {
                text: "Show Classes:"
                MouseArea {
                    id: classesHover
                    anchors.fill: parent
                    hoverEnabled: true
                }
                CorvaneToolTip {
                    toolTipText: "Display classes that meet or exceed\nthe specified declaration threshold"
                    visible: classesHover.containsMouse
                }
            }
            Grid {
                columns: 2
                columnSpacing: 20
                rowSpacing: 6
                Repeater {
                    id: classRepeater
                    model: [["UAV", GuiMgrModel.UAV], ["UAV (Multi-Rotor)", GuiMgrModel.UAV_MULTIROTOR],
                        ["UAV (Fixed Wing)", GuiMgrModel.UAV_FIXEDWING], ["Walker", GuiMgrModel.WALKER],
                        ["Plane", GuiMgrModel.PLANE], ["Bird", GuiMgrModel.BIRD],
                        ["Vehicle", GuiMgrModel.VEHICLE], ["Clutter", GuiMgrModel.CLUTTER],
                        ["Undeclared", GuiMgrModel.NUM_TRACK_CLASSES]]
                    LabelledCheck {
                        id: classCheck
                        field: modelData[1]
                        text: modelData[0]
                        width: 160
                        // Checked at start without storing anything: the stored mask arrives on entry.
                        Component.onCompleted: tab.load(function() { box.checked = true })
                        onToggled: tab.classToggled(field, checked)
                    }
                }
            }
        }

        Section {
            title: "Track Filtering"

            FilterRow {
                id: confFilter
                text: "Min Confidence:"
                selectEvent: "FilterConfSelectChanged"
                enableMethod: "sendGuiTrackFilterConfEnableUpdated"
                paired: false
                minHint: "Conf %"
                validator: Style.percentageValidator
                tip: "0% to 90%"
                lower: 0
                upper: 90
                defaultMin: 5
                minProperty: "trackFilterConf"
                minMethod: "sendGuiTrackFilterConfUpdated"
            }
            FilterRow {
                id: aglFilter
                text: "Min/Max AGL:"
                selectEvent: "FilterAglSelectChanged"
                enableMethod: "sendGuiTrackFilterAglEnableUpdated"
                maxHint: "Agl Max"
                minHint: "Agl Min"
                validator: Style.aglFilterValidator
                tip: GuiMgrModel.AGL_MIN + "m to " + GuiMgrModel.TRACK_FILTER_AGL_MAX + "m"
                lower: GuiMgrModel.AGL_MIN
                upper: GuiMgrModel.TRACK_FILTER_AGL_MAX
                defaultMax: 10000
                defaultMin: 30
                maxProperty: "trackFilterAglMax"
                minProperty: "trackFilterAglMin"
                maxMethod: "sendGuiTrackFilterAglMaxUpdated"
                minMethod: "sendGuiTrackFilterAglMinUpdated"
            }
            FilterRow {
                id: velFilter
                text: "Min/Max Vel:"
                selectEvent: "FilterVelSelectChanged"
                enableMethod: "sendGuiTrackFilterVelEnableUpdated"
                maxHint: "Vel Max"
                minHint: "Vel Min"
                validator: Style.velFilterValidator
                tip: "0m/s to 1000m/s"
                lower: 0
                upper: 1000
                defaultMax: 100
                defaultMin: 0
                maxProperty: "trackFilterVelMax"
                minProperty: "trackFilterVelMin"
                maxMethod: "sendGuiTrackFilterVelMaxUpdated"
                minMethod: "sendGuiTrackFilterVelMinUpdated"
            }
            FilterRow {
                id: rcsFilter
                text: "Min/Max RCS:"
                selectEvent: "FilterRcsSelectChanged"
                enableMethod: "sendGuiTrackFilterRcsEnableUpdated"
                maxHint: "RCS Max"
                minHint: "RCS Min"
                validator: Style.rcsFilterValidator
                tip: "-130dBsm to 100dBsm"
                lower: -130
                upper: 100
                defaultMax: -5
                defaultMin: -25
                maxProperty: "trackFilterRcsMax"
                minProperty: "trackFilterRcsMin"
                maxMethod: "sendGuiTrackFilterRcsMaxUpdated"
                minMethod: "sendGuiTrackFilterRcsMinUpdated"
            }
            LabelledCheck {
                id: unconfirmedFilter
                text: "Filter Unconfirmed Tracks"
                onToggled: {
                    guiMgr.raise("FilterUnconfirmedSelectChanged")
                    if (!tab.loading)
                        guiMgrModel.sendGuiTrackFilterStateUpdated(checked)
                }
            }
            Column {
                id: radarFilterRow
                spacing: 6
                visible: false
                SectionLabel {
                    text: "Show tracks from radar(s):"
                }
                Row {
                    spacing: 16
                    Repeater {
                        id: radarFilterRepeater
                        model: 4
                        Column {
                            property alias box: radarCheck.checkboxId
                            spacing: 4
                            SectionLabel {
                                text: "Radar " + (index + 1)
                            }
                            CorvaneCheckbox {
                                id: radarCheck
                                onCheckboxChecked: {
                                    guiMgrModel.sendFilterRadarSelectChanged(index)
                                    if (!tab.loading)
                                        guiMgrModel.sendGuiTrackFilterRadarUpdated(index, checked)
                                }
                            }
                        }
                    }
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
                            if (!tab.loading)
                                tab.metaDataToggled(field, checked, metaCheck)
                        }
                    }
                }
            }
        }
    }

    Connections {
        target: guiMgrModel

        // Shown only: the manager has the map follow the stored choice.
        function onGuiInitMapType(value) {
            var index = tab.mapNames.indexOf(value)
            if (index < 0 || (index === 5 && !guiMgrModel.geoTiffEnable))
                index = 2
            mapDropDown.currentIndex = index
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
                tab.load(function() { item.box.checked = on })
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
        function onGuiInitClassifier() {
            var threshold = guiMgrModel.getDisplayConfigValue(
                        GuiMgrModel.DisplayTabConfigId.CLASS_DECLARATION_THRESHOLD)
            var mask = guiMgrModel.getDisplayConfigValue(GuiMgrModel.DisplayTabConfigId.CLASS_SELECTED_MASK)
            tab.load(function() {
                // The stored value, not the slider's clamped one: moving the slider to its end stores it.
                tab.lastThresholdSent = threshold
                thresholdSlider.value = threshold
                for (var i = 0; i < classRepeater.count; ++i) {
                    var item = classRepeater.itemAt(i)
                    item.box.checked = (mask & (1 << item.field)) !== 0
                }
            })
        }
        function onGuiInitTrackFilterConf(value) {
            confFilter.load(false, value)
        }
        function onGuiInitTrackFilterConfEnable(check) {
            tab.load(function() { confFilter.box.checked = check })
        }
        function onGuiInitTrackFilterAglEnable(check) {
            tab.load(function() { aglFilter.box.checked = check })
        }
        function onGuiInitTrackFilterAglMin(min_value) {
            aglFilter.load(false, min_value)
        }
        function onGuiInitTrackFilterAglMax(max_value) {
            aglFilter.load(true, max_value)
        }
        function onGuiInitTrackFilterVelEnable(check) {
            tab.load(function() { velFilter.box.checked = check })
        }
        function onGuiInitTrackFilterVelMin(min_value) {
            velFilter.load(false, min_value)
        }
        function onGuiInitTrackFilterVelMax(max_value) {
            velFilter.load(true, max_value)
        }
        function onGuiInitTrackFilterRcsEnable(check) {
            tab.load(function() { rcsFilter.box.checked = check })
        }
        function onGuiInitTrackFilterRcsMin(min_value) {
            rcsFilter.load(false, min_value)
        }
        function onGuiInitTrackFilterRcsMax(max_value) {
            rcsFilter.load(true, max_value)
        }
        function onGuiInitTrackFilterState(check) {
            tab.load(function() { unconfirmedFilter.box.checked = check })
        }
        function onGuiInitTrackFilterRadar(selected) {
            tab.load(function() {
                for (var i = 0; i < radarFilterRepeater.count; ++i)
                    radarFilterRepeater.itemAt(i).box.checked = (selected & (1 << i)) !== 0
            })
        }
        function onEnableEngMode() {
            radarFilterRow.visible = true
        }
        function onDisableAimAssist() {
            aimSection.enabled = false
        }
        function onEnableAimAssist() {
            aimSection.enabled = true
        }
    }
}
