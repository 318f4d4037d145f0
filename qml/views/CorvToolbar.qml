import QtQuick 2.11
import QtQuick.Controls 2.4
import QtMultimedia 5.11
import GuiMgrModel 1.0
import components 1.0
import style 1.0

// The main window's header: the clock, one status block per radar slot, the mode marks and the buttons
// of the alert window, alert sound, settings, terminal, information and side panel. It owns the alert
// sound and the dialogs those buttons open.
ToolBar {
    id: toolbar

    readonly property bool windowsOs: Qt.platform.os === "windows"
    property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1
    property real drawerWidth: 300 * uiScaleFactor
    property int marginSize: 35
    property int statusBlockMarginSize: 45
    property int statusBlockWidth: 220
    // The status blocks take at most their nominal width from the room between the clock and the first
    // item of the right-hand side, so that no text runs under an icon on a narrow window.
    readonly property real statusAreaRight: monMark.visible ? monMark.x
                                                            : engMark.visible ? engMark.x
                                                                              : engPanelButton.visible ? engPanelButton.x
                                                                                                       : alertStatusButton.x
    readonly property real statusWidth: Math.max(0, Math.min(statusBlockWidth, (statusAreaRight - marginSize - clock.x
                                                                                - clock.width - marginSize
                                                                                - 3 * statusBlockMarginSize) / 4))
    property int textFontSize: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.fontSize - 2
                                                                                 : windowsOs ? Style.fontSize
                                                                                             : Style.fontSize - 1

    property bool muteAudio: false
    property bool playingError: false
    property bool playingWarning: false
    property bool enableVisual: true
    property string dateString

    property string r1StatusHead: "R1"
    property string r1StatusData: ":"
    property string r1StatusTrx
    property string r1StatusFps
    property string r1StatusTipText
    property string r2StatusHead: "R2"
    property string r2StatusData: ":"
    property string r2StatusTrx
    property string r2StatusFps
    property string r2StatusTipText
    property string r3StatusHead: "R3"
    property string r3StatusData: ":"
    property string r3StatusTrx
    property string r3StatusFps
    property string r3StatusTipText
    property string r4StatusHead: "R4"
    property string r4StatusData: ":"
    property string r4StatusTrx
    property string r4StatusFps
    property string r4StatusTipText

    // The alert sound; tests put a player of their own here.
    property var player: alertPlayer
    readonly property string errorSound: windowsOs ? "qrc:/sounds/WindowsAlertError" : "qrc:/sounds/LinuxAlertError"
    readonly property string warningSound: windowsOs ? "qrc:/sounds/WindowsAlertWarning"
                                                     : "qrc:/sounds/LinuxAlertWarning"

    property alias settingsDialog: settingsDialog
    property alias appInfoDialog: appInfoDialog
    property alias alertWindow: alertWindow

    height: 1.7 * termButton.height

    background: Rectangle {
        color: Style.toolbarColor
    }

    Audio {
        id: alertPlayer
        audioRole: Audio.AlarmRole
        loops: Audio.Infinite
        autoLoad: false
        source: toolbar.warningSound
    }

    function statusBlock(index) {
        return [status1, status2, status3, status4][index]
    }

    // The radar view of a slot, once the radar views are part of the program.
    function radarModel(index) {
        switch (index) {
        case 0:
            return typeof guiMgrRadarModel0 === "undefined" ? null : guiMgrRadarModel0
        case 1:
            return typeof guiMgrRadarModel1 === "undefined" ? null : guiMgrRadarModel1
        case 2:
            return typeof guiMgrRadarModel2 === "undefined" ? null : guiMgrRadarModel2
        default:
            return typeof guiMgrRadarModel3 === "undefined" ? null : guiMgrRadarModel3
        }
    }

    function setStatusText(index, on) {
        if (index < 0 || index > 3) {
            return
        }
        var prefix = "r" + (index + 1)
        toolbar[prefix + "StatusHead"] = "R" + (index + 1)
        toolbar[prefix + "StatusData"] = ":"
        toolbar[prefix + "StatusTrx"] = ""
        toolbar[prefix + "StatusFps"] = ""
        toolbar[prefix + "StatusTipText"] = ""
        var block = statusBlock(index)
        block.headColor = Style.textColor
        block.textsVisible = on
    }

    function setStatusData(index, statusMissionSet, statusTrx, statusFps, statusTipText, tcmLock, tcmLost,
                           sysError, sysWarning) {
        var prefix = "r" + (index + 1)
        toolbar[prefix + "StatusData"] = statusMissionSet
        toolbar[prefix + "StatusTrx"] = statusTrx
        toolbar[prefix + "StatusFps"] = statusFps
        toolbar[prefix + "StatusTipText"] = statusTipText
        statusBlock(index).headColor = sysError ? Style.textSysError
                                                : sysWarning ? Style.alertWarningColor
                                                             : tcmLock ? Style.textTcmLock
                                                                       : tcmLost ? Style.textTcmLost : Style.textColor
    }

    function stopSound() {
        if (player.playbackState !== Audio.StoppedState) {
            player.stop()
        }
    }

    // An error always replaces a warning sound; a warning replaces an error sound only once no error
    // remains; a sound that already plays is not restarted.
    function startSound(error) {
        if (muteAudio) {
            return
        }
        if (error && playingWarning) {
            player.stop()
            playingWarning = false
        } else if (!error && playingError) {
            player.stop()
            playingError = false
        }
        if (player.playbackState === Audio.StoppedState) {
            player.source = error ? errorSound : warningSound
            player.play()
            playingError = error
            playingWarning = !error
        }
    }

    function updateAlertInfo(openWindow, title, errors, warnings) {
        if (errors === "" && warnings === "") {
            alertWindow.title = qsTr("No Alerts")
            alertWindow.errorText = qsTr("No errors")
            alertWindow.warningText = qsTr("No warnings")
            alertStatusButton.buttonIcon = "qrc:/icons/CbitOkIcon.png"
            stopSound()
            playingError = false
            playingWarning = false
        } else {
            switch (title) {
            case GuiMgrModel.SYS_WARN:
                alertWindow.title = qsTr("System Warning")
                break
            case GuiMgrModel.SYS_ERR:
                alertWindow.title = qsTr("System Error")
                break
            case GuiMgrModel.SYS_FAULT:
                alertWindow.title = qsTr("System Fault")
                break
            default:
                alertWindow.title = qsTr("No Alerts")
            }
            alertWindow.errorText = errors
            alertWindow.warningText = warnings
            var error = errors !== ""
            alertStatusButton.buttonIcon = error ? "qrc:/icons/CbitErrorIcon.png" : "qrc:/icons/CbitWarningIcon.png"
            startSound(error)
        }
        if (openWindow && enableVisual) {
            alertWindow.show()
        }
    }

    function toggleMute() {
        muteAudio = !muteAudio
        if (muteAudio) {
            soundButton.buttonIcon = "qrc:/icons/SpeakerMutedIcon.png"
            stopSound()
            playingError = false
            playingWarning = false
            alertWindow.muteButtonLabel = qsTr("Unmute Sound")
        } else {
            soundButton.buttonIcon = "qrc:/icons/SpeakerIcon.png"
            alertWindow.muteButtonLabel = qsTr("Mute Sound")
        }
    }

    function toggleVisual() {
        enableVisual = !enableVisual
        alertWindow.visualButtonLabel = enableVisual ? qsTr("Mute Popup") : qsTr("Unmute Popup")
    }

    Connections {
        target: guiMgrModel

        function onUpdateClock(timeStr) {
            toolbar.dateString = timeStr
        }
        function onToolbarRadarStatusTextOn(index, on) {
            toolbar.setStatusText(index, on)
        }
        function onEnableEngMode() {
            engPanelButton.visible = true
            engMark.visible = true
        }
        function onUpdateModeName(mon) {
            monMark.visible = mon
        }
        function onDisplayAppInfo() {
            appInfoDialog.open()
        }
        function onDisplayAlertInfo() {
            alertWindow.showNormal()
        }
        function onUpdateAlertInfoDialog(openWindow, title, errors, warnings) {
            toolbar.updateAlertInfo(openWindow, title, errors, warnings)
        }
        function onToggleMuteAlertAudio() {
            toolbar.toggleMute()
        }
        function onToggleEnableAlertVisual() {
            toolbar.toggleVisual()
        }
    }

    // The toolbar owns the settings window: it shows it with the read-only line when a radar is connected.
    Connections {
        target: guiMgrModel

        function onDisplaySettingsDialog(connected) {
            settingsDialog.showWarningMsg = connected
            settingsDialog.show()
        }
        function onCloseSettingsDialog() {
            settingsDialog.hide()
        }
        function onReplaceWithPlaybackSettings() {
            playbackMark.visible = true
        }
        function onReplaceWithGlobalSettings() {
            playbackMark.visible = false
        }
    }

    Repeater {
        model: 4
        delegate: Item {
            Connections {
                target: toolbar.radarModel(index)
                function onStatusData(statusMissionSet, statusTrx, statusFps, statusTipText, tcmLock, tcmLost,
                                      sysError, sysWarning) {
                    toolbar.setStatusData(index, statusMissionSet, statusTrx, statusFps, statusTipText, tcmLock,
                                          tcmLost, sysError, sysWarning)
                }
            }
        }
    }

    Text {
        id: clock
        objectName: "clock"
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: toolbar.dateString
        textFormat: Text.PlainText
        font.bold: true
        font.pointSize: toolbar.textFontSize
        color: Style.textColor
    }

    component StatusBlock: Item {
        id: block

        property string head
        property string dataString
        property string trx
        property string fps
        property string tipText
        property color headColor: Style.textColor
        property color dataColor: Style.textColor
        property bool textsVisible: false
        readonly property int spacing: 4
        readonly property var texts: [headText, dataText, trxText, fpsText]
        readonly property bool elided: textsVisible && texts.some(function (t) { return t.width < t.implicitWidth })
        // A line cut short is shown whole in the tool tip, above the radar's details.
        readonly property string toolTipShown: elided ? [head, dataString, trx, fps].filter(function (t) {
                                                            return t !== ""
                                                        }).join(" ") + (tipText !== "" ? "\n" + tipText : "")
                                                      : tipText

        width: toolbar.statusWidth
        height: toolbar.height
        clip: true

        Text {
            id: headText
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, block.width)
            text: block.head
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.bold: true
            font.pointSize: toolbar.textFontSize
            color: block.headColor
            visible: block.textsVisible && width > 0
        }
        Text {
            id: dataText
            anchors.verticalCenter: parent.verticalCenter
            x: headText.x + headText.width + block.spacing
            width: Math.max(0, Math.min(implicitWidth, block.width - x))
            text: block.dataString
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.bold: true
            font.pointSize: toolbar.textFontSize
            color: block.dataColor
            visible: block.textsVisible && width > 0
        }
        Text {
            id: trxText
            anchors.verticalCenter: parent.verticalCenter
            x: dataText.x + dataText.width + block.spacing
            width: Math.max(0, Math.min(implicitWidth, block.width - x))
            text: block.trx
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.bold: true
            font.pointSize: toolbar.textFontSize
            color: block.dataColor
            visible: block.textsVisible && width > 0
        }
        Text {
            id: fpsText
            anchors.verticalCenter: parent.verticalCenter
            x: trxText.x + trxText.width + block.spacing
            width: Math.max(0, Math.min(implicitWidth, block.width - x))
            text: block.fps
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.bold: true
            font.pointSize: toolbar.textFontSize
            color: block.dataColor
            visible: block.textsVisible && width > 0
        }

        MouseArea {
            id: blockMouse
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
        }

        CorvaneToolTip {
            toolTipText: block.toolTipShown
            visible: blockMouse.containsMouse && block.toolTipShown !== ""
        }
    }

    StatusBlock {
        id: status1
        objectName: "statusBlock1"
        anchors.left: clock.right
        anchors.leftMargin: toolbar.marginSize
        head: toolbar.r1StatusHead
        dataString: toolbar.r1StatusData
        trx: toolbar.r1StatusTrx
        fps: toolbar.r1StatusFps
        tipText: toolbar.r1StatusTipText
    }
    StatusBlock {
        id: status2
        objectName: "statusBlock2"
        anchors.left: status1.right
        anchors.leftMargin: toolbar.statusBlockMarginSize
        head: toolbar.r2StatusHead
        dataString: toolbar.r2StatusData
        trx: toolbar.r2StatusTrx
        fps: toolbar.r2StatusFps
        tipText: toolbar.r2StatusTipText
    }
    StatusBlock {
        id: status3
        objectName: "statusBlock3"
        anchors.left: status2.right
        anchors.leftMargin: toolbar.statusBlockMarginSize
        head: toolbar.r3StatusHead
        dataString: toolbar.r3StatusData
        trx: toolbar.r3StatusTrx
        fps: toolbar.r3StatusFps
        tipText: toolbar.r3StatusTipText
    }
    StatusBlock {
        id: status4
        objectName: "statusBlock4"
        anchors.left: status3.right
        anchors.leftMargin: toolbar.statusBlockMarginSize
        head: toolbar.r4StatusHead
        dataString: toolbar.r4StatusData
        trx: toolbar.r4StatusTrx
        fps: toolbar.r4StatusFps
        tipText: toolbar.r4StatusTipText
    }

    ToolbarButton {
        id: sidebarButton
        objectName: "sidebarButton"
        anchors.right: parent.right
        anchors.rightMargin: toolbar.marginSize
        anchors.verticalCenter: parent.verticalCenter
        buttonIcon: "qrc:/icons/SidebarIcon.png"
        onToolbarButtonClicked: guiMgr.raise("SidebarBtnClicked")
    }
    ToolbarButton {
        id: infoButton
        objectName: "infoButton"
        anchors.right: sidebarButton.left
        anchors.rightMargin: toolbar.marginSize
        anchors.verticalCenter: parent.verticalCenter
        buttonIcon: "qrc:/icons/InfoIcon.png"
        onToolbarButtonClicked: guiMgr.raise("InfoBtnClicked")
    }
    ToolbarButton {
        id: termButton
        objectName: "termButton"
        anchors.right: infoButton.left
        anchors.rightMargin: toolbar.marginSize
        anchors.verticalCenter: parent.verticalCenter
        buttonIcon: "qrc:/icons/ConsoleIcon.png"
        onToolbarButtonClicked: guiMgr.raise("TermBtnClicked")
    }
    ToolbarButton {
        id: settingsButton
        objectName: "settingsButton"
        anchors.right: termButton.left
        anchors.rightMargin: toolbar.marginSize
        anchors.verticalCenter: parent.verticalCenter
        buttonIcon: "qrc:/icons/SettingsIcon.png"
        onToolbarButtonClicked: guiMgr.raise("SettingsBtnClicked")

        // Marks the settings as those of a playback.
        Text {
            id: playbackMark
            objectName: "playbackMark"
            x: parent.width - width / 2
            y: parent.height / 2 + 10 - height / 2
            text: "\u25B6"
            textFormat: Text.PlainText
            color: Style.textColor
            font.pointSize: Style.fontSize * (toolbar.windowsOs ? 2.2 : 1.2)
            visible: false
        }
    }
    ToolbarButton {
        id: soundButton
        objectName: "soundButton"
        anchors.right: settingsButton.left
        anchors.rightMargin: toolbar.marginSize
        anchors.verticalCenter: parent.verticalCenter
        buttonIcon: "qrc:/icons/SpeakerIcon.png"
        onToolbarButtonClicked: guiMgr.raise("AlertMuteBtnClicked")
    }
    ToolbarButton {
        id: alertStatusButton
        objectName: "alertStatusButton"
        anchors.right: soundButton.left
        anchors.rightMargin: toolbar.marginSize
        anchors.verticalCenter: parent.verticalCenter
        buttonIcon: "qrc:/icons/CbitOkIcon.png"
        onToolbarButtonClicked: guiMgr.raise("AlertStatusBtnClicked")
    }
    ToolbarButton {
        id: engPanelButton
        objectName: "engPanelButton"
        anchors.right: alertStatusButton.left
        anchors.rightMargin: toolbar.marginSize
        anchors.verticalCenter: parent.verticalCenter
        buttonIcon: "qrc:/icons/SidebarIcon.png"
        mirrorIcon: true
        visible: false
        onToolbarButtonClicked: guiMgr.raise("EngPanelBtnClicked")
    }

    component ModeMark: Rectangle {
        property alias markText: label.text

        width: label.width * 1.2
        height: label.height * 1.8
        color: "transparent"
        border.width: 1
        border.color: "dodgerblue"
        visible: false

        Text {
            id: label
            anchors.centerIn: parent
            textFormat: Text.PlainText
            font.bold: true
            font.capitalization: Font.AllUppercase
            font.pointSize: toolbar.textFontSize
            color: "dodgerblue"
        }
    }

    ModeMark {
        id: engMark
        objectName: "engMark"
        anchors.right: engPanelButton.left
        anchors.rightMargin: toolbar.marginSize
        anchors.verticalCenter: parent.verticalCenter
        markText: "Eng"
    }
    ModeMark {
        id: monMark
        objectName: "monMark"
        anchors.right: engMark.visible ? engMark.left : alertStatusButton.left
        anchors.rightMargin: engMark.visible ? 7 : toolbar.marginSize
        anchors.verticalCenter: parent.verticalCenter
        markText: "Mon"
    }

    CorvInfoDialog {
        id: appInfoDialog
    }

    CorvSettingsDialog {
        id: settingsDialog
    }

    CorvAlertDialog {
        id: alertWindow
    }
}
