import QtQuick 2.11
import QtQuick.Controls 2.4
import style 1.0
import components 1.0

// The status tab: each radar's latest CBIT report. Reports are built only in engineering mode and
// while "Show CBIT Status" is ticked; untick it and the last reports stay, greyed out.
ScrollView {
    id: tab

    readonly property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1
    readonly property real sectionMargin: 10 * uiScaleFactor
    readonly property string notAvailableText: "CBIT Status information not available."
    readonly property var radarModels: [guiMgrRadarModel0, guiMgrRadarModel1, guiMgrRadarModel2,
        guiMgrRadarModel3]
    property bool sectionOpen: true
    readonly property alias cbitCheckbox: cbitCheck
    readonly property alias cbitBlocks: blocks
    readonly property alias section: section

    clip: true
    contentWidth: availableWidth
    contentHeight: column.height

    Connections {
        target: guiMgrModel

        function onEnableEngMode() {
            cbitCheck.checkboxId.enabled = true
        }
        function onResetStatusTab(resetString) {
            for (var i = 0; i < blocks.count; ++i) {
                blocks.itemAt(i).report = resetString
            }
        }
    }

    Column {
        id: column
        width: tab.availableWidth

        CorvaneExpansionButton {
            buttonText: "CBIT"
            buttonWidth: column.width
            sectionOpen: tab.sectionOpen
            onExpandButtonClicked: tab.sectionOpen = !tab.sectionOpen
        }

        Rectangle {
            id: section
            width: column.width
            height: tab.sectionOpen ? body.implicitHeight + 2 * tab.sectionMargin : 0
            visible: height > 0
            clip: true
            color: Style.sidePanelColor

            Behavior on height {
                NumberAnimation {
                    duration: 100
                }
            }

            Column {
                id: body
                x: 15
                y: tab.sectionMargin
                width: section.width - 2 * x
                spacing: 12

                Row {
                    spacing: 8

                    CorvaneCheckbox {
                        id: cbitCheck
                        checkboxSize: 20
                        checkboxId.enabled: false
                        // Every change flips the radar views' switch, so each one must be told once.
                        onCheckboxChecked: guiMgr.raise("StatusCbitSelectChanged")
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Show CBIT Status"
                        textFormat: Text.PlainText
                        font.pointSize: Style.fontSize
                        color: cbitCheck.checkboxId.enabled ? Style.textColor : Style.textDisabledColor

                        MouseArea {
                            anchors.fill: parent
                            enabled: cbitCheck.checkboxId.enabled
                            onClicked: cbitCheck.checkboxId.checked = !cbitCheck.checkboxId.checked
                        }
                    }
                }

                Repeater {
                    id: blocks
                    model: 4

                    Column {
                        property string report: tab.notAvailableText
                        readonly property alias reportText: reportText
                        width: body.width
                        spacing: 4

                        Connections {
                            target: tab.radarModels[index]

                            function onStatusTab(cbitStatusInfo) {
                                report = cbitStatusInfo
                            }
                        }

                        Text {
                            text: "Radar" + (index + 1) + " CBIT"
                            textFormat: Text.PlainText
                            font.bold: true
                            font.pointSize: Style.fontSize
                            color: Style.textColor
                        }
                        Text {
                            id: reportText
                            width: parent.width
                            text: report
                            // Serial numbers and values come from the radar.
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pointSize: Style.fontSize
                            enabled: cbitCheck.checkboxId.checked
                            color: enabled ? Style.textColor : Style.textDisabledColor
                        }
                    }
                }
            }
        }

        Rectangle {
            width: column.width
            height: 1
            color: "white"
        }
    }
}
