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
    // The value the current (or last) press took the slider from: the value from before the press when it
    // landed on the track, the value under the pointer when it landed on the handle. The slider puts the
    // value under the pointer as it is pressed, so a tap on the handle would otherwise move it by the
    // pointer's offset from the handle's centre.
    readonly property real pressValue: pressState.value

    signal sliderMoved()
    signal sliderValueChanged()
    signal sliderDragStarted()
    signal sliderDragStopped()

    implicitHeight: 40

    QtObject {
        id: pressState
        property real value: 0
        // True only while the press itself is being handled: a move then is the slider's jump under the
        // pointer, not a drag.
        property bool jumping: false
    }

    Slider {
        id: slider
        anchors.fill: parent
        value: root.initValue
        snapMode: Slider.SnapAlways
        onMoved: {
            if (pressState.jumping) {
                var extent = availableWidth - sliderHandle.width
                var halfHandle = extent > 0 ? (to - from) * sliderHandle.width / extent / 2 : Infinity
                if (Math.abs(value - pressState.value) <= halfHandle) {
                    pressState.value = value
                }
            }
            root.sliderMoved()
        }
        onValueChanged: root.sliderValueChanged()
        onPressedChanged: {
            if (pressed) {
                pressState.value = value
                pressState.jumping = true
                Qt.callLater(function () {
                    pressState.jumping = false
                })
                root.sliderDragStarted()
            } else {
                pressState.jumping = false
                root.sliderDragStopped()
            }
        }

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
