import QtQuick 2.15
import QtQuick.Window 2.15

// The main window. It never closes by itself: closing asks the GUI manager to shut the program down
// in order, and the supervisor ends the process once every manager has been reset.
Window {
    id: mainWindow
    objectName: "mainWindow"
    width: 1280
    height: 800
    visible: true
    title: qsTr("Vidara")
    color: "#10202b"

    onClosing: {
        close.accepted = false
        guiMgr.send("AppClosed")
    }

    Text {
        anchors.centerIn: parent
        color: "#8fb8c8"
        font.pixelSize: 20
        text: qsTr("Vidara")
        textFormat: Text.PlainText
    }
}
