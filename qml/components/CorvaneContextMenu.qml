import QtQuick 2.11
import QtQuick.Controls 2.4
import style 1.0

Item {
    id: root

    property alias menuModel: menu.contentData

    function popup() {
        menu.popup()
    }

    Menu {
        id: menu
        background: Rectangle {
            implicitWidth: 200
            implicitHeight: 50
            color: Style.sidePanelColor
        }
    }
}
