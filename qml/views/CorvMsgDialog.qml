import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Dialogs 1.3
import style 1.0

// A message dialog with one bold, centred text and the standard buttons its owner chooses. Closing
// it from its title bar is reported as xButtonClicked, apart from the four button signals.
Item {
    id: root

    property string dialogTitle
    property string dialogText
    property alias dialog: dialog
    property alias dialogTextBox: dialogTextBox
    property alias standardButtons: dialog.standardButtons
    readonly property int clickedButton: dialog.clickedButton
    // Set while the dialog is shown and no button has been chosen yet.
    property bool xButton: false

    signal yesButtonClicked()
    signal noButtonClicked()
    signal rejectedButtonClicked()
    signal acceptedButtonClicked()
    signal xButtonClicked()

    function open() {
        dialog.open()
    }

    function close() {
        dialog.close()
    }

    Dialog {
        id: dialog
        title: root.dialogTitle
        standardButtons: StandardButton.Ok

        onVisibleChanged: {
            if (visible) {
                root.xButton = true
            } else {
                // A button's own signal may come after the dialog hid itself: decide once both are in.
                Qt.callLater(function () {
                    if (root.xButton && !dialog.visible) {
                        root.xButton = false
                        root.xButtonClicked()
                    }
                })
            }
        }
        onYes: {
            root.xButton = false
            root.yesButtonClicked()
        }
        onNo: {
            root.xButton = false
            root.noButtonClicked()
        }
        onRejected: {
            root.xButton = false
            root.rejectedButtonClicked()
        }
        onAccepted: {
            root.xButton = false
            root.acceptedButtonClicked()
        }

        Text {
            id: dialogTextBox
            text: root.dialogText
            textFormat: Text.PlainText
            font.bold: true
            font.pointSize: Style.fontSize + 2
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
