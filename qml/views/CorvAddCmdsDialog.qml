import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import GuiMgrModel 1.0
import style 1.0
import components 1.0

// The editor of each radar's additional commands, one command per line. It keeps only the text on
// show: the GUI manager stores, clones and reloads the commands and sets the editor's mode.
ApplicationWindow {
    id: root

    property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1
    // Off while the texts are being stored.
    property bool editingEnabled: true
    // Read-only while any radar is connected: radars can still be switched, and the window closed.
    property bool connectedMode: false
    property alias radarButtons: radarButtons
    property alias textArea: textArea
    property alias warningText: warningText
    property alias saveButton: saveButton
    property alias cloneButton: cloneButton
    property alias clearButton: clearButton
    property alias closeButton: closeButton

    title: qsTr("Additional Commands")
    modality: Qt.WindowModal
    visible: false
    color: Style.backgroundColor
    width: buttonRow.implicitWidth + 45
    height: content.y + buttonRow.y + buttonRow.height + 30
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    function closeEditor() {
        closeButton.forceActiveFocus()
        guiMgrModel.sendGuiAddCmdsCloseClicked(textArea.text)
    }

    onClosing: {
        close.accepted = false
        closeEditor()
    }

    Connections {
        target: guiMgrModel

        function onSettingsAddCmdsEnable() {
            root.editingEnabled = true
            root.connectedMode = false
        }
        function onSettingsAddCmdsDisable() {
            root.editingEnabled = false
        }
        function onSettingsAddCmdsConnected() {
            root.connectedMode = true
        }
        function onUpdateAddCmdsDisplay(radarIdx, text) {
            if (radarIdx >= 0 && radarIdx < radarButtons.count) {
                radarButtons.itemAt(radarIdx).checked = true
            }
            textArea.text = text
        }
    }

    Column {
        id: content
        anchors.top: parent.top
        anchors.topMargin: 15
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 25

            Repeater {
                id: radarButtons
                model: 4

                CorvaneTextRadioButton {
                    buttonText: qsTr("Radar %1").arg(index + 1)
                    checked: index === 0
                    enabled: root.editingEnabled
                    onClicked: guiMgrModel.sendGuiAddCmdsTabClicked(textArea.text, index)

                    Rectangle {
                        anchors.top: parent.bottom
                        anchors.topMargin: 2
                        width: parent.width
                        height: 3
                        color: Style.terminalBlue
                        visible: parent.checked
                    }
                }
            }
        }

        ScrollView {
            id: textFrame
            width: buttonRow.implicitWidth
            height: 400
            clip: true

            TextArea {
                id: textArea
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                readOnly: !root.editingEnabled || root.connectedMode
                enabled: root.editingEnabled
                font.pointSize: Style.fontSize
                font.family: Style.fontFamily
                color: enabled ? Style.textColor : Style.textGrayColor
                selectionColor: Style.terminalBlue
                background: Rectangle {
                    color: Style.backgroundColor
                    border.width: 2
                    border.color: textArea.readOnly ? Style.textFieldDisabledColor : Style.textFieldEnabledColor
                    radius: 2
                }
            }
        }

        Text {
            id: warningText
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("READ ONLY.  DISCONNECT to edit.")
            textFormat: Text.PlainText
            font.pointSize: Style.fontSize
            color: Style.indicatorFailureColor
            visible: root.connectedMode
        }

        Row {
            id: buttonRow
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8

            CorvaneButton {
                id: saveButton
                buttonTextId.text: qsTr("Save")
                enableButton: root.editingEnabled && !root.connectedMode
                onButtonClicked: {
                    forceActiveFocus()
                    guiMgrModel.sendAddCmdsSaveText(textArea.text)
                }
            }
            CorvaneButton {
                id: cloneButton
                buttonTextId.text: qsTr("Clone")
                enableButton: root.editingEnabled && !root.connectedMode
                toolTipEnable: true
                toolTipTxt: qsTr("Clones the current radar\ncommands to all other radars")
                onButtonClicked: {
                    forceActiveFocus()
                    guiMgrModel.sendAddCmdsCloneText(textArea.text)
                }
            }
            CorvaneButton {
                id: clearButton
                buttonTextId.text: qsTr("Clear All")
                enableButton: root.editingEnabled && !root.connectedMode
                toolTipEnable: true
                toolTipTxt: qsTr("Clears all commands for all radars")
                onButtonClicked: {
                    forceActiveFocus()
                    textArea.text = ""
                    guiMgr.raise("AddCmdsClearInd")
                }
            }
            CorvaneButton {
                id: closeButton
                buttonTextId.text: qsTr("Close")
                enableButton: root.editingEnabled
                onButtonClicked: root.closeEditor()
            }
        }
    }
}
