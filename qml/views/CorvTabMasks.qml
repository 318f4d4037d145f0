import QtQuick 2.15
import QtQuick.Controls 2.15
import style 1.0
import components 1.0
import GuiMgrModel 1.0
import CorvZoneMask 1.0

// The masks tab: the global masks of every radar, the zone masks of one radar at a time and the
// polygon zones. The tab keeps nothing but what is typed: each action goes to the GUI manager, and
// which controls are usable comes back from it as signals.
Flickable {
    id: tab

    readonly property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1
    readonly property real sectionTopMargin: 10 * uiScaleFactor
    readonly property real fieldWidth: 55
    readonly property real sliderWidth: width - 2 * fieldWidth * uiScaleFactor - 50
    readonly property string infinitySign: "\u221E"
    readonly property real polygonAglUnlimited: 1000000
    readonly property int polygonRowsShown: 10
    readonly property real polygonRowHeight: 34 * uiScaleFactor
    readonly property var radarModels: [guiMgrRadarModel0, guiMgrRadarModel1, guiMgrRadarModel2,
        guiMgrRadarModel3]
    readonly property var maskTypeNames: ["Soft", "Hard", "Alert"]

    // Global section.
    property bool globalEnabled: true
    property int lastClutterWidthSent: 1
    property bool loadingGlobal: false

    // Zone section.
    property int zoneRadarIdx: 0
    property bool radarSelectEnabled: true
    property bool addZoneEnabled: true
    property bool zoneFieldsEnabled: false
    property bool zoneListEnabled: true
    property bool trashOn: true
    property bool radar1Connected: false
    property bool radar2Connected: false
    property bool radar3Connected: false
    property bool radar4Connected: false
    property var typeChoices: maskTypeNames
    property real rangeMinValue: GuiMgrModel.RANGE_MIN
    property real rangeMaxValue: GuiMgrModel.RANGE_A1a_MAX
    property real azSliderMin: GuiMgrModel.AZ_MIN
    property real azSliderMax: GuiMgrModel.AZ_MAX
    property real elSliderMin: GuiMgrModel.EL_MIN
    property real elSliderMax: GuiMgrModel.EL_MAX
    property real velocitySliderMin: GuiMgrModel.VELOCITY_A1a_MIN
    property real velocitySliderMax: GuiMgrModel.VELOCITY_A1a_MAX
    property real rangeSliderFirst: defaultFirst(rangeMinValue, rangeMaxValue)
    property real rangeSliderSecond: defaultSecond(rangeMinValue, rangeMaxValue)
    property string rangeToolTip: limitsText("", rangeMinValue, rangeMaxValue)
    property string azToolTip: limitsText("Even numbers:\n", azSliderMin, azSliderMax)
    property string elToolTip: limitsText("Even numbers:\n", elSliderMin, elSliderMax)
    property string velocityToolTip: limitsText("Radial velocity: ", velocitySliderMin, velocitySliderMax)
    readonly property string rcsToolTip: limitsText("", GuiMgrModel.RCS_MIN, GuiMgrModel.RCS_MAX)

    // Polygon section.
    property bool polygonEditIdle: true
    property string polygonName: ""
    property string polygonAgl: ""
    property int polygonZoneListIndex: -1
    property bool polygonRowHighlighted: false
    property bool polygonListEnabled: true
    property bool addPolygonEnabled: true
    property bool undoEnabled: false
    property bool polygonCancelEnabled: false
    property bool polygonSaveEnabled: false
    readonly property var polygonModel: guiMgrModel.polygonZoneMaskModel ? guiMgrModel.polygonZoneMaskModel : null

    readonly property alias globalSection: globalSection
    readonly property alias zoneSection: zoneSection
    readonly property alias polygonSection: polygonSection
    readonly property alias clutterSlider: clutterSlider
    readonly property alias rcsRow: rcsRow
    readonly property alias aglRow: aglRow
    readonly property alias aglCheck: aglCheck
    readonly property alias radarButtons: radarButtons
    readonly property alias radarButtonRepeater: radarButtonRepeater
    readonly property alias addZoneButton: addZoneButton
    readonly property alias zoneName: zoneNameField
    readonly property alias maskLabel: maskLabel
    readonly property alias typeDropDown: typeDropDown
    readonly property alias rangeRow: rangeRow
    readonly property alias azRow: azRow
    readonly property alias elRow: elRow
    readonly property alias velocityRow: velocityRow
    readonly property alias rcsZoneRow: rcsZoneRow
    readonly property alias zoneSaveButton: zoneSaveButton
    readonly property alias zoneCancelButton: zoneCancelButton
    readonly property alias zoneList: zoneList
    readonly property alias polygonList: polygonList
    readonly property alias addPolygonButton: addPolygonButton
    readonly property alias undoButton: undoButton
    readonly property alias polygonCancelButton: polygonCancelButton
    readonly property alias polygonSaveButton: polygonSaveButton

    contentHeight: column.height
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    function defaultFirst(min, max) {
        return (2 * max + 3 * min) / 5
    }
    function defaultSecond(min, max) {
        return (3 * max + 2 * min) / 5
    }
    function limitsText(prefix, min, max) {
        return prefix + min + " to " + max
    }
    // A field's number, or NaN when the text is empty or not a number.
    function fieldNumber(text) {
        return text.trim() === "" ? NaN : Number(text)
    }

    // Both handles at once, in the order that never lets the first handle pass the second.
    function setHandles(slider, first, second) {
        var reversed = slider.start > slider.end
        var pastSecond = reversed ? first < slider.second.value : first > slider.second.value
        if (pastSecond) {
            slider.second.value = second
            slider.first.value = first
        } else {
            slider.first.value = first
            slider.second.value = second
        }
    }

    // ---- Global section.

    // The minimum stays below the maximum handle and inside the slider.
    function editGlobalMin(row, text) {
        var slider = row.slider
        var v = fieldNumber(text)
        if (isNaN(v))
            v = slider.start
        if (v >= slider.second.value)
            v = slider.second.value - 1
        if (v < slider.start)
            v = slider.start
        slider.first.value = v
        row.minField.textFieldId.text = v
        guiMgrModel[row.minMethod](v)
    }
    function editGlobalMax(row, text) {
        var slider = row.slider
        var v = fieldNumber(text)
        if (isNaN(v) || v <= slider.first.value)
            v = slider.first.value + 1
        if (v > slider.end)
            v = slider.end
        slider.second.value = v
        row.maxField.textFieldId.text = v
        guiMgrModel[row.maxMethod](v)
    }
    function moveGlobalFirst(row) {
        var slider = row.slider
        if (slider.first.value >= slider.second.value)
            slider.first.value = Math.max(slider.second.value - 1, slider.start)
        row.minField.textFieldId.text = slider.first.value
    }
    function moveGlobalSecond(row) {
        var slider = row.slider
        if (slider.second.value <= slider.first.value)
            slider.second.value = Math.min(slider.first.value + 1, slider.end)
        row.maxField.textFieldId.text = slider.second.value
    }
    function initGlobal(row, min, max) {
        setHandles(row.slider, min, max)
        row.minField.textFieldId.text = min
        row.maxField.textFieldId.text = max
    }

    // ---- Zone section.

    function maskTypeValue() {
        var name = typeChoices[typeDropDown.currentIndex]
        var value = maskTypeNames.indexOf(name)
        return value < 0 ? ZoneMaskModel.SOFT : value
    }
    function refreshTypeChoices() {
        typeChoices = guiMgrModel.productModeIsBrenvo() ? ["Hard", "Alert"] : maskTypeNames
        typeDropDown.currentIndex = 0
    }
    function selectType(type) {
        var index = typeChoices.indexOf(maskTypeNames[type])
        typeDropDown.currentIndex = index < 0 ? 0 : index
    }
    // The type a row's button moves on to; Brenvo radars have no soft masks.
    function nextMaskType(type) {
        var next = (type + 1) % ZoneMaskModel.NUM_ZONE_MASK_TYPES
        if (next === ZoneMaskModel.SOFT && guiMgrModel.productModeIsBrenvo())
            next = ZoneMaskModel.HARD
        return next
    }
    function zoneArguments() {
        return [zoneNameField.textFieldId.text, maskTypeValue(), azRow.minText(), azRow.maxText(),
                elRow.minText(), elRow.maxText(), rangeRow.minText(), rangeRow.maxText(),
                velocityRow.minText(), velocityRow.maxText(), rcsZoneRow.minText(), rcsZoneRow.maxText()]
    }
    function sendZoneData() {
        var a = zoneArguments()
        guiMgrModel.zoneSendData(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11])
    }
    function saveZoneData() {
        var a = zoneArguments()
        guiMgrModel.zoneSaveData(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11])
    }
    function zoneRows() {
        return [rangeRow, azRow, elRow, velocityRow, rcsZoneRow]
    }
    function resetZoneSliders() {
        rangeRow.reset(rangeSliderFirst, rangeSliderSecond)
        azRow.reset(defaultSecond(azSliderMin, azSliderMax), defaultFirst(azSliderMin, azSliderMax))
        elRow.reset(elSliderMin, elSliderMax)
        velocityRow.reset(velocitySliderMin, velocitySliderMax)
        rcsZoneRow.reset(GuiMgrModel.RCS_MIN, GuiMgrModel.RCS_MAX)
    }
    function clearZoneFields() {
        zoneNameField.textFieldId.text = ""
        var rows = zoneRows()
        for (var i = 0; i < rows.length; ++i)
            rows[i].clear()
        typeDropDown.currentIndex = 0
    }
    function setRangeLimits(min, max) {
        rangeMinValue = min
        rangeMaxValue = max
        rangeToolTip = limitsText("", min, max)
        rangeRow.reset(rangeSliderFirst, rangeSliderSecond)
    }
    function setVelocityLimits(min, max, prefix) {
        velocitySliderMin = min
        velocitySliderMax = max
        velocityToolTip = limitsText(prefix, min, max)
        velocityRow.reset(min, max)
    }
    function setAzElLimits(azMin, azMax, elMin, elMax, prefix) {
        azSliderMin = azMin
        azSliderMax = azMax
        azToolTip = limitsText(prefix, azMin, azMax)
        azRow.reset(defaultSecond(azMin, azMax), defaultFirst(azMin, azMax))
        elSliderMin = elMin
        elSliderMax = elMax
        elToolTip = limitsText(prefix, elMin, elMax)
        elRow.reset(elMin, elMax)
    }
    // The limits of the selected radar's product and of the FPGA build, with the configured range
    // as the default handle positions.
    function updateMaskValues(maxRangeMeter, minRangeMeter) {
        rangeSliderFirst = Math.round(defaultFirst(minRangeMeter, maxRangeMeter))
        rangeSliderSecond = Math.round(defaultSecond(minRangeMeter, maxRangeMeter))
        var fpga = guiMgrModel.getFpgaVersion()
        if (fpga === "A1a") {
            setRangeLimits(GuiMgrModel.RANGE_MIN, GuiMgrModel.RANGE_A1a_MAX)
            setVelocityLimits(GuiMgrModel.VELOCITY_A1a_MIN, GuiMgrModel.VELOCITY_A1a_MAX, "Radial velocity: ")
        } else if (fpga === "B1b") {
            setRangeLimits(GuiMgrModel.RANGE_MIN, GuiMgrModel.RANGE_B1b_MAX)
            setVelocityLimits(GuiMgrModel.VELOCITY_B1b_MIN, GuiMgrModel.VELOCITY_B1b_MAX, "Radial velocity: ")
        } else {
            rangeToolTip = "Unknown FPGA version"
            velocityToolTip = "Unknown FPGA version"
        }
        if (guiMgrModel.productModeIsMiraxa())
            setRangeLimits(GuiMgrModel.RANGE_MX_MIN, GuiMgrModel.RANGE_MX_MAX)
        setAzElLimits(GuiMgrModel.AZ_MIN, GuiMgrModel.AZ_MAX, GuiMgrModel.EL_MIN, GuiMgrModel.EL_MAX,
                      "Even numbers:\n")
        if (guiMgrModel.productModeIsBrenvo()) {
            setRangeLimits(GuiMgrModel.RANGE_ORV_MIN, GuiMgrModel.RANGE_ORV_MAX)
            setAzElLimits(GuiMgrModel.AZ_ORV_MIN, GuiMgrModel.AZ_ORV_MAX, GuiMgrModel.EL_ORV_MIN,
                          GuiMgrModel.EL_ORV_MAX, "")
            setVelocityLimits(GuiMgrModel.VELOCITY_ORV_MIN, GuiMgrModel.VELOCITY_ORV_MAX, "Absolute velocity: ")
        }
    }

    // ---- Polygon section.

    function polygonAglText(agl) {
        var text = Number(agl).toFixed(1)
        return text === "1000000.0" ? infinitySign : text
    }
    function polygonSectionHeight() {
        var dpi = guiMgrModel.logicalDpi
        var base = dpi <= 96 ? 110 : dpi <= 120 ? 138 : dpi <= 144 ? 150 : 162
        var rows = polygonModel ? Math.min(polygonList.count, polygonRowsShown) : 0
        return base + rows * polygonRowHeight + polygonHeader.height
    }
    // What Save stores is what the edited row shows, whether or not its field was left first.
    function takePolygonTexts(row) {
        var item = polygonList.itemAtIndex(row)
        if (!item)
            return
        polygonName = item.nameText
        polygonAgl = item.aglText === infinitySign ? "" : item.aglText
    }

    component SectionLabel: Text {
        color: Style.textColor
        font.family: Style.fontFamily
        font.pointSize: Style.fontSize
        textFormat: Text.PlainText
    }

    // A section under its expansion button; `openHeight` of -1 takes the contents' height.
    component Section: Column {
        id: section
        property alias title: header.buttonText
        property bool open: true
        property real openHeight: -1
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
            height: section.open ? (section.openHeight < 0 ? body.implicitHeight + 2 * tab.sectionTopMargin
                                                           : section.openHeight)
                                 : 0
            opacity: section.open ? 1 : 0
            visible: height > 0
            clip: true
            color: Style.sidePanelColor
            Behavior on height { NumberAnimation { duration: 100 } }
            Behavior on opacity { NumberAnimation { duration: 50 } }
            Column {
                id: body
                x: 15
                y: tab.sectionTopMargin
                width: tab.width - 30
                spacing: 8
            }
        }
    }

    // A minimum and a maximum field around a range slider. Reversed, the slider runs from the maximum
    // on the left to the minimum on the right, and the left field is the maximum.
    component RangeRow: Row {
        id: rangeRow
        property real from
        property real to
        property real stepSize: 1
        property int decimals: 0
        property bool reversed: false
        property string tip
        property var validator
        property bool fieldsEnabled: true
        readonly property Item slider: rowSlider
        readonly property Item leftField: rowLeftField
        readonly property Item rightField: rowRightField
        readonly property var minField: reversed ? rightField : leftField
        readonly property var maxField: reversed ? leftField : rightField
        readonly property var minHandle: reversed ? slider.second : slider.first
        readonly property var maxHandle: reversed ? slider.first : slider.second
        signal minEdited(string text)
        signal maxEdited(string text)
        signal firstMoved()
        signal secondMoved()
        signal firstDragStopped()
        signal secondDragStopped()
        spacing: 5

        function minText() {
            return minField.textFieldId.text
        }
        function maxText() {
            return maxField.textFieldId.text
        }
        function format(v) {
            return Number(v).toFixed(decimals)
        }
        function writeFields() {
            minField.textFieldId.text = format(minHandle.value)
            maxField.textFieldId.text = format(maxHandle.value)
        }
        // A moved handle writes its own field only; the other keeps what was typed.
        function writeFirst() {
            (reversed ? maxField : minField).textFieldId.text = format(rowSlider.first.value)
        }
        function writeSecond() {
            (reversed ? minField : maxField).textFieldId.text = format(rowSlider.second.value)
        }
        function reset(left, right) {
            slider.outOfRange = false
            tab.setHandles(slider, left, right)
        }
        function clear() {
            leftField.textFieldId.text = ""
            rightField.textFieldId.text = ""
        }
        // Loaded values beyond the limits keep their texts and mark the slider.
        function load(minText, maxText) {
            minField.textFieldId.text = minText
            maxField.textFieldId.text = maxText
            var min = Number(minText)
            var max = Number(maxText)
            if (reversed)
                tab.setHandles(slider, max, min)
            else
                tab.setHandles(slider, min, max)
            markRange(min, max)
        }
        function loadFromHandles() {
            writeFields()
            markRange(minHandle.value, maxHandle.value)
        }
        function markRange(min, max) {
            var low = Math.min(from, to)
            var high = Math.max(from, to)
            slider.outOfRange = max > high || min < low
        }
        // A minimum above the maximum handle takes the handle's value; the handle follows the field.
        function editMin() {
            var v = tab.fieldNumber(minText())
            if (!isNaN(v)) {
                if (v > maxHandle.value) {
                    v = maxHandle.value
                    minField.textFieldId.text = format(v)
                }
                minHandle.value = v
            }
            minEdited(minText())
        }
        function editMax() {
            var v = tab.fieldNumber(maxText())
            if (!isNaN(v)) {
                if (v < minHandle.value) {
                    v = minHandle.value
                    maxField.textFieldId.text = format(v)
                }
                maxHandle.value = v
            }
            maxEdited(maxText())
        }

        CorvaneTextField {
            id: rowLeftField
            fieldWidth: tab.fieldWidth
            hintText: rangeRow.reversed ? "max" : "min"
            fieldEnabled: rangeRow.fieldsEnabled
            toolTipEnable: rangeRow.tip !== ""
            toolTipTxt: rangeRow.tip
            textFieldId.validator: rangeRow.validator
            onEditDone: rangeRow.reversed ? rangeRow.editMax() : rangeRow.editMin()
        }
        CorvaneRangeSlider {
            id: rowSlider
            width: tab.sliderWidth
            height: rowLeftField.height
            enabled: rangeRow.fieldsEnabled
            start: rangeRow.from
            end: rangeRow.to
            step: rangeRow.stepSize
            snapMode: RangeSlider.SnapAlways
            onFirstValueTouchChanged: rangeRow.firstMoved()
            onSecondValueTouchChanged: rangeRow.secondMoved()
            onFirstDragStopped: rangeRow.firstDragStopped()
            onSecondDragStopped: rangeRow.secondDragStopped()
        }
        CorvaneTextField {
            id: rowRightField
            fieldWidth: tab.fieldWidth
            hintText: rangeRow.reversed ? "min" : "max"
            fieldEnabled: rangeRow.fieldsEnabled
            toolTipEnable: rangeRow.tip !== ""
            toolTipTxt: rangeRow.tip
            textFieldId.validator: rangeRow.validator
            onEditDone: rangeRow.reversed ? rangeRow.editMin() : rangeRow.editMax()
        }
    }

    // A global mask's fields and slider; the handles keep the minimum below the maximum.
    component GlobalRow: RangeRow {
        id: globalRow
        property string minMethod
        property string maxMethod
        onMinEdited: tab.editGlobalMin(globalRow, text)
        onMaxEdited: tab.editGlobalMax(globalRow, text)
        // Fields clamp themselves here, not against the handles as the zone fields do.
        function editMin() {
            minEdited(minText())
        }
        function editMax() {
            maxEdited(maxText())
        }
        onFirstMoved: tab.moveGlobalFirst(globalRow)
        onSecondMoved: tab.moveGlobalSecond(globalRow)
        onFirstDragStopped: guiMgrModel[globalRow.minMethod](slider.first.value)
        onSecondDragStopped: guiMgrModel[globalRow.maxMethod](slider.second.value)
    }

    Column {
        id: column
        width: tab.width

        Section {
            id: globalSection
            title: "Talvex Global"
            openHeight: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? 360 : 290

            SectionLabel {
                text: "Global Clutter Mask Width: " + clutterSlider.value
            }
            CorvaneSlider {
                id: clutterSlider
                width: tab.width - 40
                height: 30
                enabled: tab.globalEnabled
                start: 1
                end: 7
                step: 2
                initValue: 1
                onSliderDragStopped: {
                    if (value !== tab.lastClutterWidthSent) {
                        tab.lastClutterWidthSent = value
                        guiMgrModel.sendGuiClutterMaskWidthUpdated(value)
                    }
                }
            }
            SectionLabel {
                text: "Global RCS Masks (dBsm):"
            }
            GlobalRow {
                id: rcsRow
                from: GuiMgrModel.RCS_MIN
                to: GuiMgrModel.RCS_MAX
                tip: tab.rcsToolTip
                validator: Style.rcsValidator
                fieldsEnabled: tab.globalEnabled
                minMethod: "sendGuiGlobalRcsMinUpdated"
                maxMethod: "sendGuiGlobalRcsMaxUpdated"
                Component.onCompleted: tab.initGlobal(rcsRow, -30, 100)
            }
            Row {
                spacing: 8
                CorvaneCheckbox {
                    id: aglCheck
                    checkboxId.enabled: tab.globalEnabled
                    onCheckboxChecked: {
                        if (!tab.loadingGlobal)
                            guiMgrModel.sendGuiGlobalAglEnableUpdated(checked)
                    }
                }
                SectionLabel {
                    text: "Global AGL Masks (m):"
                    anchors.verticalCenter: parent.verticalCenter
                    MouseArea {
                        anchors.fill: parent
                        enabled: aglCheck.checkboxId.enabled
                        onClicked: aglCheck.checkboxId.checked = !aglCheck.checkboxId.checked
                    }
                }
            }
            GlobalRow {
                id: aglRow
                from: GuiMgrModel.AGL_MIN
                to: GuiMgrModel.GLOBAL_MASK_AGL_MAX
                tip: tab.limitsText("", GuiMgrModel.AGL_MIN, GuiMgrModel.GLOBAL_MASK_AGL_MAX)
                validator: Style.aglMaskValidator
                fieldsEnabled: tab.globalEnabled && aglCheck.checkboxId.checked
                minMethod: "sendGuiGlobalAglMinUpdated"
                maxMethod: "sendGuiGlobalAglMaxUpdated"
                Component.onCompleted: tab.initGlobal(aglRow, -30, 10000)
            }
        }

        Section {
            id: zoneSection
            title: "Zone"

            Row {
                id: radarButtons
                spacing: 4
                enabled: tab.radarSelectEnabled
                Repeater {
                    id: radarButtonRepeater
                    model: 4
                    CorvaneRadioButton {
                        radioButtonText: "R" + (index + 1)
                        checked: index === 0
                        onRadioButtonClicked: guiMgrModel.zoneRadarSelect(index)
                    }
                }
            }
            CorvaneButton {
                id: addZoneButton
                corvButtonWidth: 120 * tab.uiScaleFactor
                buttonTextId.text: "+ Add Zone"
                enableButton: tab.addZoneEnabled
                disableOnRelease: true
                onButtonClicked: guiMgr.raise("ZoneMaskAdd")
            }
            Row {
                spacing: 10
                SectionLabel {
                    text: "Name"
                    anchors.verticalCenter: parent.verticalCenter
                }
                CorvaneTextField {
                    id: zoneNameField
                    fieldWidth: 90
                    hintText: "name"
                    fieldEnabled: tab.zoneFieldsEnabled
                    textFieldId.validator: Style.labelValidator
                    onEditDone: tab.sendZoneData()
                }
                SectionLabel {
                    text: "Mask:"
                    anchors.verticalCenter: parent.verticalCenter
                }
                SectionLabel {
                    id: maskLabel
                    text: "R1.M0"
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Row {
                spacing: 10
                SectionLabel {
                    text: "Type"
                    anchors.verticalCenter: parent.verticalCenter
                }
                CorvaneDropDown {
                    id: typeDropDown
                    dropDownWidth: 100
                    dropDownHeight: 30
                    dropDownEnabled: tab.zoneFieldsEnabled
                    model: tab.typeChoices
                }
            }
            SectionLabel {
                text: "Range (m)"
            }
            RangeRow {
                id: rangeRow
                from: tab.rangeMinValue
                to: tab.rangeMaxValue
                tip: tab.rangeToolTip
                validator: Style.rangeValidator
                fieldsEnabled: tab.zoneFieldsEnabled
                onMinEdited: tab.sendZoneData()
                onMaxEdited: tab.sendZoneData()
                onFirstMoved: {
                    writeFirst()
                    tab.sendZoneData()
                }
                onSecondMoved: {
                    writeSecond()
                    tab.sendZoneData()
                }
            }
            SectionLabel {
                text: "Azimuth (\u00b0)"
            }
            RangeRow {
                id: azRow
                reversed: true
                from: tab.azSliderMax
                to: tab.azSliderMin
                tip: tab.azToolTip
                validator: Style.azDegreeValidator
                fieldsEnabled: tab.zoneFieldsEnabled
                onMinEdited: tab.sendZoneData()
                onMaxEdited: tab.sendZoneData()
                onFirstMoved: {
                    writeFirst()
                    tab.sendZoneData()
                }
                onSecondMoved: {
                    writeSecond()
                    tab.sendZoneData()
                }
            }
            SectionLabel {
                text: "Elevation (\u00b0)"
            }
            RangeRow {
                id: elRow
                from: tab.elSliderMin
                to: tab.elSliderMax
                tip: tab.elToolTip
                validator: Style.elDegreeValidator
                fieldsEnabled: tab.zoneFieldsEnabled
                onFirstMoved: writeFirst()
                onSecondMoved: writeSecond()
            }
            SectionLabel {
                text: "Velocity (m/s)"
            }
            RangeRow {
                id: velocityRow
                from: tab.velocitySliderMin
                to: tab.velocitySliderMax
                stepSize: 0.1
                decimals: 1
                tip: tab.velocityToolTip
                validator: Style.velocityValidator
                fieldsEnabled: tab.zoneFieldsEnabled
                onFirstMoved: writeFirst()
                onSecondMoved: writeSecond()
            }
            SectionLabel {
                text: "RCS (dBsm)"
            }
            RangeRow {
                id: rcsZoneRow
                from: GuiMgrModel.RCS_MIN
                to: GuiMgrModel.RCS_MAX
                tip: tab.rcsToolTip
                validator: Style.rcsValidator
                fieldsEnabled: tab.zoneFieldsEnabled
                onFirstMoved: writeFirst()
                onSecondMoved: writeSecond()
            }
            Row {
                spacing: 10
                CorvaneButton {
                    id: zoneSaveButton
                    corvButtonWidth: 90 * tab.uiScaleFactor
                    buttonTextId.text: "Save"
                    enableButton: tab.zoneFieldsEnabled
                    disableOnRelease: true
                    onButtonClicked: tab.saveZoneData()
                }
                CorvaneButton {
                    id: zoneCancelButton
                    corvButtonWidth: 90 * tab.uiScaleFactor
                    buttonTextId.text: "Cancel"
                    enableButton: tab.zoneFieldsEnabled
                    disableOnRelease: true
                    onButtonClicked: guiMgr.raise("ZoneMaskCancel")
                }
            }
            Row {
                id: zoneHeader
                spacing: 0
                SectionLabel {
                    width: tab.width * 0.5
                    text: "Mask : Name"
                }
                SectionLabel {
                    width: tab.width * 0.2
                    text: "Type"
                }
                SectionLabel {
                    text: "Enable"
                }
            }
            Rectangle {
                width: tab.width - 30
                height: 1
                color: "white"
            }
            Column {
                spacing: 4
                enabled: tab.zoneListEnabled
                Repeater {
                    id: zoneList
                    model: tab.radarModels[tab.zoneRadarIdx] ? tab.radarModels[tab.zoneRadarIdx].zoneMaskModel : null
                    Row {
                        id: zoneRow
                        property int row: index
                        readonly property alias selectButton: selectButton
                        readonly property alias typeButton: typeButton
                        readonly property alias trash: trash
                        readonly property alias enableBox: enableBox
                        spacing: 6
                        CorvaneButton {
                            id: selectButton
                            corvButtonWidth: tab.width * 0.5 - 10
                            alignLeft: true
                            buttonTextId.text: "R" + (model.radarIndex + 1) + ".M" + model.maskIndex + " : " + model.name
                            buttonTextId.font.capitalization: Font.MixedCase
                            buttonTextId.elide: Text.ElideRight
                            buttonTextId.width: corvButtonWidth - 12
                            enableButton: tab.zoneListEnabled
                            onButtonClicked: guiMgrModel.zoneMaskSelect(zoneRow.row)
                        }
                        CorvaneButton {
                            id: typeButton
                            corvButtonWidth: tab.width * 0.2 - 6
                            buttonTextId.text: tab.maskTypeNames[model.maskType] || ""
                            buttonTextId.font.capitalization: Font.MixedCase
                            enableButton: tab.trashOn && tab.zoneListEnabled
                            onButtonClicked: guiMgrModel.zoneMaskTypeChange(zoneRow.row, tab.nextMaskType(model.maskType))
                        }
                        Image {
                            id: trash
                            readonly property bool usable: tab.trashOn && tab.zoneListEnabled
                            anchors.verticalCenter: parent.verticalCenter
                            width: 20 * tab.uiScaleFactor
                            height: width
                            fillMode: Image.PreserveAspectFit
                            source: usable ? "qrc:/icons/TrashIcon.png" : "qrc:/icons/TrashIconDisabled.png"
                            MouseArea {
                                anchors.fill: parent
                                enabled: trash.usable
                                cursorShape: Qt.PointingHandCursor
                                onClicked: guiMgrModel.zoneMaskDelete(zoneRow.row)
                            }
                        }
                        CorvaneCheckbox {
                            id: enableBox
                            anchors.verticalCenter: parent.verticalCenter
                            checkboxId.checked: model.enabled
                            checkboxId.enabled: tab.trashOn && tab.zoneListEnabled
                            Connections {
                                target: enableBox.checkboxId
                                function onToggled() {
                                    guiMgrModel.zoneMaskEnable(zoneRow.row, enableBox.checkboxId.checked)
                                }
                            }
                        }
                    }
                }
            }
        }

        Section {
            id: polygonSection
            title: "Brenvo Mask"
            openHeight: tab.polygonSectionHeight()

            Row {
                id: polygonHeader
                SectionLabel {
                    width: tab.width * 0.36
                    text: "Name"
                }
                SectionLabel {
                    width: tab.width * 0.3
                    text: "AGL (m)"
                }
                SectionLabel {
                    text: "Enable"
                }
            }
            Rectangle {
                width: tab.width - 30
                height: 1
                color: "white"
            }
            ListView {
                id: polygonList
                width: tab.width - 30
                height: Math.min(count, tab.polygonRowsShown) * tab.polygonRowHeight
                clip: true
                interactive: count > tab.polygonRowsShown
                boundsBehavior: Flickable.StopAtBounds
                enabled: tab.polygonListEnabled
                model: tab.polygonModel
                ScrollBar.vertical: ScrollBar {
                    policy: polygonList.count > tab.polygonRowsShown ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                }

                delegate: Item {
                    id: polygonRow
                    property int row: index
                    readonly property bool edited: !tab.polygonEditIdle && row === tab.polygonZoneListIndex
                    readonly property bool fieldsUsable: tab.polygonEditIdle || row === tab.polygonZoneListIndex
                    readonly property bool lit: (tab.polygonRowHighlighted && row === tab.polygonZoneListIndex)
                                                || (tab.polygonEditIdle && rowHover.hovered)
                    readonly property string nameText: nameField.textFieldId.text
                    readonly property string aglText: aglField.textFieldId.text
                    readonly property alias nameField: nameField
                    readonly property alias aglField: aglField
                    readonly property alias trash: polygonTrash
                    readonly property alias enableBox: polygonEnable
                    width: polygonList.width
                    height: tab.polygonRowHeight

                    function select() {
                        if (!tab.polygonEditIdle)
                            return
                        tab.polygonZoneListIndex = row
                        tab.polygonRowHighlighted = true
                        guiMgrModel.polygonZoneSelect(row)
                    }
                    function finishEdit() {
                        if (tab.polygonEditIdle || row !== tab.polygonZoneListIndex)
                            return
                        tab.takePolygonTexts(row)
                        guiMgrModel.polygonZoneSave(false, tab.polygonName, tab.polygonAgl)
                    }

                    HoverHandler {
                        id: rowHover
                    }
                    Row {
                        spacing: 6
                        anchors.verticalCenter: parent.verticalCenter
                        CorvaneTextField {
                            id: nameField
                            fieldWidth: 90
                            hintText: "Mask " + model.zoneIndex
                            textFieldId.text: model.name
                            textFieldId.validator: Style.wpLabelValidator
                            fieldEnabled: polygonRow.fieldsUsable
                            backgroundColor: polygonRow.lit ? Style.buttonHoverColor : Style.backgroundColor
                            onButtonClicked: polygonRow.select()
                            onEditDone: polygonRow.finishEdit()
                        }
                        CorvaneTextField {
                            id: aglField
                            fieldWidth: 80
                            hintText: "agl"
                            toolTipEnable: true
                            toolTipTxt: "Optional: 0 to 1,000,000"
                            textFieldId.text: tab.polygonAglText(model.agl_m)
                            textFieldId.validator: Style.aglPolygonMaskValidator
                            fieldEnabled: polygonRow.fieldsUsable
                            backgroundColor: polygonRow.lit ? Style.buttonHoverColor : Style.backgroundColor
                            onButtonClicked: polygonRow.select()
                            onEditDone: polygonRow.finishEdit()
                        }
                        Image {
                            id: polygonTrash
                            readonly property bool usable: tab.polygonEditIdle && tab.polygonListEnabled
                            anchors.verticalCenter: parent.verticalCenter
                            width: 20 * tab.uiScaleFactor
                            height: width
                            fillMode: Image.PreserveAspectFit
                            source: polygonRow.edited ? "qrc:/icons/PenIcon.png"
                                                      : usable ? "qrc:/icons/TrashIcon.png"
                                                               : "qrc:/icons/TrashIconDisabled.png"
                            MouseArea {
                                anchors.fill: parent
                                enabled: polygonTrash.usable
                                cursorShape: Qt.PointingHandCursor
                                onClicked: guiMgrModel.polygonZoneDelete(polygonRow.row)
                            }
                        }
                        CorvaneCheckbox {
                            id: polygonEnable
                            anchors.verticalCenter: parent.verticalCenter
                            checkboxId.checked: model.enabled
                            checkboxId.enabled: tab.polygonEditIdle && tab.polygonListEnabled
                            Connections {
                                target: polygonEnable.checkboxId
                                function onToggled() {
                                    guiMgrModel.polygonZoneEnable(polygonRow.row, polygonEnable.checkboxId.checked)
                                }
                            }
                        }
                    }
                }
            }
            Row {
                spacing: 8
                CorvaneButton {
                    id: addPolygonButton
                    corvButtonWidth: 130 * tab.uiScaleFactor
                    buttonTextId.text: "+ Add Mask"
                    enableButton: tab.addPolygonEnabled
                    disableOnRelease: true
                    onButtonClicked: {
                        if (!tab.polygonEditIdle)
                            return
                        tab.polygonEditIdle = false
                        guiMgr.raise("PolygonZoneAdd")
                    }
                }
            }
            Row {
                spacing: 8
                CorvaneButton {
                    id: undoButton
                    corvButtonWidth: 75 * tab.uiScaleFactor
                    buttonTextId.text: "Undo"
                    enableButton: tab.undoEnabled
                    onButtonClicked: guiMgrModel.removeLastPolygonMarker()
                }
                CorvaneButton {
                    id: polygonCancelButton
                    corvButtonWidth: 75 * tab.uiScaleFactor
                    buttonTextId.text: "Cancel"
                    enableButton: tab.polygonCancelEnabled
                    disableOnRelease: true
                    onButtonClicked: {
                        tab.polygonRowHighlighted = false
                        guiMgr.raise("PolygonZoneCancel")
                    }
                }
                CorvaneButton {
                    id: polygonSaveButton
                    corvButtonWidth: 75 * tab.uiScaleFactor
                    buttonTextId.text: "Save"
                    enableButton: tab.polygonSaveEnabled
                    disableOnRelease: true
                    onButtonClicked: {
                        if (tab.polygonEditIdle)
                            return
                        tab.takePolygonTexts(tab.polygonZoneListIndex)
                        tab.polygonEditIdle = true
                        tab.polygonRowHighlighted = false
                        guiMgrModel.polygonZoneSave(true, tab.polygonName, tab.polygonAgl)
                    }
                }
            }
        }
    }

    // A zone added while drawing is the one being edited.
    Connections {
        target: tab.polygonModel ? tab.polygonModel : null
        ignoreUnknownSignals: true
        function onRowsInserted(parent, first, last) {
            if (tab.polygonEditIdle)
                return
            tab.polygonZoneListIndex = last
            tab.polygonRowHighlighted = true
            polygonList.positionViewAtIndex(last, ListView.Contain)
        }
    }

    Connections {
        target: guiMgrModel
        ignoreUnknownSignals: true

        // Global section.
        function onGuiInitClutterMaskWidth(value) {
            clutterSlider.value = value
            tab.lastClutterWidthSent = value
        }
        function onGuiInitGlobalRcsMasks(minValue, maxValue) {
            tab.initGlobal(rcsRow, minValue, maxValue)
        }
        function onGuiInitGlobalAglMasks(checked, minValue, maxValue) {
            tab.loadingGlobal = true
            aglCheck.checkboxId.checked = checked
            tab.loadingGlobal = false
            tab.initGlobal(aglRow, minValue, maxValue)
        }
        function onGlobalMasksEnable() {
            tab.globalEnabled = true
        }
        function onGlobalMasksDisable() {
            tab.globalEnabled = false
        }

        // Zone section.
        function onZoneSelectRadarIdx(radarIdx) {
            if (radarIdx < 0 || radarIdx > 3)
                return
            tab.zoneRadarIdx = radarIdx
            radarButtonRepeater.itemAt(radarIdx).checked = true
            tab.refreshTypeChoices()
        }
        function onSettingsReadValues(settingsTabIdx, newValuesList) {
            tab.refreshTypeChoices()
        }
        function onZoneEditEnable() {
            tab.radarSelectEnabled = false
            tab.addZoneEnabled = false
            tab.zoneListEnabled = false
            tab.zoneFieldsEnabled = true
            tab.trashOn = false
        }
        function onZoneEditDisable(enableAdd) {
            tab.addZoneEnabled = enableAdd
            tab.radarSelectEnabled = true
            tab.zoneListEnabled = true
            tab.zoneFieldsEnabled = false
            tab.trashOn = true
            tab.resetZoneSliders()
        }
        function onZoneDisable(allowRows, allowTrash) {
            tab.radarSelectEnabled = allowRows
            tab.zoneListEnabled = allowRows
            tab.trashOn = allowTrash
            tab.addZoneEnabled = false
            tab.zoneFieldsEnabled = false
            tab.resetZoneSliders()
        }
        function onZoneRadarSelDisable() {
            tab.radarSelectEnabled = false
        }
        function onZoneClearFields() {
            tab.clearZoneFields()
        }
        function onUpdateMaskIndex(mask) {
            maskLabel.text = mask
        }
        function onUpdateMaskValues(maxRangeMeter, minRangeMeter) {
            tab.updateMaskValues(maxRangeMeter, minRangeMeter)
        }
        function onLoadMaskFields(maskFields) {
            if (maskFields.length < GuiMgrModel.ZoneFields.max)
                return
            zoneNameField.textFieldId.text = maskFields[GuiMgrModel.ZoneFields.zoneName]
            tab.selectType(Number(maskFields[GuiMgrModel.ZoneFields.type]))
            azRow.load(maskFields[GuiMgrModel.ZoneFields.azMin], maskFields[GuiMgrModel.ZoneFields.azMax])
            elRow.load(maskFields[GuiMgrModel.ZoneFields.elMin], maskFields[GuiMgrModel.ZoneFields.elMax])
            rangeRow.load(maskFields[GuiMgrModel.ZoneFields.rangeMin], maskFields[GuiMgrModel.ZoneFields.rangeMax])
            velocityRow.load(maskFields[GuiMgrModel.ZoneFields.velocityMinFloat],
                             maskFields[GuiMgrModel.ZoneFields.velocityMaxFloat])
            rcsZoneRow.load(maskFields[GuiMgrModel.ZoneFields.rcsMin], maskFields[GuiMgrModel.ZoneFields.rcsMax])
        }
        function onAddLoadMaskFields() {
            var rows = tab.zoneRows()
            for (var i = 0; i < rows.length; ++i)
                rows[i].loadFromHandles()
        }
        function onZoneDynamicGetData() {
            tab.sendZoneData()
        }
        function onZoneRadarConnection(radarIdx, connected) {
            if (radarIdx === 0)
                tab.radar1Connected = connected
            else if (radarIdx === 1)
                tab.radar2Connected = connected
            else if (radarIdx === 2)
                tab.radar3Connected = connected
            else if (radarIdx === 3)
                tab.radar4Connected = connected
        }

        // Polygon section.
        function onPolygonZoneEditEnable() {
            tab.addPolygonEnabled = false
            tab.polygonSaveEnabled = false
            tab.undoEnabled = true
            tab.polygonCancelEnabled = true
        }
        function onPolygonZoneSaveEnable() {
            tab.addPolygonEnabled = false
            tab.undoEnabled = false
            tab.polygonCancelEnabled = true
            tab.polygonSaveEnabled = true
        }
        function onPolygonZoneEditDisable(enableAdd) {
            tab.addPolygonEnabled = enableAdd
            tab.undoEnabled = false
            tab.polygonCancelEnabled = false
            tab.polygonSaveEnabled = false
            tab.polygonListEnabled = true
        }
        function onPolygonZoneDisable() {
            tab.polygonListEnabled = false
            tab.addPolygonEnabled = false
            tab.undoEnabled = false
            tab.polygonCancelEnabled = false
            tab.polygonSaveEnabled = false
            tab.polygonRowHighlighted = false
            tab.polygonZoneListIndex = -1
        }
        function onPolygonZoneClearFields() {
            tab.polygonName = ""
            tab.polygonAgl = ""
        }
        function onUpdatePolygonEditFlag(editing) {
            tab.polygonEditIdle = !editing
        }
    }

    Component.onCompleted: resetZoneSliders()
}
