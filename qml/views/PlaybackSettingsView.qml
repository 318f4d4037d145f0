import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import style 1.0
import components 1.0
import GuiMgrModel 1.0

// The settings window's playback page: the radar configuration a recording was made with, the data
// folder in which its radar folders are found, and each radar's folder. The GUI manager checks and
// finds the folders; this page only raises the operator's choices and shows the result.
Item {
    id: root
    objectName: "playbackSettingsView"

    property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1
    property real spacingScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? 0.7 : 1
    property int topMarginSize: 5
    property real fieldButtonSpacing: 10 * spacingScaleFactor
    property int buttonMargins: 15
    property int recRadarFieldWidth: 400

    readonly property var folderFields: [replayFolderR1, replayFolderR2, replayFolderR3, replayFolderR4]
    readonly property var folderButtons: [r1SelectButton, r2SelectButton, r3SelectButton, r4SelectButton]

    function setDataFolder(text, enabled) {
        dataDirectory.textFieldId.text = text
        dataDirectory.fieldEnabled = enabled
        dataFolderSelectButton.enableButton = enabled
    }
    function setRadarFolders(clear, enabled) {
        for (var i = 0; i < folderFields.length; ++i) {
            if (clear) {
                folderFields[i].textFieldId.text = ""
            }
            folderFields[i].fieldEnabled = enabled
            folderButtons[i].enableButton = enabled
        }
    }

    Connections {
        target: guiMgrModel

        function onPlaybackConfigImported(playbackConfig) {
            recRadarConfig.textFieldId.text = playbackConfig
            root.setDataFolder("", true)
            root.setRadarFolders(true, false)
        }
        function onPlaybackConfigUseCurrent(playbackConfig) {
            recRadarConfig.textFieldId.text = playbackConfig
            root.setDataFolder("", false)
            root.setRadarFolders(true, true)
        }
        function onPlaybackDataFolderAvailable(dataFolder, radarFolders) {
            root.setDataFolder(dataFolder, true)
            root.setRadarFolders(false, false)
            for (var i = 0; i < radarFolders.length && i < root.folderFields.length; ++i) {
                root.folderFields[i].textFieldId.text = radarFolders[i]
            }
        }
        function onPlaybackRadarFolderSelect(radarIdx, radarFolder) {
            if (radarIdx >= 0 && radarIdx < root.folderFields.length) {
                root.folderFields[radarIdx].textFieldId.text = radarFolder
            }
        }
        function onSetSettingsPlaybackInitialize() {
            useCurrentButton.enableButton = true
            importButton.enableButton = true
            root.setDataFolder(dataDirectory.textFieldId.text, false)
            root.setRadarFolders(false, false)
        }
        function onClearPlaybackFields() {
            useCurrentButton.enableButton = true
            importButton.enableButton = true
            recRadarConfig.textFieldId.text = ""
            root.setDataFolder("", false)
            root.setRadarFolders(true, false)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: root.buttonMargins
        spacing: root.topMarginSize * root.uiScaleFactor

        Text {
            text: qsTr("Recorded Radar Configuration")
            textFormat: Text.PlainText
            font.pointSize: Style.fontSize
            color: Style.textColor
        }
        CorvaneTextField {
            id: recRadarConfig
            objectName: "recRadarConfig"
            fieldWidth: root.recRadarFieldWidth
            textReadOnly: true
        }
        Row {
            spacing: root.buttonMargins
            CorvaneButton {
                id: useCurrentButton
                objectName: "useCurrentButton"
                buttonTextId.text: qsTr("Use Current")
                onButtonClicked: guiMgr.raise("SettingsUseCurrentClicked")
            }
            CorvaneButton {
                id: importButton
                objectName: "importButton"
                buttonTextId.text: qsTr("Import")
                onButtonClicked: guiMgr.raise("SettingsImportClicked")
            }
        }

        Text {
            text: qsTr("Recorded Radar Data Folder")
            textFormat: Text.PlainText
            font.pointSize: Style.fontSize
            color: Style.textColor
        }
        Row {
            spacing: root.fieldButtonSpacing
            CorvaneTextField {
                id: dataDirectory
                objectName: "dataDirectory"
                fieldWidth: root.recRadarFieldWidth
                textReadOnly: true
                fieldEnabled: false
            }
            CorvaneButton {
                id: dataFolderSelectButton
                objectName: "dataFolderSelectButton"
                buttonTextId.text: qsTr("Select")
                enableButton: false
                onButtonClicked: guiMgr.raise("SettingsDataFolderSelect")
            }
        }

        Text {
            text: qsTr("Playback Folders")
            textFormat: Text.PlainText
            font.pointSize: Style.fontSize
            color: Style.textColor
        }
        Row {
            spacing: root.fieldButtonSpacing
            Text {
                width: 30
                anchors.verticalCenter: parent.verticalCenter
                text: "R1"
                textFormat: Text.PlainText
                font.pointSize: Style.fontSize
                color: Style.textColor
            }
            CorvaneTextField {
                id: replayFolderR1
                objectName: "replayFolderR1"
                fieldWidth: root.recRadarFieldWidth
                textReadOnly: true
                fieldEnabled: false
            }
            CorvaneButton {
                id: r1SelectButton
                objectName: "r1SelectButton"
                buttonTextId.text: qsTr("Select")
                enableButton: false
                onButtonClicked: guiMgrModel.selectPlaybackRadarFolder(0)
            }
        }
        Row {
            spacing: root.fieldButtonSpacing
            Text {
                width: 30
                anchors.verticalCenter: parent.verticalCenter
                text: "R2"
                textFormat: Text.PlainText
                font.pointSize: Style.fontSize
                color: Style.textColor
            }
            CorvaneTextField {
                id: replayFolderR2
                objectName: "replayFolderR2"
                fieldWidth: root.recRadarFieldWidth
                textReadOnly: true
                fieldEnabled: false
            }
            CorvaneButton {
                id: r2SelectButton
                objectName: "r2SelectButton"
                buttonTextId.text: qsTr("Select")
                enableButton: false
                onButtonClicked: guiMgrModel.selectPlaybackRadarFolder(1)
            }
        }
        Row {
            spacing: root.fieldButtonSpacing
            Text {
                width: 30
                anchors.verticalCenter: parent.verticalCenter
                text: "R3"
                textFormat: Text.PlainText
                font.pointSize: Style.fontSize
                color: Style.textColor
            }
            CorvaneTextField {
                id: replayFolderR3
                objectName: "replayFolderR3"
                fieldWidth: root.recRadarFieldWidth
                textReadOnly: true
                fieldEnabled: false
            }
            CorvaneButton {
                id: r3SelectButton
                objectName: "r3SelectButton"
                buttonTextId.text: qsTr("Select")
                enableButton: false
                onButtonClicked: guiMgrModel.selectPlaybackRadarFolder(2)
            }
        }
        Row {
            spacing: root.fieldButtonSpacing
            Text {
                width: 30
                anchors.verticalCenter: parent.verticalCenter
                text: "R4"
                textFormat: Text.PlainText
                font.pointSize: Style.fontSize
                color: Style.textColor
            }
            CorvaneTextField {
                id: replayFolderR4
                objectName: "replayFolderR4"
                fieldWidth: root.recRadarFieldWidth
                textReadOnly: true
                fieldEnabled: false
            }
            CorvaneButton {
                id: r4SelectButton
                objectName: "r4SelectButton"
                buttonTextId.text: qsTr("Select")
                enableButton: false
                onButtonClicked: guiMgrModel.selectPlaybackRadarFolder(3)
            }
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
