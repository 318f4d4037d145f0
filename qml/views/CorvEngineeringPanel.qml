import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Controls 1.4 as Controls1
import QtQuick.Controls.Styles 1.4 as Styles1
import QtQuick.Layouts 1.11
import QtQml.Models 2.3
import style 1.0
import components 1.0

// The engineering panel on the left edge: the radars' serial numbers in monitor mode, and the tools
// for labelling tracks. A class is chosen here; Ctrl-clicking a track's label box on the map then
// writes an artifact, which the lists below report.
Item {
    id: root

    property real panelWidth
    property real panelHeight
    property real yPos
    readonly property real serialNumFieldWidth: 125
    property real buttonWidthSizeFactor: 0.75

    readonly property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1
    readonly property real marginSize: 10
    property bool monitorMode: false

    readonly property alias drawer: drawer
    readonly property alias serialEditor: serialEditor
    readonly property alias serialFields: serialFields
    readonly property alias saveButton: saveButton
    readonly property alias cancelButton: cancelButton
    readonly property alias serialDialog: serialDialog
    readonly property alias taxonomy: taxonomy
    readonly property alias recentLabels: recentLabels
    readonly property alias artifacts: artifacts

    function serialField(slot) {
        var item = serialFields.itemAt(slot)
        return item ? item.field : null
    }

    function configureSerialNumbers(force) {
        for (var slot = 0; slot < serialFields.count; ++slot) {
            var item = serialFields.itemAt(slot)
            var stored = guiMgrModel.getMonitorSerialNumber(slot)
            if (force || stored !== "") {
                item.field.textFieldId.text = stored
            }
            item.field.toolTipTxt = guiMgrModel.getMonitorSerialNumberTooltip(slot)
            item.field.textFieldId.validator = Style.monSerialNumberValidator
            item.configured = true
        }
        updateSerialStates()
    }

    // Serial numbers name the radar in the artifacts, so they change only while no radar is connected.
    function updateSerialStates() {
        var connected = guiMgrModel.getAnyRadarIsConnected()
        var changed = false
        for (var slot = 0; slot < serialFields.count; ++slot) {
            var field = serialField(slot)
            field.fieldEnabled = !connected
            if (field.textFieldId.text !== guiMgrModel.getMonitorSerialNumber(slot)) {
                changed = true
            }
        }
        setSerialButtons(changed && !connected)
    }

    function setSerialButtons(enable) {
        saveButton.enableButton = enable
        cancelButton.enableButton = enable
    }

    function saveSerialNumbers() {
        var texts = []
        for (var slot = 0; slot < serialFields.count; ++slot) {
            var text = serialField(slot).textFieldId.text
            if (text !== "" && texts.indexOf(text) >= 0) {
                serialDialog.dialogText = "Serial numbers cannot be repeated."
                serialDialog.open()
                setSerialButtons(false)
                return
            }
            texts.push(text)
        }
        for (slot = 0; slot < texts.length; ++slot) {
            guiMgrModel.setMonitorSerialNumber(slot, texts[slot])
        }
        setSerialButtons(false)
    }

    function cancelSerialNumbers() {
        configureSerialNumbers(true)
        setSerialButtons(false)
    }

    // The newest label first; one that is already listed moves up instead of being listed twice.
    function useLabel(code) {
        for (var i = 0; i < recentModel.count; ++i) {
            if (recentModel.get(i).code === code) {
                recentModel.move(i, 0, 1)
                recentLabels.positionViewAtBeginning()
                return
            }
        }
        recentModel.insert(0, {"code": code})
        recentLabels.positionViewAtBeginning()
    }

    function selectTaxonomyRow(index) {
        if (guiMgrModel.isLabelCandidate(index)) {
            guiMgrModel.selectedLabel = guiMgrModel.labelModel.data(index, 258)
        }
    }

    Component.onCompleted: monitorMode = guiMgrModel.isMonitorMode()

    Connections {
        target: guiMgrModel

        function onOpenEngPanel() {
            root.configureSerialNumbers(false)
            drawer.open()
        }
        function onCloseEngPanel() {
            drawer.close()
        }
        function onUpdateModeName(mon) {
            root.monitorMode = guiMgrModel.isMonitorMode()
        }
        function onNewLabelArtifact(label) {
            var artifact = JSON.parse(label)
            artifactModel.append({"code": artifact.class_code})
            artifacts.positionViewAtEnd()
            root.useLabel(artifact.class_code)
        }
        // A radar that connects or goes away changes whether the serial numbers may be edited. The
        // lamp follows the connection state itself, so it is asked too.
        function onSetSettingsConnectedState(radarIdx, isOrvel) {
            root.updateSerialStates()
        }
        function onSetSettingsDisconnectedState(radarIdx) {
            root.updateSerialStates()
        }
        function onRadarBtnIndicator(index, status) {
            root.updateSerialStates()
        }
    }

    CorvMsgDialog {
        id: serialDialog
        dialogTitle: "Monitor Mode Serial Number Editor"
    }

    ListModel {
        id: recentModel
    }
    ListModel {
        id: artifactModel
    }

    component Heading: Text {
        textFormat: Text.PlainText
        font.pointSize: Style.fontSize
        font.bold: true
        color: Style.textColor
    }

    Drawer {
        id: drawer
        objectName: "engPanelDrawer"
        width: root.panelWidth
        height: root.panelHeight
        y: root.yPos
        edge: Qt.LeftEdge
        modal: false
        interactive: false
        background: Rectangle {
            color: Style.engPanelColor
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: root.marginSize

            Rectangle {
                id: serialEditor
                objectName: "serialEditor"
                Layout.fillWidth: true
                Layout.preferredHeight: visible ? editorColumn.implicitHeight + 2 * root.marginSize : 0
                visible: root.monitorMode
                color: Style.labelViewColor

                Column {
                    id: editorColumn
                    x: root.marginSize
                    y: root.marginSize
                    spacing: root.marginSize

                    Heading {
                        text: "Monitor Mode Radar S/N:"
                    }

                    // Two columns: each slot's label beside its field.
                    Column {
                        spacing: 6

                        Repeater {
                            id: serialFields
                            model: 4

                            Row {
                                property alias field: field
                                property bool configured: false
                                spacing: root.marginSize

                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 70 * root.uiScaleFactor
                                    text: "Radar " + (index + 1)
                                    textFormat: Text.PlainText
                                    font.pointSize: Style.fontSize
                                    color: Style.textColor
                                }
                                CorvaneTextField {
                                    id: field
                                    fieldWidth: root.serialNumFieldWidth
                                    hintText: "0000" + index
                                    toolTipEnable: true
                                    onTxtChanged: {
                                        if (parent.configured) {
                                            root.updateSerialStates()
                                        }
                                    }
                                }
                            }
                        }
                    }

                    Row {
                        spacing: root.marginSize

                        CorvaneButton {
                            id: saveButton
                            corvButtonWidth: Style.buttonWidth * root.buttonWidthSizeFactor * uiScaleFactor
                            buttonTextId.text: "Save"
                            enableButton: false
                            onButtonClicked: root.saveSerialNumbers()
                        }
                        CorvaneButton {
                            id: cancelButton
                            corvButtonWidth: Style.buttonWidth * root.buttonWidthSizeFactor * uiScaleFactor
                            buttonTextId.text: "Cancel"
                            enableButton: false
                            onButtonClicked: root.cancelSerialNumbers()
                        }
                    }
                }
            }

            Column {
                Layout.fillWidth: true
                Layout.leftMargin: root.marginSize
                Layout.rightMargin: root.marginSize
                spacing: 4

                Heading {
                    text: "Selected Label:"
                }
                Text {
                    objectName: "selectedLabelText"
                    width: parent.width
                    text: guiMgrModel.selectedLabel
                    textFormat: Text.PlainText
                    elide: Text.ElideLeft
                    font.pointSize: Style.fontSize
                    color: Style.textColor
                }
            }

            Heading {
                Layout.leftMargin: root.marginSize
                text: "Recently Used Labels:"
            }
            ListView {
                id: recentLabels
                Layout.fillWidth: true
                Layout.leftMargin: root.marginSize
                Layout.rightMargin: root.marginSize
                Layout.preferredHeight: 3 * 32 * root.uiScaleFactor
                Layout.minimumHeight: 32 * root.uiScaleFactor
                clip: true
                spacing: 2
                model: recentModel
                ScrollBar.vertical: ScrollBar {}

                delegate: CorvaneButton {
                    corvButtonWidth: recentLabels.width
                    alignLeft: true
                    buttonTextId.text: model.code
                    buttonTextId.font.capitalization: Font.MixedCase
                    onButtonClicked: guiMgrModel.selectedLabel = model.code
                }
            }

            Heading {
                Layout.leftMargin: root.marginSize
                text: "Label Taxonomy:"
            }
            Controls1.TreeView {
                id: taxonomy
                objectName: "labelTaxonomy"
                Layout.fillWidth: true
                Layout.leftMargin: root.marginSize
                Layout.rightMargin: root.marginSize
                // Half the panel where there is room; on a short screen the lists below keep a few rows.
                Layout.fillHeight: true
                Layout.preferredHeight: root.panelHeight / 2
                Layout.maximumHeight: root.panelHeight / 2
                Layout.minimumHeight: 100 * root.uiScaleFactor
                model: guiMgrModel.labelModel
                backgroundVisible: false
                alternatingRowColors: false
                headerVisible: true

                Controls1.TableViewColumn {
                    role: "name"
                    title: "Class"
                    width: 135
                    resizable: false
                }
                Controls1.TableViewColumn {
                    role: "description"
                    title: "Description"
                    width: 425
                    resizable: false
                    movable: false
                }

                // The default branch arrows are dark: on this panel they would not be seen.
                style: Styles1.TreeViewStyle {
                    branchDelegate: Text {
                        width: 16
                        height: 16
                        verticalAlignment: Text.AlignVCenter
                        text: styleData.isExpanded ? "\u02c5" : ">"
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        font.pointSize: Style.fontSize
                        color: Style.textColor
                    }
                }
                headerDelegate: Rectangle {
                    height: headerText.implicitHeight + 8
                    color: Style.buttonColor
                    Text {
                        id: headerText
                        anchors.verticalCenter: parent.verticalCenter
                        x: 4
                        text: styleData.value
                        textFormat: Text.PlainText
                        font.pointSize: Style.fontSize
                        color: Style.textColor
                    }
                }
                rowDelegate: Rectangle {
                    height: 24 * root.uiScaleFactor
                    color: styleData.selected ? Style.buttonHoverColor : Style.labelViewColor
                }
                itemDelegate: Text {
                    verticalAlignment: Text.AlignVCenter
                    text: styleData.value === undefined ? "" : styleData.value
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pointSize: Style.fontSize
                    color: guiMgrModel.isLabelCandidate(styleData.index) ? Style.textColor
                                                                         : Style.textNotSelectableColor
                }

                onClicked: root.selectTaxonomyRow(index)
                onDoubleClicked: isExpanded(index) ? collapse(index) : expand(index)
            }

            Heading {
                Layout.leftMargin: root.marginSize
                text: "Label Artifacts:"
            }
            ListView {
                id: artifacts
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 2 * 20 * root.uiScaleFactor
                Layout.leftMargin: root.marginSize
                Layout.rightMargin: root.marginSize
                Layout.bottomMargin: root.marginSize
                clip: true
                model: artifactModel
                ScrollBar.vertical: ScrollBar {}

                delegate: Text {
                    width: artifacts.width
                    text: model.code
                    textFormat: Text.PlainText
                    elide: Text.ElideLeft
                    font.pointSize: Style.fontSize
                    color: Style.textColor
                }
            }
        }
    }
}
