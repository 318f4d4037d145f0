import QtQuick 2.11
import QtQuick.Controls 2.4
import components 1.0
import style 1.0

// The side panel's content: live operation or playback on top, the display, masks and status tabs
// below. The side panel drives the live controls through the aliases; this view raises the operator's
// clicks and follows the GUI manager's signals for the radar selection, recording and storage.
Item {
    id: root

    property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1
    property real connectionTabScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? 1.2 : 1
    property real sidePanelWidth
    property real sidePanelHeight
    property real scrollViewHeight
    property int marginSize: 10
    property real topMarginSize: 8 * uiScaleFactor
    property int leftMarginSize: 5
    property int buttonTopMarginSize: 15
    property int imageSize: 45
    property int radarIndicatorHeight: 15
    property int radarIndicatorTopMargin: 18
    property int sidePanelCheckboxSize: 20
    property real connectSectionHeight: 245 * connectionTabScaleFactor

    property string connectText: qsTr("Connect")
    property string disconnectText: qsTr("Disconnect")
    property string startText: qsTr("Start")
    property string stopText: qsTr("Stop")

    property alias connectButtonId: connectButton
    property alias startStopButtonId: startStopButton
    property alias connectionImageId: connectionImage
    property alias radarStatus1: slotCell1.lamp
    property alias radarStatus2: slotCell2.lamp
    property alias radarStatus3: slotCell3.lamp
    property alias radarStatus4: slotCell4.lamp
    property alias radarSelect1: slotCell1.checkbox
    property alias radarSelect2: slotCell2.checkbox
    property alias radarSelect3: slotCell3.checkbox
    property alias radarSelect4: slotCell4.checkbox
    property alias radarText1: radarText1
    property alias radarText2: radarText2
    property alias radarText3: radarText3
    property alias radarText4: radarText4
    property alias radarIndicator1: radarIndicator1
    property alias radarIndicator2: radarIndicator2
    property alias radarIndicator3: radarIndicator3
    property alias radarIndicator4: radarIndicator4
    property alias masterRecordId: masterRecord
    property alias recTimestampId: recTimestamp
    property alias storageTextId: storageText
    property alias playbackTabButtonId: playbackTabButton

    width: sidePanelWidth
    height: sidePanelHeight
    layer.enabled: true

    Connections {
        target: guiMgrModel

        function onGuiInitRadarButtons(idxList) {
            var boxes = [root.radarSelect1, root.radarSelect2, root.radarSelect3, root.radarSelect4]
            for (var i = 0; i < idxList.length; ++i) {
                var index = idxList[i]
                if (index >= 0 && index < boxes.length) {
                    boxes[index].checkboxId.checked = true
                    guiMgrModel.sendGuiRadarClicked(index, true)
                }
            }
        }
        function onGuiSetMasterRecord() {
            masterRecord.checkboxId.checked = true
        }
        function onGuiEnableMasterRecord(enable, autoClear) {
            if (!enable && autoClear) {
                masterRecord.checkboxId.checked = false
            }
            masterRecord.checkboxId.enabled = enable
        }
        function onDisplayRecTimestamp(timestamp) {
            recTimestamp.fieldEnabled = true
            recTimestamp.textFieldId.text = timestamp.substring(1)
        }
        function onDisableRecTimestamp() {
            recTimestamp.fieldEnabled = false
        }
        function onEnablePlaybackTab() {
            playbackTabButton.enabled = true
        }
        function onDisablePlaybackTab() {
            playbackTabButton.enabled = false
        }
        function onUpdateStorageInfo(storageInfo) {
            storageText.text = qsTr("Storage Available: ") + storageInfo
        }
    }

    component PanelTabButton: TabButton {
        id: tabButton

        property real letterSpacing: 0

        background: Rectangle {
            color: Style.sidePanelColor
        }
        contentItem: Text {
            text: tabButton.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.bold: true
            font.capitalization: Font.AllUppercase
            font.pointSize: Style.fontSize
            font.letterSpacing: tabButton.letterSpacing
            color: tabButton.enabled ? Style.textColor : Style.textDisabledColor
        }
    }

    // The bar under the current tab, sliding from tab to tab.
    component TabIndicator: Rectangle {
        property TabBar bar

        height: 3
        width: bar.count > 0 ? bar.width / bar.count : 0
        x: bar.currentIndex * width
        color: Style.terminalBlue

        Behavior on x {
            NumberAnimation {
                easing.type: Easing.InOutQuad
            }
        }
    }

    component RadarLabel: Text {
        property int slot

        width: root.width / 4
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Radar %1").arg(slot + 1)
        textFormat: Text.PlainText
        color: Style.activeRadarTextColor
        font.pointSize: Style.fontSize
    }

    component ScanIndicator: Rectangle {
        width: root.width / 4
        height: root.radarIndicatorHeight
        color: Style.sidePanelColor
        border.width: 2
        border.color: Style.buttonColor
    }

    // The two grid columns of one slot: its check box, right-aligned, and its connection lamp.
    component SlotCell: Item {
        id: cell

        property int slot
        property alias checkbox: box
        property alias lamp: lamp

        width: root.width / 4
        height: Math.max(box.height, lamp.height)

        CorvaneCheckbox {
            id: box
            objectName: "radarSelect" + (cell.slot + 1)
            anchors.right: parent.horizontalCenter
            anchors.rightMargin: 3
            anchors.verticalCenter: parent.verticalCenter
            checkboxSize: root.sidePanelCheckboxSize
            onCheckboxChecked: guiMgrModel.sendGuiRadarClicked(cell.slot, checked)
        }
        IndicatorButton {
            id: lamp
            objectName: "radarStatus" + (cell.slot + 1)
            anchors.left: parent.horizontalCenter
            anchors.leftMargin: 3
            anchors.verticalCenter: parent.verticalCenter
            indicatorColor: Style.sidePanelColor
        }
    }

    TabBar {
        id: connectionTabBar
        objectName: "connectionTabBar"
        width: root.width
        contentHeight: Style.fontSize * 3
        background: Rectangle {
            color: Style.sidePanelColor
        }

        PanelTabButton {
            objectName: "liveTabButton"
            text: qsTr("Live")
            onClicked: guiMgr.raise("LiveControlClicked")
        }
        PanelTabButton {
            id: playbackTabButton
            objectName: "playbackTabButton"
            text: qsTr("Playback")
            onClicked: guiMgr.raise("PlaybackControlClicked")
        }
    }

    TabIndicator {
        id: connectionTabIndicator
        anchors.top: connectionTabBar.bottom
        bar: connectionTabBar
    }

    SwipeView {
        id: connectionSection
        anchors.top: connectionTabIndicator.bottom
        width: root.width
        height: root.connectSectionHeight
        interactive: false
        clip: true
        currentIndex: connectionTabBar.currentIndex

        Rectangle {
            id: livePage
            color: Style.sidePanelColor

            CorvaneButton {
                id: connectButton
                objectName: "connectButton"
                anchors.top: parent.top
                anchors.topMargin: root.buttonTopMarginSize
                anchors.left: parent.left
                anchors.leftMargin: root.marginSize
                buttonTextId.text: root.connectText
                enableButton: true
                onButtonClicked: guiMgr.raise("ConnectBtnClicked")
            }

            Image {
                id: connectionImage
                objectName: "connectionImage"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.verticalCenter: connectButton.verticalCenter
                width: root.imageSize
                height: root.imageSize
                fillMode: Image.PreserveAspectFit
                source: "qrc:/icons/RadarOff.png"
                smooth: true
                mipmap: true
            }

            CorvaneButton {
                id: startStopButton
                objectName: "startStopButton"
                anchors.top: connectButton.top
                anchors.right: parent.right
                anchors.rightMargin: root.marginSize
                buttonTextId.text: root.startText
                enableButton: false
                onButtonClicked: guiMgr.raise("StartBtnClicked")
            }

            Row {
                id: scanIndicators
                anchors.top: startStopButton.bottom
                anchors.topMargin: root.radarIndicatorTopMargin

                ScanIndicator {
                    id: radarIndicator1
                }
                ScanIndicator {
                    id: radarIndicator2
                }
                ScanIndicator {
                    id: radarIndicator3
                }
                ScanIndicator {
                    id: radarIndicator4
                }
            }

            // Eight columns: a label over each slot's check box and connection lamp.
            Column {
                id: radarGrid
                anchors.top: scanIndicators.bottom
                anchors.topMargin: root.topMarginSize
                spacing: 4

                Row {
                    RadarLabel {
                        id: radarText1
                        slot: 0
                    }
                    RadarLabel {
                        id: radarText2
                        slot: 1
                    }
                    RadarLabel {
                        id: radarText3
                        slot: 2
                    }
                    RadarLabel {
                        id: radarText4
                        slot: 3
                    }
                }

                Row {
                    SlotCell {
                        id: slotCell1
                        slot: 0
                    }
                    SlotCell {
                        id: slotCell2
                        slot: 1
                    }
                    SlotCell {
                        id: slotCell3
                        slot: 2
                    }
                    SlotCell {
                        id: slotCell4
                        slot: 3
                    }
                }
            }

            CorvaneCheckbox {
                id: masterRecord
                objectName: "masterRecord"
                anchors.top: radarGrid.bottom
                anchors.topMargin: 20
                anchors.left: parent.left
                anchors.leftMargin: root.leftMarginSize
                checkboxSize: root.sidePanelCheckboxSize
                onCheckboxChecked: guiMgrModel.sendGuiMasterRecClicked(checked)
            }

            Text {
                id: masterRecordLabel
                anchors.left: masterRecord.right
                anchors.leftMargin: root.marginSize
                anchors.verticalCenter: masterRecord.verticalCenter
                text: qsTr("Master Record Enable")
                textFormat: Text.PlainText
                font.pointSize: Style.fontSize
                color: masterRecord.checkboxId.enabled ? Style.textColor : Style.textDisabledColor

                MouseArea {
                    anchors.fill: parent
                    enabled: masterRecord.checkboxId.enabled
                    onClicked: masterRecord.checkboxId.toggle()
                }
            }

            CorvaneTextField {
                id: recTimestamp
                objectName: "recTimestamp"
                anchors.top: masterRecord.bottom
                anchors.topMargin: root.marginSize
                anchors.horizontalCenter: parent.horizontalCenter
                fieldWidth: 300 - 2 * root.leftMarginSize
                textReadOnly: true
                fieldEnabled: false
                textFieldId.text: qsTr("Recording Timestamp")
            }

            Text {
                id: storageText
                objectName: "storageText"
                anchors.top: recTimestamp.bottom
                anchors.topMargin: root.marginSize
                anchors.left: parent.left
                anchors.leftMargin: root.leftMarginSize
                text: qsTr("Storage Available: ")
                textFormat: Text.PlainText
                font.pointSize: Style.fontSize
                color: Style.textColor
            }
        }

        CorvTabPlayback {
            id: playbackPage
        }
    }

    Rectangle {
        id: separator
        anchors.top: connectionSection.bottom
        width: root.width
        height: 2
        color: "white"
    }

    TabBar {
        id: tabBar
        objectName: "tabBar"
        anchors.top: separator.bottom
        anchors.topMargin: root.topMarginSize
        width: root.width
        contentHeight: Style.fontSize * 3
        background: Rectangle {
            color: Style.sidePanelColor
        }

        PanelTabButton {
            text: qsTr("Display")
        }
        PanelTabButton {
            text: qsTr("Masks/Zones")
            // Tight enough to fit the tab on platforms whose font runs wider.
            letterSpacing: Qt.platform.os === "windows" ? 0 : -1
        }
        PanelTabButton {
            text: qsTr("Status")
        }
    }

    TabIndicator {
        id: tabIndicator
        anchors.top: tabBar.bottom
        bar: tabBar
    }

    SwipeView {
        anchors.top: tabIndicator.bottom
        anchors.bottom: parent.bottom
        width: root.width
        interactive: false
        clip: true
        currentIndex: tabBar.currentIndex

        CorvTabDisplay {}
        CorvTabMasks {}
        CorvTabStatus {}
    }
}
