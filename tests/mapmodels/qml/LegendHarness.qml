import QtQuick 2.15
import "qrc:/views"

Rectangle {
    width: 260
    height: 360
    color: "#5a6a5a"

    property alias legend: legend
    property var selections: []

    CorvClfLegend {
        id: legend
        objectName: "legend"
        x: 10
        y: 10
        onColorSelected: selections.push([index, color.toString()])
    }
}
