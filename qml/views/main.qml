import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import QtQuick.Dialogs 1.3
import style 1.0

// The main window. It never closes by itself: closing asks the GUI manager to shut the program down
// in order, and the supervisor ends the process once every manager has been reset.
ApplicationWindow {
    id: vidaraMain
    objectName: "mainWindow"
    visible: true
    visibility: "Maximized"
    // Where no window manager maximizes the window (Xvfb), it keeps this size; without one its height
    // would stay 0 and the side panel would get no room.
    width: 1280
    height: 800
    minimumWidth: 800
    minimumHeight: 600
    title: Style.appName + Style.appVersion
    color: Style.backgroundColor
    header: CorvToolbar {
        id: toolbar
    }

    onClosing: {
        close.accepted = false
        guiMgr.send("AppClosed")
    }

    // Every dialog request of the back end is shown in this one dialog: a request that comes while it
    // is open adds its message below the others and keeps the buttons already offered, so an
    // OK-only notice never takes the Abort of an error away.
    function showDialog(title, message, buttonFlag) {
        if (!configError.dialog.visible) {
            configError.dialogTitle = title
            configError.dialogText = message
            configError.standardButtons = buttonFlag
            configError.dialog.height = 0
            configError.dialog.width = 0
        } else {
            configError.close()
            configError.dialogTitle = title
            var oldWidth = configError.dialogTextBox.implicitWidth
            if (configError.dialogText.indexOf(message) < 0) {
                configError.dialogText += "\n" + message
            }
            if (configError.dialogTextBox.implicitWidth > oldWidth) {
                configError.dialog.width = configError.dialogTextBox.implicitWidth + 20
            }
        }
        configError.open()
    }

    Connections {
        target: guiMgrModel

        function onDisplayDialog(title, message, buttonFlag) {
            vidaraMain.showDialog(title, message, buttonFlag)
        }
    }

    // The map-type signals come with the map types; until then there are none to follow.
    Connections {
        target: guiMgrModel
        ignoreUnknownSignals: true

        function onEsriSatelliteMapType() {
            vidaraMain.setLogo(true)
        }
        function onMapboxSatelliteMapType() {
            vidaraMain.setLogo(true)
        }
        function onEsriStreetMapType() {
            vidaraMain.setLogo(false)
        }
        function onMapboxStreetMapType() {
            vidaraMain.setLogo(false)
        }
        function onNoneMapType() {
            vidaraMain.setLogo(false)
        }
    }

    // The white logo stands out on satellite imagery, the black one on street maps and the plain
    // background.
    function setLogo(white) {
        corvaneLogo.source = white ? "qrc:/icons/CorvaneLogoWhite.png" : "qrc:/icons/CorvaneLogoBlack.png"
        corvaneLogo.opacity = white ? 0.7 : 0.5
    }

    CorvSidePanel {
        id: sidePanel
        objectName: "sidePanel"
        panelWidth: toolbar.drawerWidth
        panelHeight: vidaraMain.height - vidaraMain.header.height
        yPos: vidaraMain.header.height
    }

    CorvEngineeringPanel {
        id: engPanel
        panelWidth: toolbar.drawerWidth
        panelHeight: vidaraMain.height - vidaraMain.header.height
        yPos: vidaraMain.header.height
    }

    CorvMap {
        id: map
        sidePanelWidth: sidePanel.panelWidth
    }

    CorvTerminal {
        id: terminal
    }

    Image {
        id: corvaneLogo
        anchors.left: parent.left
        anchors.leftMargin: 15
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 25
        source: "qrc:/icons/CorvaneLogoWhite.png"
        sourceSize.width: 216
        sourceSize.height: 54
        opacity: 0.7
        z: map.z + 10
    }

    CorvMsgDialog {
        id: configError
        objectName: "messageDialog"
        dialogTitle: ""
        dialogText: ""
        // The back end decides whether Abort ends the program at once (a broken configuration at
        // start-up) or through the ordered shut-down.
        onRejectedButtonClicked: {
            if (clickedButton === StandardButton.Abort) {
                guiMgr.exitApplication()
            }
        }
    }
}
