import QtQuick 2.11

// The map behind the side panel and the toolbar; its layers come with the map views.
Item {
    property real sidePanelWidth

    anchors.fill: parent
}
