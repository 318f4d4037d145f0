import QtQuick 2.11
import QtQuick.Dialogs 1.3

// The platform file dialog with one outcome per showing. The platform dialog may report that it hid
// before it reports a button, so acceptance and rejection are taken from their own signals, and a
// dialog that stays hidden for 200 ms without either was closed from its title bar.
Item {
    id: root

    property alias fileDialog: dialog
    property alias fileDialogTitle: dialog.title
    // Set from showing until the outcome of that showing is told.
    property bool outcomePending: false

    signal acceptedButtonClicked()
    signal rejectedButtonClicked()
    signal xButtonClicked()

    FileDialog {
        id: dialog

        onVisibleChanged: {
            if (visible) {
                closeBoxTimer.stop()
                root.outcomePending = true
            } else if (root.outcomePending) {
                closeBoxTimer.restart()
            }
        }
        onAccepted: {
            if (root.outcomePending) {
                root.outcomePending = false
                closeBoxTimer.stop()
                root.acceptedButtonClicked()
            }
        }
        onRejected: {
            if (root.outcomePending) {
                root.outcomePending = false
                closeBoxTimer.stop()
                root.rejectedButtonClicked()
            }
        }
    }

    Timer {
        id: closeBoxTimer
        interval: 200
        onTriggered: {
            if (root.outcomePending && !dialog.visible) {
                root.outcomePending = false
                root.xButtonClicked()
            }
        }
    }
}
