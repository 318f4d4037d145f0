import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Window 2.11
import components 1.0
import style 1.0

// The alert window: the merged error and warning texts of all radars. Its close box only hides it,
// so the toolbar can show it again with the texts it keeps up to date. It grows with its texts up to
// most of the screen's height; longer texts scroll, so a flood of alerts never pushes the buttons off
// the screen.
Window {
    id: alertWindow

    property real dialogWidth: 500
    property real defaultMargins: 10
    property alias errorText: errorTextBox.text
    property alias warningText: warningTextBox.text
    property alias muteButtonLabel: muteButton.buttonTextId.text
    property alias visualButtonLabel: visualButton.buttonTextId.text

    flags: Qt.Dialog
    visible: false
    title: qsTr("No Alerts")
    color: Style.backgroundColor
    // Room is left for the window's frame and title bar.
    readonly property real maximumTextHeight: Math.max(100, Screen.desktopAvailableHeight * 0.8 - footer.height
                                                            - 3 * defaultMargins)
    minimumWidth: dialogWidth + defaultMargins
    minimumHeight: Math.min(texts.contentHeight, maximumTextHeight) + footer.height + 3 * defaultMargins
    width: minimumWidth
    height: minimumHeight

    onClosing: {
        close.accepted = false
        alertWindow.hide()
    }

    Flickable {
        id: texts
        objectName: "alertTexts"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        anchors.topMargin: alertWindow.defaultMargins
        anchors.bottomMargin: alertWindow.defaultMargins
        contentWidth: width
        contentHeight: warningTextBox.y + warningTextBox.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: texts.contentHeight > texts.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        Text {
            id: errorTextBox
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.leftMargin: alertWindow.defaultMargins
            width: alertWindow.dialogWidth
            text: qsTr("No errors")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pointSize: Style.fontSize
            color: Style.alertErrorColor
        }

        Text {
            id: warningTextBox
            anchors.top: errorTextBox.bottom
            anchors.left: parent.left
            anchors.topMargin: alertWindow.defaultMargins
            anchors.leftMargin: alertWindow.defaultMargins
            width: alertWindow.dialogWidth
            text: qsTr("No warnings")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pointSize: Style.fontSize
            color: Style.alertWarningColor
        }
    }

    Item {
        id: footer
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: okButton.height + 20

        CorvaneButton {
            id: visualButton
            objectName: "alertVisualButton"
            anchors.left: parent.left
            anchors.leftMargin: alertWindow.defaultMargins
            anchors.verticalCenter: parent.verticalCenter
            buttonTextId.text: qsTr("Mute Popup")
            onButtonClicked: guiMgr.raise("AlertDisplayBtnClicked")
        }

        CorvaneButton {
            id: okButton
            objectName: "alertOkButton"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.verticalCenter
            buttonTextId.text: qsTr("OK")
            onButtonClicked: alertWindow.hide()
        }

        CorvaneButton {
            id: muteButton
            objectName: "alertMuteButton"
            anchors.right: parent.right
            anchors.rightMargin: alertWindow.defaultMargins
            anchors.verticalCenter: parent.verticalCenter
            buttonTextId.text: qsTr("Mute Sound")
            onButtonClicked: guiMgr.raise("AlertMuteBtnClicked")
        }
    }
}
