import QtQuick 2.11
import QtQuick.Controls 2.4
import GuiMgrModel 1.0
import style 1.0

// The right-hand drawer with the live controls and the display, masks and status tabs. It opens and
// closes only under the GUI manager's control, and follows its live-scan signals.
Item {
    id: root

    property real panelWidth
    property real panelHeight
    property real yPos
    property alias drawer: sidePanel
    property alias settings: radarSettings

    function item(prefix, index) {
        return index >= 0 && index <= 3 ? radarSettings[prefix + (index + 1)] : null
    }

    function setAllRadars(checkBoxesEnabled, labelColor) {
        for (var i = 0; i < 4; ++i) {
            item("radarSelect", i).checkboxId.enabled = checkBoxesEnabled
            item("radarText", i).color = labelColor
        }
    }

    Drawer {
        id: sidePanel
        width: root.panelWidth
        height: root.panelHeight
        y: root.yPos
        edge: Qt.RightEdge
        modal: false
        interactive: false
        background: Rectangle {
            color: Style.sidePanelColor
        }

        SidePanelSettings {
            id: radarSettings
            anchors.top: parent.top
            anchors.left: parent.left
            sidePanelWidth: root.panelWidth
            sidePanelHeight: root.panelHeight
            scrollViewHeight: 800
        }
    }

    Connections {
        target: guiMgrModel

        function onOpenSidebar() {
            sidePanel.open()
        }
        function onCloseSidebar() {
            sidePanel.close()
        }
        function onDisplayDisconnectedMode() {
            radarSettings.connectButtonId.buttonTextId.text = radarSettings.connectText
            radarSettings.connectButtonId.enableButton = true
            radarSettings.startStopButtonId.buttonTextId.text = radarSettings.startText
            radarSettings.startStopButtonId.enableButton = false
            root.setAllRadars(true, Style.activeRadarTextColor)
        }
        function onDisplayConnectBtnClickedMode(isConnecting) {
            radarSettings.connectButtonId.buttonTextId.text = isConnecting ? radarSettings.disconnectText
                                                                           : radarSettings.connectText
            radarSettings.connectButtonId.enableButton = false
            root.setAllRadars(false, Style.inactiveRadarTextColor)
        }
        function onDisplayConnectErrorMode(index) {
            var lamp = root.item("radarStatus", index)
            if (lamp) {
                radarSettings.connectButtonId.enableButton = true
                lamp.indicatorColor = Style.indicatorFailureColor
            }
        }
        function onRadarBtnIndicator(index, status) {
            var lamp = root.item("radarStatus", index)
            if (!lamp) {
                return
            }
            switch (status) {
            case GuiMgrModel.CONNECTED_NORMAL:
                lamp.indicatorColor = Style.indicatorConnectedNormalColor
                break
            case GuiMgrModel.CONNECTED_DATA_LOST:
                lamp.indicatorColor = Style.indicatorConnectedDataLostColor
                break
            case GuiMgrModel.DISCONNECTED:
                // Blends into the panel.
                lamp.indicatorColor = Style.sidePanelColor
                break
            default:
                lamp.indicatorColor = Style.indicatorFailureColor
            }
            lamp.enlarged = status === GuiMgrModel.CONNECTED_DATA_LOST
        }
        function onEnableConnectBtn() {
            radarSettings.connectButtonId.enableButton = true
        }
        function onEnableStartBtn(enable, text) {
            radarSettings.startStopButtonId.buttonTextId.text = text === GuiMgrModel.STOP
                    ? radarSettings.stopText : radarSettings.startText
            radarSettings.startStopButtonId.enableButton = enable
        }
        function onScanIndicatorOn(index, status) {
            var indicator = root.item("radarIndicator", index)
            if (!indicator) {
                return
            }
            switch (status) {
            case GuiMgrModel.SCANNING:
                indicator.color = Style.activeScanColor
                break
            case GuiMgrModel.NOT_SCANNING:
                indicator.color = Style.sidePanelColor
                break
            default:
                indicator.color = Style.indicatorFailureColor
            }
        }
        function onScanImage(status) {
            switch (status) {
            case GuiMgrModel.OFF:
                radarSettings.connectionImageId.source = "qrc:/icons/RadarOff.png"
                break
            case GuiMgrModel.CONNECTED:
                radarSettings.connectionImageId.source = "qrc:/icons/RadarConnected.png"
                break
            case GuiMgrModel.ACTIVE:
                radarSettings.connectionImageId.source = "qrc:/icons/RadarActive.png"
                break
            }
        }
    }
}
