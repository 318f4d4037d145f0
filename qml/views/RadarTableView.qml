import QtQuick 2.15
import QtQuick.Controls 2.15
import ConfigTableModel 1.0
import GuiMgrModel 1.0
import style 1.0
import components 1.0

// The Radar Table page of the settings window: one column per radar slot over the settings table
// model, each cell the control its row asks for. Enablement, options, validators and tool tips come
// from the model's invokables, which it makes the table ask again by a new layout.
Item {
    id: root

    property bool statusPortChecked: false
    readonly property bool standardDpi: guiMgrModel.logicalDpi <= Style.standardDesktopDpi
    readonly property real cellWidth: standardDpi ? 150 : 155
    readonly property real cellHeight: standardDpi ? 30 : 34
    readonly property real rowHeaderWidth: 180
    readonly property real columnHeaderHeight: 35
    readonly property var tableModel: guiMgrModel.configTableModel
    property alias table: tableView
    property alias addCmdsDialog: addCmdsDialog

    implicitWidth: standardDpi ? 790 : 810
    implicitHeight: 600
    width: implicitWidth
    height: implicitHeight

    function validatorOf(kind) {
        switch (kind) {
        case ConfigTableModel.Validator.Label:
            return Style.labelValidator
        case ConfigTableModel.Validator.IpAddress:
            return Style.ipValidator
        case ConfigTableModel.Validator.Latitude:
            return Style.latitudeValidator
        case ConfigTableModel.Validator.Longitude:
            return Style.longitudeValidator
        case ConfigTableModel.Validator.Altitude:
            return Style.altitudeValidator
        case ConfigTableModel.Validator.OrvAltitude:
            return Style.altitudeOrvValidator
        case ConfigTableModel.Validator.Heading:
            return Style.headingValidator
        case ConfigTableModel.Validator.PitchRoll:
            return Style.pitchRollValidator
        case ConfigTableModel.Validator.AzDegree:
            return Style.azDegreeValidator
        case ConfigTableModel.Validator.ElDegree:
            return Style.elDegreeValidator
        case ConfigTableModel.Validator.Range:
            return Style.rangeValidator
        default:
            return null
        }
    }

    // IMU and GPS of a connected or scanning slot: usable when the radar reports its status.
    function setLiveState(radarIdx, isOrvel, radarState) {
        tableModel.setRadarState(radarState)
        if (statusPortChecked || isOrvel) {
            tableModel.setImuState(radarIdx, ConfigTableModel.ImuGpsState.Available)
            tableModel.setEnableGps(radarIdx, ConfigTableModel.ImuGpsState.Available)
        } else {
            tableModel.setImuState(radarIdx, ConfigTableModel.ImuGpsState.NoStatus)
        }
    }

    function setStoppedState(radarIdx, radarState, imuGpsState) {
        tableModel.setRadarState(radarState)
        tableModel.setImuState(radarIdx, imuGpsState)
        tableModel.setEnableGps(radarIdx, imuGpsState)
    }

    Connections {
        target: guiMgrModel

        function onSetSettingsDisconnectedState(radarIdx) {
            root.setStoppedState(radarIdx, ConfigTableModel.RadarState.Disconnected,
                                 ConfigTableModel.ImuGpsState.RadarDisconnected)
        }
        function onSetSettingsConnectedState(radarIdx, isOrvel) {
            root.setLiveState(radarIdx, isOrvel, ConfigTableModel.RadarState.Connected)
        }
        function onSetSettingsScanningState(radarIdx, isOrvel) {
            root.setLiveState(radarIdx, isOrvel, ConfigTableModel.RadarState.Scanning)
        }
        function onSetSettingsErrorState(radarIdx) {
            root.setStoppedState(radarIdx, ConfigTableModel.RadarState.SettingsError,
                                 ConfigTableModel.ImuGpsState.Unavailable)
        }
        function onSetSettingsPlaybackState(radarIdx) {
            root.setStoppedState(radarIdx, ConfigTableModel.RadarState.Playback,
                                 ConfigTableModel.ImuGpsState.Unavailable)
        }
        function onSetImuBtnAvail(radarIdx) {
            root.tableModel.setImuState(radarIdx, ConfigTableModel.ImuGpsState.Available)
        }
        function onSetImuBtnWaiting(radarIdx) {
            root.tableModel.setImuState(radarIdx, ConfigTableModel.ImuGpsState.Waiting)
        }
        // The host laptop's GPS stands in for the radar of the first slot.
        function onSetGpsBtnAvailToughbook() {
            root.tableModel.setEnableGps(0, ConfigTableModel.ImuGpsState.Available)
        }
        function onSetGpsBtnNotAvailToughbook() {
            root.tableModel.setEnableGps(0, ConfigTableModel.ImuGpsState.Unavailable)
        }
        function onSetGpsBtnWaitingToughbook() {
            root.tableModel.setEnableGps(0, ConfigTableModel.ImuGpsState.Unavailable)
        }
        function onDisplayAddCmdsDialog() {
            addCmdsDialog.show()
        }
        function onCloseAddCmdsDialog() {
            addCmdsDialog.hide()
        }
    }

    component HeaderText: Text {
        textFormat: Text.PlainText
        font.pixelSize: 15
        font.bold: true
        font.family: Style.fontFamily
        color: Style.textColor
        padding: 10
    }

    TableView {
        id: tableView
        anchors.fill: parent
        model: root.tableModel
        columnSpacing: 1
        rowSpacing: 1
        clip: true
        reuseItems: false
        leftMargin: root.rowHeaderWidth
        topMargin: root.columnHeaderHeight
        boundsBehavior: Flickable.StopAtBounds
        columnWidthProvider: function (column) {
            return root.cellWidth
        }
        rowHeightProvider: function (row) {
            return root.cellHeight
        }
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AlwaysOn
        }

        delegate: Rectangle {
            id: cell

            objectName: "cell_" + row + "_" + column
            readonly property int cellType: root.tableModel.rowType(row)
            readonly property bool cellOn: root.tableModel.cellEnabled(row, column)

            implicitWidth: root.cellWidth
            implicitHeight: root.cellHeight
            color: root.tableModel.rowColor(row)

            CorvaneTextField {
                id: textCell
                anchors.centerIn: parent
                visible: cell.cellType === ConfigTableModel.CellType.TextField
                useUiScaling: false
                fieldWidth: root.standardDpi ? root.cellWidth : root.cellWidth - 45
                fieldEnabled: visible && cell.cellOn
                textFieldId.text: visible ? edit : ""
                textFieldId.validator: visible ? root.validatorOf(root.tableModel.rowValidator(row, column)) : null
                onEditDone: {
                    if (!visible) {
                        return
                    }
                    root.tableModel.onTextInput(row, column, textFieldId.text)
                    // A text the staging copy refused gives way to the value it kept.
                    textFieldId.text = root.tableModel.data(root.tableModel.index(row, column), Qt.EditRole)
                }
            }

            CorvaneCheckbox {
                id: checkCell
                anchors.centerIn: parent
                visible: cell.cellType === ConfigTableModel.CellType.CheckBox
                checkboxId.enabled: visible && cell.cellOn
                checkboxId.checked: visible && check_state === true

                Connections {
                    target: checkCell.checkboxId
                    function onToggled() {
                        if (checkCell.visible) {
                            root.tableModel.onCheckboxClicked(row, column, checkCell.checkboxId.checked)
                        }
                    }
                }
            }

            CorvaneButton {
                id: buttonCell
                anchors.centerIn: parent
                visible: cell.cellType === ConfigTableModel.CellType.Button
                corvButtonWidth: root.cellWidth - 10
                buttonTextId.text: visible ? display : ""
                enableButton: visible && cell.cellOn
                onButtonClicked: {
                    if (visible) {
                        forceActiveFocus()
                        root.tableModel.onButtonClicked(row, column)
                    }
                }
            }

            CorvaneDropDown {
                id: dropDownCell
                anchors.centerIn: parent
                visible: cell.cellType === ConfigTableModel.CellType.Dropdown
                dropDownWidth: root.standardDpi ? root.cellWidth : (root.cellWidth - 45) / Style.uiScaleFactor
                dropDownHeight: root.standardDpi ? root.cellHeight : root.cellHeight / Style.uiScaleFactor
                dropDownEnabled: visible && cell.cellOn
                selectedFontSize: root.standardDpi ? Style.fontSize : Style.fontSize - 2
                model: visible ? root.tableModel.getOptions(row, column) : []
                currentIndex: visible ? Number(edit) : -1
                onItemSelected: {
                    if (visible) {
                        root.tableModel.onDropdownSelected(row, column, index)
                    }
                }
            }

            // Hover only: presses and clicks reach the control under it.
            MouseArea {
                id: hoverArea
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                hoverEnabled: true

                CorvaneToolTip {
                    toolTipText: hoverArea.containsMouse ? root.tableModel.toolTipText(row, column) : ""
                    visible: hoverArea.containsMouse && root.tableModel.hasToolTip(row)
                    // A long additional command wraps inside the page instead of running out of the window.
                    width: Math.min(implicitWidth, root.width - 20)
                    Component.onCompleted: contentItem.wrapMode = Text.Wrap
                }
            }
        }

        // Column headers stay at the top while the rows scroll under them.
        Row {
            id: columnHeader
            y: tableView.contentY
            x: -root.rowHeaderWidth
            z: 3

            Rectangle {
                width: root.rowHeaderWidth
                height: root.columnHeaderHeight
                color: Style.backgroundColor
            }
            Repeater {
                model: tableView.columns > 0 ? tableView.columns : 0

                HeaderText {
                    width: root.cellWidth + 1
                    height: root.columnHeaderHeight
                    text: root.tableModel.headerData(modelData, Qt.Horizontal)
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter

                    Rectangle {
                        anchors.fill: parent
                        z: -1
                        color: Style.backgroundColor
                    }
                }
            }
        }

        // Row headers stay at the left.
        Column {
            id: rowHeader
            x: tableView.contentX
            z: 2

            Repeater {
                model: tableView.rows > 0 ? tableView.rows : 0

                HeaderText {
                    width: root.rowHeaderWidth
                    height: root.cellHeight + 1
                    text: root.tableModel.headerData(modelData, Qt.Vertical)
                    verticalAlignment: Text.AlignVCenter

                    Rectangle {
                        anchors.fill: parent
                        z: -1
                        color: Style.backgroundColor
                    }
                }
            }
        }
    }

    CorvAddCmdsDialog {
        id: addCmdsDialog
    }
}
