import QtQuick 2.15
import QtQuick.Controls 2.15
import GuiMgrModel 1.0
import style 1.0
import components 1.0

// The Global page of the settings window: data ports and their recording, the RV map radar, the
// FPGA version, the UI modes and the recording location. Only the operator's changes are written;
// filling the page from the staging copy writes nothing back.
Item {
    id: root

    property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1
    readonly property bool editable: state === "SettingsRadarsDisconnected"
    readonly property real nameColumnWidth: 110
    readonly property real boxColumnWidth: 60
    readonly property real rowHeight: 24 * uiScaleFactor

    property alias statusRow: statusRow
    property alias trackRow: trackRow
    property alias measurementRow: measurementRow
    property alias detectionRow: detectionRow
    property alias cookiesRow: cookiesRow
    property alias beamsRow: beamsRow
    property alias kinematicsRow: kinematicsRow
    property alias rvmapRow: rvmapRow
    property alias rvmapRadios: rvmapRadios
    property alias gridLine: gridLine
    property alias fpgaA1aRadio: fpgaA1aRadio
    property alias fpgaB1bRadio: fpgaB1bRadio
    property alias monitorBox: monitorBox
    property alias simulationRow: simulationRow
    property alias simulationBox: simulationBox
    property alias recordingFolderField: recordingFolderField
    property alias recordSelectButton: recordSelectButton

    implicitWidth: Math.max(upperContent.width, recordingBlock.width)

    signal fpgaVersionSelect(string version)
    signal statusPortSelect(bool checked)

    state: "SettingsRadarsDisconnected"
    states: [
        State { name: "SettingsRadarsDisconnected" },
        State { name: "SettingsRadarsConnected" },
        State { name: "SettingsRadarsScanning" },
        State { name: "SettingsError" }
    ]

    function isSet(text) {
        var value = parseInt(text, 10)
        return !isNaN(value) && value !== 0
    }

    function fill(values) {
        var fpga = values[GuiMgrModel.SettingsConfigId.fpgaVersion]
        if (fpga === Style.fpgaA1aVersion || fpga === Style.fpgaB1bVersion) {
            fpgaA1aRadio.checked = fpga === Style.fpgaA1aVersion
            fpgaB1bRadio.checked = fpga === Style.fpgaB1bVersion
            fpgaVersionSelect(fpga)
        } else {
            fpgaA1aRadio.checked = false
            fpgaB1bRadio.checked = false
        }
        var rows = [statusRow, trackRow, measurementRow, detectionRow, cookiesRow, beamsRow, kinematicsRow,
                    rvmapRow]
        for (var i = 0; i < rows.length; ++i) {
            rows[i].portBox.checkboxId.checked = isSet(values[rows[i].portField])
            rows[i].recordBox.checkboxId.checked = isSet(values[rows[i].recordField])
            if (rows[i] === statusRow) {
                statusPortSelect(statusRow.portBox.checkboxId.checked)
            }
        }
        var radarNum = parseInt(values[GuiMgrModel.SettingsConfigId.dataPortEnableRvmapRadarNum], 10)
        for (var n = 0; n < rvmapRadios.count; ++n) {
            rvmapRadios.itemAt(n).checked = radarNum === n + 1
        }
        recordingFolderField.textFieldId.text = values[GuiMgrModel.SettingsConfigId.dataRecordEnableRecordingFolder]
        monitorBox.checkboxId.checked = isSet(values[GuiMgrModel.SettingsConfigId.radarMon])
        simulationBox.checkboxId.checked = isSet(values[GuiMgrModel.SettingsConfigId.radarSim])
    }

    function write(field, checked) {
        guiMgrModel.settingsSetValue(field, checked ? "1" : "0")
    }

    Connections {
        target: guiMgrModel

        function onSettingsReadValues(settingsTabIdx, newValuesList) {
            if (settingsTabIdx === GuiMgrModel.GLOBAL) {
                root.fill(newValuesList)
            }
        }
        function onSetSettingsDisconnectedState(radarIdx) {
            root.state = "SettingsRadarsDisconnected"
        }
        function onSetSettingsConnectedState(radarIdx, isOrvel) {
            root.state = "SettingsRadarsConnected"
        }
        function onSetSettingsScanningState(radarIdx, isOrvel) {
            root.state = "SettingsRadarsScanning"
        }
        function onSetSettingsErrorState(radarIdx) {
            root.state = "SettingsError"
        }
        function onFolderSelected(filePath) {
            recordingFolderField.textFieldId.text = filePath
        }
        function onEnableEngMode() {
            kinematicsRow.visible = true
            simulationRow.visible = true
        }
    }

    // Shows `tip` while the pointer is over the item it fills; clicks go through.
    component HoverTip: MouseArea {
        property string tip
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        hoverEnabled: tip.length > 0

        CorvaneToolTip {
            toolTipText: parent.tip
            visible: parent.containsMouse
        }
    }

    component PageText: Text {
        textFormat: Text.PlainText
        font.pointSize: Style.fontSize
        font.family: Style.fontFamily
        color: Style.textColor
    }

    // One data kind: its name, its port box and its record box, which is usable only while the port
    // box is set and is cleared, and written first, when the port box is cleared.
    component DataPortRow: Row {
        id: dataRow

        property string label
        property string tip
        property int portField
        property int recordField
        property alias portBox: portBox
        property alias recordBox: recordBox

        signal portToggled(bool checked)

        height: root.rowHeight

        PageText {
            width: root.nameColumnWidth
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            text: dataRow.label

            HoverTip { tip: dataRow.tip }
        }
        Item {
            width: root.boxColumnWidth
            height: parent.height

            CorvaneCheckbox {
                id: portBox
                anchors.centerIn: parent
                checkboxSize: 20
                blueBackground: true
                checkboxId.enabled: root.editable

                HoverTip { tip: dataRow.tip }
            }
        }
        Item {
            width: root.boxColumnWidth
            height: parent.height

            CorvaneCheckbox {
                id: recordBox
                anchors.centerIn: parent
                checkboxSize: 20
                blueBackground: true
                checkboxId.enabled: root.editable && portBox.checkboxId.checked
            }
        }

        Connections {
            target: portBox.checkboxId

            function onToggled() {
                var checked = portBox.checkboxId.checked
                if (!checked && recordBox.checkboxId.checked) {
                    recordBox.checkboxId.checked = false
                    root.write(dataRow.recordField, false)
                }
                root.write(dataRow.portField, checked)
                dataRow.portToggled(checked)
            }
        }
        Connections {
            target: recordBox.checkboxId

            function onToggled() {
                root.write(dataRow.recordField, recordBox.checkboxId.checked)
            }
        }
    }

    Flickable {
        id: upperFrame
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: scrollLine.top
        anchors.bottomMargin: 5
        clip: true
        contentWidth: upperContent.width
        contentHeight: upperContent.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Row {
            id: upperContent
            spacing: 15

            Column {
                id: portGrid

                Row {
                    height: root.rowHeight
                    PageText {
                        width: root.nameColumnWidth
                        anchors.verticalCenter: parent.verticalCenter
                        font.bold: true
                        text: qsTr("Data Port")
                    }
                    PageText {
                        width: root.boxColumnWidth
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignHCenter
                        font.bold: true
                        text: qsTr("Enable")
                    }
                    PageText {
                        width: root.boxColumnWidth
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignHCenter
                        font.bold: true
                        text: qsTr("Record")
                    }
                }

                DataPortRow {
                    id: statusRow
                    label: qsTr("Status")
                    portField: +GuiMgrModel.SettingsConfigId.dataPortEnableStatus
                    recordField: +GuiMgrModel.SettingsConfigId.dataRecordEnableStatus
                    onPortToggled: root.statusPortSelect(checked)
                }
                DataPortRow {
                    id: trackRow
                    label: qsTr("Tracks")
                    portField: +GuiMgrModel.SettingsConfigId.dataPortEnableTrack
                    recordField: +GuiMgrModel.SettingsConfigId.dataRecordEnableTrack
                }
                DataPortRow {
                    id: measurementRow
                    label: qsTr("Measurements")
                    portField: +GuiMgrModel.SettingsConfigId.dataPortEnableMeasurement
                    recordField: +GuiMgrModel.SettingsConfigId.dataRecordEnableMeasurement
                }
                DataPortRow {
                    id: detectionRow
                    label: qsTr("Detections")
                    portField: +GuiMgrModel.SettingsConfigId.dataPortEnableDetection
                    recordField: +GuiMgrModel.SettingsConfigId.dataRecordEnableDetections
                }
                Item { width: 1; height: root.rowHeight }
                DataPortRow {
                    id: cookiesRow
                    label: qsTr("Cookies")
                    tip: qsTr("Brenvo only")
                    portField: +GuiMgrModel.SettingsConfigId.dataPortEnableCookies
                    recordField: +GuiMgrModel.SettingsConfigId.dataRecordEnableCookies
                }
                DataPortRow {
                    id: beamsRow
                    label: qsTr("Beams")
                    tip: qsTr("Brenvo only")
                    portField: +GuiMgrModel.SettingsConfigId.dataPortEnableBeams
                    recordField: +GuiMgrModel.SettingsConfigId.dataRecordEnableBeams
                }
                DataPortRow {
                    id: kinematicsRow
                    label: qsTr("Kinematics")
                    tip: qsTr("Brenvo only")
                    portField: +GuiMgrModel.SettingsConfigId.dataPortEnableKinematics
                    recordField: +GuiMgrModel.SettingsConfigId.dataRecordEnableKinematics
                    visible: false
                }
                Item { width: 1; height: root.rowHeight }
                DataPortRow {
                    id: rvmapRow
                    label: qsTr("RV Map")
                    tip: qsTr("Talvex only")
                    portField: +GuiMgrModel.SettingsConfigId.dataPortEnableRvmap
                    recordField: +GuiMgrModel.SettingsConfigId.dataRecordEnableRvmap
                }
                // The radar whose RV map is shown, under the port and record boxes. The indent is an item
                // of the row, so the grid is as wide as the buttons and the line beside it stays clear.
                Row {
                    height: root.rowHeight

                    Item { width: root.nameColumnWidth; height: 1 }
                    Repeater {
                        id: rvmapRadios
                        model: 4

                        CorvaneRadioButton {
                            anchors.verticalCenter: parent.verticalCenter
                            radioButtonText: "R" + (index + 1)
                            radioButtonEnabled: root.editable && rvmapRow.portBox.checkboxId.checked
                            onRadioButtonClicked: guiMgrModel.settingsSetValue(
                                                      GuiMgrModel.SettingsConfigId.dataPortEnableRvmapRadarNum,
                                                      String(index + 1))
                        }
                    }
                }
                Item { width: 1; height: 10 }
                Row {
                    height: root.rowHeight
                    spacing: 10

                    PageText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("FPGA Version:")

                        HoverTip { tip: qsTr("Talvex only") }
                    }
                    CorvaneRadioButton {
                        id: fpgaA1aRadio
                        anchors.verticalCenter: parent.verticalCenter
                        radioButtonText: Style.fpgaA1aDispVer
                        radioButtonEnabled: root.editable
                        onRadioButtonClicked: {
                            guiMgrModel.settingsSetValue(GuiMgrModel.SettingsConfigId.fpgaVersion,
                                                         Style.fpgaA1aVersion)
                            root.fpgaVersionSelect(Style.fpgaA1aVersion)
                        }
                    }
                    CorvaneRadioButton {
                        id: fpgaB1bRadio
                        anchors.verticalCenter: parent.verticalCenter
                        radioButtonText: Style.fpgaB1bVersion
                        radioButtonEnabled: root.editable
                        onRadioButtonClicked: {
                            guiMgrModel.settingsSetValue(GuiMgrModel.SettingsConfigId.fpgaVersion,
                                                         Style.fpgaB1bVersion)
                            root.fpgaVersionSelect(Style.fpgaB1bVersion)
                        }
                    }
                }
            }

            Rectangle {
                id: gridLine
                width: 1
                height: portGrid.height
                color: "white"
            }

            Column {
                id: uiModes
                topPadding: 20
                spacing: 10

                PageText {
                    font.bold: true
                    text: qsTr("UI Modes")
                }
                Row {
                    spacing: 10

                    PageText {
                        width: 110
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Monitor Mode")

                        HoverTip { tip: qsTr("Monitor Mode allows viewing of\nradar data but no radar control") }
                    }
                    CorvaneCheckbox {
                        id: monitorBox
                        checkboxSize: 20
                        blueBackground: true
                        checkboxId.enabled: root.editable

                        Connections {
                            target: monitorBox.checkboxId
                            function onToggled() {
                                root.write(GuiMgrModel.SettingsConfigId.radarMon, monitorBox.checkboxId.checked)
                            }
                        }

                        HoverTip { tip: qsTr("Monitor Mode allows viewing of\nradar data but no radar control") }
                    }
                }
                Row {
                    id: simulationRow
                    spacing: 10
                    visible: false

                    PageText {
                        width: 110
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Simulation Mode")

                        HoverTip {
                            tip: qsTr("Simulation Mode creates simulated track data\nand radar responses return with SUCCESS")
                        }
                    }
                    CorvaneCheckbox {
                        id: simulationBox
                        checkboxSize: 20
                        blueBackground: true
                        checkboxId.enabled: root.editable

                        Connections {
                            target: simulationBox.checkboxId
                            function onToggled() {
                                root.write(GuiMgrModel.SettingsConfigId.radarSim, simulationBox.checkboxId.checked)
                            }
                        }

                        HoverTip {
                            tip: qsTr("Simulation Mode creates simulated track data\nand radar responses return with SUCCESS")
                        }
                    }
                }
            }
        }
    }

    // Marks the edge of the upper frame once its content has scrolled.
    Rectangle {
        id: scrollLine
        anchors.bottom: recordingBlock.top
        anchors.bottomMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 125
        anchors.rightMargin: 125
        height: 1
        color: Style.textGrayColor
        visible: upperFrame.contentY > 0
    }

    Column {
        id: recordingBlock
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        spacing: 8

        PageText {
            font.bold: true
            text: qsTr("Recording Location")
        }
        CorvaneTextField {
            id: recordingFolderField
            fieldWidth: 400
            useUiScaling: false
            hintText: qsTr("path")
            textReadOnly: true
        }
        CorvaneButton {
            id: recordSelectButton
            buttonTextId.text: qsTr("Select")
            enableButton: root.editable
            onButtonClicked: {
                forceActiveFocus()
                guiMgr.raise("SettingsRecordSelectBtnClicked")
            }
        }
    }
}
