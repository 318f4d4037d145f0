import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import style 1.0
import components 1.0
import GuiMgrModel 1.0

// The side panel's playback tab: the radars to show, the transport buttons, the time slider with the
// played and total time, the speed and the repeat switch. The GUI manager decides; this view only
// passes on the operator's clicks and shows what it is told.
Rectangle {
    id: playbackTab
    objectName: "playbackTab"

    property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1
    property real topMarginSize: 10 * uiScaleFactor
    property real leftMarginSize: 5 * uiScaleFactor
    property int sidePanelCheckboxSize: 20
    property real playbackButtonHeight: 35 * uiScaleFactor
    property int playbackFontSize: 30
    property bool playbackControls: false
    property int repeatBtnSize: 30
    property real windowsFontSizeScale: 1.3
    property real linuxFontSizeScale: 0.8
    readonly property bool onWindows: Qt.platform.os === "windows"
    // The play button shows play (true) or pause (false).
    property bool showsPlay: true
    property bool repeatOn: false
    property bool repeatEnabled: false

    color: Style.sidePanelColor

    readonly property var boxes: [radar1Select, radar2Select, radar3Select, radar4Select]

    function repeatImage() {
        return repeatOn ? "qrc:/icons/RepeatIconBlue.png" : "qrc:/icons/RepeatIconWhite.png"
    }

    // Everything off, the configuration field showing `configText`.
    function resetControls(configText) {
        recordingTimestamp.textFieldId.text = configText
        recordingTimestamp.fieldEnabled = false
        for (var i = 0; i < boxes.length; ++i) {
            boxes[i].checkboxId.checked = false
            boxes[i].checkboxId.enabled = false
        }
        playbackControls = false
        timeSlider.enabled = false
        repeatEnabled = false
    }

    Connections {
        target: guiMgrModel

        function onEnablePlaybackControls(radarFolders, checkboxState, playbackRepeat) {
            for (var i = 0; i < playbackTab.boxes.length; ++i) {
                var box = playbackTab.boxes[i].checkboxId
                if (i >= radarFolders.length || radarFolders[i] === "") {
                    box.checked = false
                    box.enabled = false
                } else {
                    box.enabled = true
                    box.checked = (checkboxState === undefined || i >= checkboxState.length) ? true
                                                                                          : checkboxState[i]
                }
            }
            recordingTimestamp.fieldEnabled = true
            playbackTab.playbackControls = true
            timeSlider.enabled = true
            playbackTab.repeatEnabled = true
            playbackTab.repeatOn = playbackRepeat
            repeatIcon.source = playbackTab.repeatImage()
        }
        function onDisablePlaybackControls() {
            recordingTimestamp.fieldEnabled = false
            for (var i = 0; i < playbackTab.boxes.length; ++i) {
                playbackTab.boxes[i].checkboxId.enabled = false
            }
            playbackTab.playbackControls = false
            timeSlider.enabled = false
            playbackTab.repeatEnabled = false
        }
        function onPlaybackConfigImported(playbackConfig) {
            playbackTab.resetControls(playbackConfig)
        }
        function onPlaybackConfigUseCurrent(playbackConfig) {
            playbackTab.resetControls(playbackConfig)
        }
        function onClearPlaybackFields() {
            playbackTab.resetControls("")
        }
        function onEnablePlaybackSlider() {
            timeSlider.enabled = true
        }
        function onDisablePlaybackSlider() {
            timeSlider.enabled = false
        }
        function onPlaybackShowPlay() {
            playbackTab.showsPlay = true
        }
        function onPlaybackShowPause() {
            playbackTab.showsPlay = false
        }
        function onSetPlaybackCurrentTime(str) {
            if (!timeSlider.sliderPressed) {
                currentTime.text = str
            }
        }
        function onSetPlaybackDraggedTime(str) {
            currentTime.text = str
        }
        function onSetPlaybackEndTime(str) {
            endTime.text = str
        }
        function onSetPlaybackSliderPos(posPermil) {
            if (!timeSlider.sliderPressed) {
                timeSlider.value = posPermil
            }
        }
        function onSetPlaybackSpeed(speed) {
            speedText.text = [1, 2, 4, 8, 16].indexOf(speed) >= 0 ? speed + "x" : "?x"
        }
        function onSetRepeatBtn(playbackRepeat) {
            playbackTab.repeatOn = playbackRepeat
            repeatIcon.source = playbackTab.repeatImage()
        }
    }

    CorvaneTextField {
        id: recordingTimestamp
        objectName: "recordingTimestamp"
        anchors.top: parent.top
        anchors.topMargin: playbackTab.topMarginSize
        anchors.left: parent.left
        anchors.leftMargin: playbackTab.leftMarginSize
        fieldWidth: playbackTab.width - 2 * playbackTab.leftMarginSize
        useUiScaling: false
        textReadOnly: true
        fieldEnabled: false
        toolTipEnable: true
        toolTipTxt: qsTr("Selected playback file in Configuration")
        Component.onCompleted: textFieldId.text = qsTr("Playback Configuration")
    }

    GridLayout {
        id: radarSelectionGrid
        objectName: "radarSelectionGrid"
        anchors.top: recordingTimestamp.bottom
        anchors.topMargin: playbackTab.topMarginSize
        anchors.horizontalCenter: parent.horizontalCenter
        columns: 4
        columnSpacing: 20 * playbackTab.uiScaleFactor

        Repeater {
            model: 4
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Radar ") + (index + 1)
                textFormat: Text.PlainText
                font.pointSize: Style.fontSize
                color: playbackTab.boxes[index] && playbackTab.boxes[index].checkboxId.enabled
                       ? Style.activeRadarTextColor : Style.inactiveRadarTextColor
            }
        }
        CorvaneCheckbox {
            id: radar1Select
            objectName: "radar1Select"
            Layout.alignment: Qt.AlignHCenter
            checkboxSize: playbackTab.sidePanelCheckboxSize
            Component.onCompleted: checkboxId.enabled = false
        }
        CorvaneCheckbox {
            id: radar2Select
            objectName: "radar2Select"
            Layout.alignment: Qt.AlignHCenter
            checkboxSize: playbackTab.sidePanelCheckboxSize
            Component.onCompleted: checkboxId.enabled = false
        }
        CorvaneCheckbox {
            id: radar3Select
            objectName: "radar3Select"
            Layout.alignment: Qt.AlignHCenter
            checkboxSize: playbackTab.sidePanelCheckboxSize
            Component.onCompleted: checkboxId.enabled = false
        }
        CorvaneCheckbox {
            id: radar4Select
            objectName: "radar4Select"
            Layout.alignment: Qt.AlignHCenter
            checkboxSize: playbackTab.sidePanelCheckboxSize
            Component.onCompleted: checkboxId.enabled = false
        }
    }

    // Only the operator's toggles are passed on, not the GUI manager's own settings of the boxes.
    Repeater {
        model: 4
        Item {
            Connections {
                target: playbackTab.boxes[index].checkboxId
                function onToggled() {
                    guiMgrModel.sendGuiPlaybackRadarClicked(index, playbackTab.boxes[index].checkboxId.checked)
                }
            }
        }
    }

    Row {
        id: playbackButtonRow
        objectName: "playbackButtonRow"
        anchors.top: radarSelectionGrid.bottom
        anchors.topMargin: playbackTab.topMarginSize
        anchors.horizontalCenter: parent.horizontalCenter
        height: playbackTab.playbackButtonHeight
        spacing: 25 * playbackTab.uiScaleFactor

        CorvaneTextButton {
            id: rewindButton
            objectName: "rewindButton"
            height: parent.height
            textString: "\u21BA"
            font.bold: playbackTab.onWindows
            enableButton: playbackTab.playbackControls
            onButtonClicked: guiMgrModel.sendGuiPlaybackJumpClicked(-10000)
            Text {
                anchors.centerIn: parent
                text: "10"
                textFormat: Text.PlainText
                font.pointSize: 7
                color: parent.color
            }
        }
        CorvaneTextButton {
            id: stopButton
            objectName: "stopButton"
            height: parent.height
            textString: "\u25A0"
            fontSize: 1.1 * playbackTab.playbackFontSize
            enableButton: playbackTab.playbackControls
            onButtonClicked: guiMgr.raise("GuiPlaybackStopClicked")
        }
        CorvaneTextButton {
            id: playButton
            objectName: "playButton"
            height: parent.height
            textString: playbackTab.showsPlay ? "\u25B6" : "ll"
            font.bold: !playbackTab.showsPlay
            fontSize: playbackTab.showsPlay ? playbackTab.playbackFontSize * (playbackTab.onWindows
                                                                                ? playbackTab.windowsFontSizeScale
                                                                                : playbackTab.linuxFontSizeScale)
                                            : 22
            enableButton: playbackTab.playbackControls
            onButtonClicked: guiMgr.raise(playbackTab.showsPlay ? "GuiPlaybackResumeClicked"
                                                                : "GuiPlaybackPauseClicked")
        }
        CorvaneTextButton {
            id: fastButton
            objectName: "fastButton"
            height: parent.height
            textString: "\u25B6\u25B6"
            fontSize: playbackTab.playbackFontSize * 0.6
            enableButton: playbackTab.playbackControls
            onButtonClicked: guiMgr.raise("GuiPlaybackFastFwdClicked")
            Text {
                id: speedText
                objectName: "speedText"
                anchors.right: parent.right
                anchors.bottom: parent.top
                anchors.bottomMargin: -8
                text: "1x"
                textFormat: Text.PlainText
                font.pointSize: 8
                color: Style.textColor
            }
        }
        CorvaneTextButton {
            id: forwardButton
            objectName: "forwardButton"
            height: parent.height
            textString: "\u21BB"
            font.bold: playbackTab.onWindows
            enableButton: playbackTab.playbackControls
            onButtonClicked: guiMgrModel.sendGuiPlaybackJumpClicked(30000)
            Text {
                anchors.centerIn: parent
                text: "30"
                textFormat: Text.PlainText
                font.pointSize: 7
                color: parent.color
            }
        }
    }

    CorvaneSlider {
        id: timeSlider
        objectName: "timeSlider"

        // The value the press took the slider from, and whether the operator holds it: a release that
        // leaves the value there moves nothing; a click on the track away from the handle seeks there.
        property real oldValue: 0
        property bool sliderPressed: false

        anchors.top: playbackButtonRow.bottom
        anchors.topMargin: playbackTab.topMarginSize
        anchors.horizontalCenter: parent.horizontalCenter
        width: playbackTab.width - 20
        start: 0
        end: 1000
        step: 1
        initValue: 0
        enabled: false
        backgroundColor: Style.terminalBlue
        handleColor: Style.buttonColor
        handlePressedColor: Style.buttonPressedColor
        handleBorderColor: Style.sidePanelColor

        onSliderDragStarted: sliderPressed = true
        onSliderMoved: {
            if (sliderPressed) {
                guiMgrModel.sendGuiPlaybackSliderDragged(value)
            }
        }
        onSliderDragStopped: {
            sliderPressed = false
            oldValue = pressValue
            if (value !== oldValue) {
                oldValue = value
                guiMgrModel.sendGuiPlaybackSliderMoved(value)
            }
        }
    }

    Text {
        id: currentTime
        objectName: "currentTime"
        anchors.top: timeSlider.bottom
        anchors.left: timeSlider.left
        text: "0:00"
        textFormat: Text.PlainText
        font.pointSize: Style.fontSize
        color: playbackTab.repeatEnabled ? Style.textColor : Style.textDisabledColor
    }

    Image {
        id: repeatIcon
        objectName: "repeatRect"


        anchors.top: timeSlider.bottom
        anchors.horizontalCenter: timeSlider.horizontalCenter
        width: playbackTab.repeatBtnSize * playbackTab.uiScaleFactor
        height: width
        fillMode: Image.PreserveAspectFit
        source: "qrc:/icons/RepeatIconLightGray.png"

        MouseArea {
            anchors.fill: parent
            enabled: playbackTab.repeatEnabled
            hoverEnabled: true
            onEntered: repeatIcon.source = "qrc:/icons/RepeatIconLightGray.png"
            onExited: repeatIcon.source = playbackTab.repeatImage()
            onPressed: repeatIcon.source = "qrc:/icons/RepeatIconGray.png"
            onReleased: repeatIcon.source = containsMouse ? "qrc:/icons/RepeatIconLightGray.png"
                                                          : playbackTab.repeatImage()
            onClicked: guiMgr.raise("GuiPlaybackRepeatChanged")
        }
    }
    Connections {
        target: playbackTab
        function onRepeatEnabledChanged() {
            repeatIcon.source = playbackTab.repeatEnabled ? playbackTab.repeatImage()
                                                          : "qrc:/icons/RepeatIconLightGray.png"
        }
    }

    Text {
        id: endTime
        objectName: "endTime"
        anchors.top: timeSlider.bottom
        anchors.right: timeSlider.right
        text: "0:00"
        textFormat: Text.PlainText
        font.pointSize: Style.fontSize
        color: playbackTab.repeatEnabled ? Style.textColor : Style.textDisabledColor
    }
}
