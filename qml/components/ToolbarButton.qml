import QtQuick 2.11
import QtQuick.Controls 2.4
import style 1.0

ToolButton {
    id: root

    property alias buttonIcon: image.source
    property alias mirrorIcon: image.mirror
    // Icons are drawn larger on high-DPI screens.
    readonly property real iconScale: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? 0.9 : 0.6

    signal toolbarButtonClicked()

    padding: 0
    implicitWidth: image.width
    implicitHeight: image.height
    onClicked: toolbarButtonClicked()

    contentItem: Item {
        Image {
            id: image
            anchors.centerIn: parent
            source: "qrc:/icons/SidebarIcon.png"
            width: sourceSize.width * root.iconScale
            height: sourceSize.height * root.iconScale
            antialiasing: true
            smooth: true
            mipmap: true
        }
    }
    background: Rectangle {
        color: Style.toolbarColor
    }
}
