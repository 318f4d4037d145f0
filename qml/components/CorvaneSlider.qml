import QtQuick 2.11
import QtQuick.Controls 2.4
import style 1.0

Item {
    id: root

    property color backgroundColor: "darkgray"
    property color handleColor: "gray"
    property color handlePressedColor: "lightgray"
    property color handleBorderColor: "dimgray"
    property real initValue: 0
    property alias value: slider.value
    property alias start: slider.from
    property alias end: slider.to
    property alias step: slider.stepSize
    property alias snapMode: slider.snapMode
    property alias live: slider.live
    readonly property bool dragging: slider.pressed

    signal sliderMoved()
    signal sliderValueChanged()
    signal sliderDragStarted()
    signal sliderDragStopped()

    implicitHeight: 40

    Slider {
        id: slider
        anchors.fill: parent
        value: root.initValue
        snapMode: Slider.SnapAlways
        onMoved: root.sliderMoved()
        onValueChanged: root.sliderValueChanged()
        onPressedChanged: pressed ? root.sliderDragStarted() : root.sliderDragStopped()

        background: Rectangle {
            x: slider.leftPadding + sliderHandle.width / 2
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth - sliderHandle.width
            height: 10
            radius: 3
            color: slider.enabled ? root.backgroundColor : root.handleColor
        }

        handle: Rectangle {
            id: sliderHandle
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 14
            height: 30
            radius: 5
            color: slider.pressed ? root.handlePressedColor : root.handleColor
            border.color: root.handleBorderColor
        }
    }
}
