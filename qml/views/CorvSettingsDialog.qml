import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import QtQuick.Layouts 1.3
import QtQuick.Window 2.15
import GuiMgrModel 1.0
import style 1.0
import components 1.0

// The configuration window: its pages edit the GUI manager's staging copy, its buttons open, save and
// close it, and it shows the GUI manager's file dialogs and messages. Every answer is handed back to
// the GUI manager, which decides what follows.
ApplicationWindow {
    id: root

    property bool showWarningMsg: false
    property string settingsState: "SettingsRadarsDisconnected"
    readonly property bool fileOpenable: settingsState === "SettingsRadarsDisconnected"
    readonly property bool fileSavable: fileOpenable || settingsState === "SettingsRadarsConnected"
                                        || settingsState === "SettingsRadarsScanning"
    property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1
    // Set while the message dialog waits for its one answer.
    property bool messagePending: false

    property alias pageButtons: pageButtons
    property alias globalButton: globalButton
    property alias radarTableButton: radarTableButton
    property alias waypointsButton: waypointsButton
    property alias pages: pages
    property alias globalSettings: globalSettings
    property alias radarTable: radarTable
    property alias wayPointsSettings: wayPointsSettings
    property alias warningText: warningText
    property alias configFileField: configFileField
    property alias openButton: openButton
    property alias saveButton: saveButton
    property alias saveAsButton: saveAsButton
    property alias closeButton: closeButton
    property alias jsonDialog: jsonDialog
    property alias radarConfigDialog: radarConfigDialog
    property alias textDialog: textDialog
    property alias folderDialog: folderDialog
    property alias messageDialog: messageDialog

    title: qsTr("Configuration")
    modality: Qt.WindowModal
    visible: false
    color: Style.backgroundColor
    width: radarTable.implicitWidth + 30
    height: pageButtons.height + 3 + radarTable.implicitHeight + 1 + fileLabel.height + configFileField.height
            + buttonRow.height + 75 + (warningText.visible ? warningText.height : 0)
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    // Buttons take the focus first, so a field being edited finishes and writes its value before the
    // GUI manager acts on the staging copy.
    function raiseFromButton(button, eventName) {
        button.forceActiveFocus()
        guiMgr.raise(eventName)
    }

    function showPage(index) {
        pages.currentIndex = index
    }

    function openFileDialog(mode, folder) {
        var dialog = null
        var title = ""
        var existingOnly = true
        switch (mode) {
        case GuiMgrModel.OPEN:
            dialog = jsonDialog
            title = qsTr("Open")
            break
        case GuiMgrModel.SAVE_AS:
            dialog = jsonDialog
            title = qsTr("Save As")
            existingOnly = false
            break
        case GuiMgrModel.GENERATE:
            dialog = textDialog
            title = qsTr("Save Generated Script As")
            existingOnly = false
            break
        case GuiMgrModel.SCRIPT_SELECT:
            dialog = textDialog
            title = qsTr("Select Radar Script")
            break
        case GuiMgrModel.RECORD_SELECT:
            dialog = folderDialog
            title = qsTr("Select Data Recording Location")
            break
        case GuiMgrModel.IMPORT:
            dialog = radarConfigDialog
            title = qsTr("Import")
            break
        case GuiMgrModel.PLAYBACK_SELECT:
            dialog = folderDialog
            title = qsTr("Select Playback Folder")
            break
        default:
            // Nothing was opened: the GUI manager must not wait for an answer.
            guiMgr.raise("SettingsReturnToIdle")
            return
        }
        dialog.fileDialogTitle = title
        if (!dialog.fileDialog.selectFolder) {
            dialog.fileDialog.selectExisting = existingOnly
        }
        dialog.fileDialog.folder = folder
        dialog.fileDialog.open()
    }

    function showMessage(title, message, buttonFlag) {
        messageDialog.dialogTitle = title
        messageDialog.dialogText = message
        messageDialog.standardButtons = buttonFlag
        messageDialog.dialog.width = 0
        messageDialog.dialog.height = 0
        messagePending = true
        messageDialog.open()
    }

    function answerMessage(eventName) {
        if (messagePending) {
            messagePending = false
            guiMgr.raise(eventName)
        }
    }

    onClosing: {
        close.accepted = false
        raiseFromButton(closeButton, "SettingsCancelBtnClicked")
    }

    Connections {
        target: guiMgrModel

        function onSettingsReadValues(settingsTabIdx, newValuesList) {
            configFileField.textFieldId.text = newValuesList[GuiMgrModel.SettingsConfigId.radarConfigPath]
        }
        function onSetSettingsDisconnectedState(radarIdx) {
            root.settingsState = "SettingsRadarsDisconnected"
        }
        function onSetSettingsConnectedState(radarIdx, isOrvel) {
            root.settingsState = "SettingsRadarsConnected"
        }
        function onSetSettingsScanningState(radarIdx, isOrvel) {
            root.settingsState = "SettingsRadarsScanning"
        }
        function onSetSettingsErrorState(radarIdx) {
            root.settingsState = "SettingsError"
        }
        function onSetSettingsPlaybackState(radarIdx) {
            root.settingsState = "SettingsPlayback"
        }
        function onOpenFileDialog(mode, folder) {
            root.openFileDialog(mode, folder)
        }
        function onSettingsDialog(title, message, buttonFlag) {
            root.showMessage(title, message, buttonFlag)
        }
        function onReplaceWithPlaybackSettings() {
            globalButton.buttonText = qsTr("Playback")
            globalButton.checked = true
            root.showPage(1)
        }
        function onReplaceWithGlobalSettings() {
            globalButton.buttonText = qsTr("Global")
            globalButton.checked = true
            root.showPage(0)
        }
    }

    component PageButton: CorvaneTextRadioButton {
        id: pageButton

        Rectangle {
            anchors.top: pageButton.bottom
            anchors.topMargin: 2
            width: pageButton.width
            height: 3
            color: Style.terminalBlue
            visible: pageButton.checked
        }
    }

    Row {
        id: pageButtons
        anchors.top: parent.top
        anchors.topMargin: 10
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10

        PageButton {
            id: globalButton
            buttonText: qsTr("Global")
            checked: true
            onClicked: {
                if (buttonText === qsTr("Playback")) {
                    guiMgr.raise("PlaybackTabClicked")
                    root.showPage(1)
                } else {
                    guiMgr.raise("GlobalTabClicked")
                    root.showPage(0)
                }
            }
        }
        PageButton {
            id: radarTableButton
            buttonText: qsTr("Radar Table")
            onClicked: {
                guiMgr.raise("RadarTableTabClicked")
                root.showPage(2)
            }
        }
        PageButton {
            id: waypointsButton
            buttonText: qsTr("Waypoints")
            onClicked: {
                guiMgr.raise("WaypointsTabClicked")
                root.showPage(3)
            }
        }
    }

    StackLayout {
        id: pages
        anchors.top: pageButtons.bottom
        anchors.topMargin: 3 + 15
        anchors.horizontalCenter: parent.horizontalCenter
        width: radarTable.implicitWidth
        height: radarTable.implicitHeight
        currentIndex: 0

        Item {
            GlobalSettingsView {
                id: globalSettings
                // The button row's width, unless the page's own content needs more.
                width: Math.max(buttonRow.width, implicitWidth)
                height: parent.height
                anchors.horizontalCenter: parent.horizontalCenter
                onStatusPortSelect: radarTable.statusPortChecked = checked
            }
        }
        Item {
            PlaybackSettingsView {
                id: playbackSettings
                anchors.fill: parent
            }
        }
        Item {
            RadarTableView {
                id: radarTable
                anchors.horizontalCenter: parent.horizontalCenter
            }
        }
        Item {
            WayPointsSettingsView {
                id: wayPointsSettings
                anchors.horizontalCenter: parent.horizontalCenter
            }
        }
    }

    Rectangle {
        id: separator
        anchors.top: pageButtons.bottom
        anchors.topMargin: 3 + radarTable.implicitHeight + 30
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: "white"
    }

    Column {
        id: fileBlock
        anchors.top: separator.bottom
        anchors.topMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 5

        Text {
            id: warningText
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Some fields are READ ONLY.  DISCONNECT for more functionality.")
            textFormat: Text.PlainText
            font.pointSize: Style.fontSize
            font.family: Style.fontFamily
            color: Style.indicatorFailureColor
            visible: root.showWarningMsg
        }
        Text {
            id: fileLabel
            text: qsTr("Radar Configuration File")
            textFormat: Text.PlainText
            font.bold: true
            font.pointSize: Style.fontSize
            font.family: Style.fontFamily
            color: Style.textColor
        }
        CorvaneTextField {
            id: configFileField
            fieldWidth: 400
            useUiScaling: false
            hintText: qsTr("path")
            textReadOnly: true
            fieldEnabled: root.fileSavable
        }
        // One more spacing between the file and the buttons, within the window's height.
        Item { width: 1; height: 1 }
        Row {
            id: buttonRow
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8

            CorvaneButton {
                id: openButton
                buttonTextId.text: qsTr("Open")
                corvButtonWidth: Style.buttonWidth * 0.90 * root.uiScaleFactor
                enableButton: root.fileOpenable
                onButtonClicked: root.raiseFromButton(openButton, "SettingsOpenBtnClicked")
            }
            CorvaneButton {
                id: saveButton
                buttonTextId.text: qsTr("Save")
                corvButtonWidth: Style.buttonWidth * 0.90 * root.uiScaleFactor
                enableButton: root.fileSavable
                onButtonClicked: root.raiseFromButton(saveButton, "SettingsSaveBtnClicked")
            }
            CorvaneButton {
                id: saveAsButton
                buttonTextId.text: qsTr("Save As")
                corvButtonWidth: Style.buttonWidth * 0.90 * root.uiScaleFactor
                enableButton: root.fileOpenable
                onButtonClicked: root.raiseFromButton(saveAsButton, "SettingsSaveAsBtnClicked")
            }
            CorvaneButton {
                id: closeButton
                buttonTextId.text: qsTr("Close")
                corvButtonWidth: Style.buttonWidth * 0.90 * root.uiScaleFactor
                onButtonClicked: root.raiseFromButton(closeButton, "SettingsCancelBtnClicked")
            }
        }
    }

    // Each file dialog answers once per showing: the chosen file, or back to idle.
    CorvFileDialog {
        id: jsonDialog
        fileDialog.nameFilters: [qsTr("JSON files (*.json)")]
        onAcceptedButtonClicked: guiMgrModel.fileSelected(fileDialog.fileUrl)
        onRejectedButtonClicked: guiMgr.raise("SettingsReturnToIdle")
        onXButtonClicked: guiMgr.raise("SettingsReturnToIdle")
    }
    CorvFileDialog {
        id: radarConfigDialog
        fileDialog.nameFilters: [qsTr("RadarConfig (RadarConfig*.json)"), qsTr("JSON files (*.json)")]
        onAcceptedButtonClicked: guiMgrModel.fileSelected(fileDialog.fileUrl)
        onRejectedButtonClicked: guiMgr.raise("SettingsReturnToIdle")
        onXButtonClicked: guiMgr.raise("SettingsReturnToIdle")
    }
    CorvFileDialog {
        id: textDialog
        fileDialog.nameFilters: [qsTr("Text files (*.txt)")]
        onAcceptedButtonClicked: guiMgrModel.fileSelected(fileDialog.fileUrl)
        onRejectedButtonClicked: guiMgr.raise("SettingsReturnToIdle")
        onXButtonClicked: guiMgr.raise("SettingsReturnToIdle")
    }
    CorvFileDialog {
        id: folderDialog
        fileDialog.selectFolder: true
        fileDialog.selectExisting: true
        // Accepted without a folder picked inside it: the folder on show is the choice.
        onAcceptedButtonClicked: guiMgrModel.fileSelected(String(fileDialog.fileUrl) !== "" ? fileDialog.fileUrl
                                                                                         : fileDialog.folder)
        onRejectedButtonClicked: guiMgr.raise("SettingsReturnToIdle")
        onXButtonClicked: guiMgr.raise("SettingsReturnToIdle")
    }

    CorvMsgDialog {
        id: messageDialog

        onYesButtonClicked: root.answerMessage("SettingsCancelYes")
        onNoButtonClicked: root.answerMessage("SettingsReturnToIdle")
        onAcceptedButtonClicked: root.answerMessage("SettingsReturnToIdle")
        onRejectedButtonClicked: root.answerMessage("SettingsReturnToIdle")
        onXButtonClicked: root.answerMessage("SettingsReturnToIdle")
    }
}
