import QtQuick 2.11

// The engineering panel on the left edge; it comes with the engineering tools.
Item {
    property real panelWidth
    property real panelHeight
    property real yPos
}
