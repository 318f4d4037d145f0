import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Window 2.2
import style 1.0
import components 1.0

// The terminal window: raw commands for the selected radar and what it answers, one page per slot.
// Which slots are offered, and which one is selected, is decided by the terminal model; this window
// only follows its signals. Scripts are started by typing "SCRIPT: " and the path of a .txt file.
ApplicationWindow {
    id: corvTerminal
    objectName: "terminalWindow"

    readonly property bool highDpi: guiMgrModel.logicalDpi > Style.standardDesktopDpi
    readonly property real uiScaleFactor: highDpi ? Style.uiScaleFactor : 1
    readonly property real radarSelectRightMargin: highDpi ? 35 : 20
    readonly property real sidePadding: 8
    readonly property real tabIndicatorHeight: 3
    readonly property real terminalLineSeparatorHeight: 1
    readonly property real textAreaHeight: height - commandLine.height - toolbar.height
                                           - terminalLineSeparatorHeight - tabIndicatorHeight
    readonly property int maxTerminalCharCount: 150000
    property bool previousTab: false

    readonly property var pages: [termConnect1, termConnect2, termConnect3, termConnect4]
    readonly property alias tabBar: tabBar
    readonly property alias tabIndicator: tabIndicator
    readonly property alias pageStack: pageStack
    readonly property alias disconnectPage: termDisconnect
    readonly property alias commandInput: commandInput

    function radioButton(radarIdx) {
        return radarButtons.itemAt(radarIdx)
    }

    // A page taken off the stack goes back to this window, where it must not show.
    function showPage(page) {
        if (pageStack.currentItem !== page) {
            pageStack.replace(null, page, {}, StackView.Immediate)
        }
        var all = pages.concat([termDisconnect])
        for (var i = 0; i < all.length; ++i) {
            all[i].visible = all[i] === page
        }
    }

    // Keeps only the newest characters of a page: a radar that talks for hours must not make the
    // window ever slower.
    function appendOutput(page, text) {
        var area = page.txtAreaId
        area.append("> " + text)
        if (area.length > maxTerminalCharCount) {
            area.remove(0, area.length - maxTerminalCharCount)
        }
        area.cursorPosition = area.length
    }

    function acceptCommand() {
        guiMgrTerminalModel.termCmdAccept(commandInput.text)
        commandInput.clear()
    }

    function recallCommand(text) {
        commandInput.text = text
        commandInput.cursorPosition = commandInput.length
    }

    visible: false
    title: qsTr("Terminal")
    color: Style.backgroundColor
    minimumWidth: tabBar.implicitWidth + radarSelect.implicitWidth + 200
    minimumHeight: 400 * uiScaleFactor
    // On a high-DPI laptop twice the minimum height can exceed the screen, which would put the
    // command line out of reach.
    Component.onCompleted: {
        width = fitScreen(minimumWidth * 1.5, Screen.desktopAvailableWidth)
        height = fitScreen(minimumHeight * 2, Screen.desktopAvailableHeight)
    }

    function fitScreen(wanted, available) {
        return available > 0 ? Math.min(wanted, available) : wanted
    }

    onClosing: guiMgr.raise("TermClosed")

    Connections {
        target: guiMgrTerminalModel

        function onOpenTerm() {
            corvTerminal.show()
            corvTerminal.raise()
            corvTerminal.requestActivate()
        }
        function onCloseTerm() {
            corvTerminal.hide()
        }
        function onTermRadarEnable(radarIdx) {
            var button = corvTerminal.radioButton(radarIdx)
            if (!button) {
                return
            }
            tabBar.enabled = true
            tabIndicator.visible = true
            button.radioButtonEnabled = true
        }
        function onTermRadarSelect(radarIdx, isOrvel) {
            var page = corvTerminal.pages[radarIdx]
            if (!page) {
                return
            }
            // A Brenvo radar takes no raw commands, so nothing may be typed for it.
            commandInput.enabled = !isOrvel
            if (!isOrvel) {
                commandInput.forceActiveFocus()
            }
            corvTerminal.radioButton(radarIdx).checked = true
            page.txtCmd = "Command " + (radarIdx + 1) + (isOrvel ? " (not available for Brenvo)" : "")
            corvTerminal.showPage(page)
        }
        function onTermRadarDisable(radarIdx) {
            var button = corvTerminal.radioButton(radarIdx)
            if (!button) {
                return
            }
            button.radioButtonEnabled = false
            button.checked = false
        }
        function onTermRadarsDisconnected() {
            corvTerminal.showPage(termDisconnect)
            tabBar.enabled = false
            tabIndicator.visible = false
            commandInput.enabled = false
        }
        function onTermOutputRsp(outputStr, radarIdx) {
            var page = corvTerminal.pages[radarIdx]
            if (page && tabBar.currentIndex === 0) {
                corvTerminal.appendOutput(page, outputStr)
            }
        }
    }

    header: Rectangle {
        id: toolbar
        color: Style.toolbarColor
        height: 1.8 * tabText.implicitHeight

        TabBar {
            id: tabBar
            objectName: "terminalTabBar"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            enabled: false
            background: Rectangle {
                color: Style.toolbarColor
            }

            TabButton {
                id: commandLineTab
                height: tabBar.height
                width: implicitWidth
                leftPadding: 20
                rightPadding: 20
                contentItem: Text {
                    id: tabText
                    text: "Command Line"
                    textFormat: Text.PlainText
                    font.bold: true
                    font.capitalization: Font.AllUppercase
                    font.pointSize: Style.terminalFontSize
                    color: Style.textColor
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    color: Style.toolbarColor
                }
                onPressed: corvTerminal.previousTab = tabBar.currentIndex !== 0
                onClicked: {
                    if (corvTerminal.previousTab) {
                        commandInput.enabled = true
                        guiMgr.raise("TermCmdLineTab")
                    }
                }
            }
        }

        Row {
            id: radarSelect
            anchors.right: parent.right
            anchors.rightMargin: corvTerminal.radarSelectRightMargin
            anchors.verticalCenter: parent.verticalCenter
            spacing: 20 * corvTerminal.uiScaleFactor

            Repeater {
                id: radarButtons
                model: 4

                CorvaneRadioButton {
                    radioButtonText: "R" + (index + 1)
                    radioTextId.font.pointSize: Style.terminalFontSize
                    radioButtonEnabled: false
                    // Typing goes on in the command line, also after a click on the chosen slot.
                    focusPolicy: Qt.NoFocus
                    onRadioButtonClicked: {
                        guiMgrTerminalModel.termRadarSelectAccept(index)
                        commandInput.forceActiveFocus()
                    }
                }
            }
        }
    }

    Rectangle {
        id: tabIndicator
        objectName: "terminalTabIndicator"
        x: tabBar.currentItem ? tabBar.currentItem.x : 0
        width: tabBar.currentItem ? tabBar.currentItem.width : 0
        height: corvTerminal.tabIndicatorHeight
        color: Style.terminalBlue
        visible: false

        Behavior on x {
            NumberAnimation {
                easing.type: Easing.InOutQuad
            }
        }
        Behavior on width {
            NumberAnimation {
                easing.type: Easing.InOutQuad
            }
        }
    }

    StackView {
        id: pageStack
        anchors.top: tabIndicator.bottom
        width: parent.width
        height: corvTerminal.textAreaHeight
        initialItem: termDisconnect
    }

    CorvTermDisconnect {
        id: termDisconnect
        txt: "NO RADAR CONNECTED"
    }

    CorvTermConnect {
        id: termConnect1
        visible: false
        txtCmd: "Command 1"
        txtLog: "Log 1"
        textFontSize: Style.terminalFontSize
        currentIdx: tabBar.currentIndex
        swipeWidth: pageStack.width
        swipeHeight: pageStack.height
    }
    CorvTermConnect {
        id: termConnect2
        visible: false
        txtCmd: "Command 2"
        txtLog: "Log 2"
        textFontSize: Style.terminalFontSize
        currentIdx: tabBar.currentIndex
        swipeWidth: pageStack.width
        swipeHeight: pageStack.height
    }
    CorvTermConnect {
        id: termConnect3
        visible: false
        txtCmd: "Command 3"
        txtLog: "Log 3"
        textFontSize: Style.terminalFontSize
        currentIdx: tabBar.currentIndex
        swipeWidth: pageStack.width
        swipeHeight: pageStack.height
    }
    CorvTermConnect {
        id: termConnect4
        visible: false
        txtCmd: "Command 4"
        txtLog: "Log 4"
        textFontSize: Style.terminalFontSize
        currentIdx: tabBar.currentIndex
        swipeWidth: pageStack.width
        swipeHeight: pageStack.height
    }

    Rectangle {
        anchors.bottom: parent.bottom
        x: corvTerminal.sidePadding
        width: parent.width - 2 * corvTerminal.sidePadding
        height: corvTerminal.terminalLineSeparatorHeight
        color: "white"
    }

    footer: Rectangle {
        id: commandLine
        color: Style.backgroundColor
        height: (commandInput.height + 18) * corvTerminal.uiScaleFactor

        // The whole bar, not only the line of text, takes the operator to the input.
        MouseArea {
            anchors.fill: parent
            onPressed: {
                commandInput.forceActiveFocus()
                mouse.accepted = false
            }
        }

        Text {
            id: prompt
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: corvTerminal.sidePadding
            text: "> "
            textFormat: Text.PlainText
            font.bold: true
            font.pointSize: Style.terminalFontSize
            color: Style.textColor
        }

        TextInput {
            id: commandInput
            objectName: "terminalCommandInput"
            anchors.left: prompt.right
            anchors.right: parent.right
            anchors.rightMargin: corvTerminal.sidePadding
            anchors.verticalCenter: parent.verticalCenter
            font.pointSize: Style.terminalFontSize
            color: enabled ? Style.textColor : Style.textDisabledColor
            selectionColor: Style.terminalBlue
            wrapMode: TextInput.WrapAnywhere
            selectByMouse: true
            focus: true
            enabled: false

            Keys.onReturnPressed: corvTerminal.acceptCommand()
            Keys.onEnterPressed: corvTerminal.acceptCommand()
            Keys.onUpPressed: corvTerminal.recallCommand(guiMgrTerminalModel.getPrevCmd())
            Keys.onDownPressed: corvTerminal.recallCommand(guiMgrTerminalModel.getNextCmd())
        }
    }
}
