import QtQuick 2.11
import QtQuick.Controls 2.4
import style 1.0

// A two-handled slider whose bar shows three bands: below the first handle, between the handles and
// above the second.
Item {
    id: root

    property color backgroundColor: Style.terminalBlue
    property color errorColor: Style.zoneErrorColor
    property color handleColor: Style.buttonColor
    property color handlePressedColor: Style.buttonPressedColor
    property color handleBorderColor: Style.sidePanelColor
    property color warningColor: Style.terminalBlue
    property color alertColor: Style.terminalBlue
    property real initFirstValue: 0
    property real initSecondValue: 1
    property alias first: rangeSlider.first
    property alias second: rangeSlider.second
    property alias start: rangeSlider.from
    property alias end: rangeSlider.to
    property alias step: rangeSlider.stepSize
    property alias snapMode: rangeSlider.snapMode
    property alias live: rangeSlider.live
    readonly property bool firstDragging: rangeSlider.first.pressed
    readonly property bool secondDragging: rangeSlider.second.pressed
    property bool outOfRange: false

    signal firstDragStarted()
    signal secondDragStarted()
    signal firstDragStopped()
    signal secondDragStopped()
    signal firstValueTouchChanged()
    signal secondValueTouchChanged()

    implicitHeight: 40

    function bandColor(normal) {
        if (!rangeSlider.enabled) {
            return handleColor
        }
        return outOfRange ? errorColor : normal
    }

    RangeSlider {
        id: rangeSlider
        anchors.fill: parent
        first.value: root.initFirstValue
        second.value: root.initSecondValue
        first.onPressedChanged: first.pressed ? root.firstDragStarted() : root.firstDragStopped()
        second.onPressedChanged: second.pressed ? root.secondDragStarted() : root.secondDragStopped()
        first.onValueChanged: {
            if (first.pressed) {
                root.firstValueTouchChanged()
            }
        }
        second.onValueChanged: {
            if (second.pressed) {
                root.secondValueTouchChanged()
            }
        }

        background: Item {
            x: rangeSlider.leftPadding + firstHandle.width / 2
            y: rangeSlider.topPadding + rangeSlider.availableHeight / 2 - height / 2
            width: rangeSlider.availableWidth - firstHandle.width
            height: 10

            Rectangle {
                width: parent.width
                height: parent.height
                radius: 3
                color: root.bandColor(root.backgroundColor)
            }
            Rectangle {
                x: rangeSlider.first.visualPosition * parent.width
                width: (rangeSlider.second.visualPosition - rangeSlider.first.visualPosition) * parent.width
                height: parent.height
                color: root.bandColor(root.warningColor)
            }
            Rectangle {
                x: rangeSlider.second.visualPosition * parent.width
                width: parent.width - x
                height: parent.height
                radius: 3
                color: root.bandColor(root.alertColor)
            }
        }

        first.handle: Rectangle {
            id: firstHandle
            x: rangeSlider.leftPadding + rangeSlider.first.visualPosition * (rangeSlider.availableWidth - width)
            y: rangeSlider.topPadding + rangeSlider.availableHeight / 2 - height / 2
            width: 14
            height: 30
            radius: 5
            color: rangeSlider.first.pressed ? root.handlePressedColor : root.handleColor
            border.color: root.handleBorderColor
        }

        second.handle: Rectangle {
            x: rangeSlider.leftPadding + rangeSlider.second.visualPosition * (rangeSlider.availableWidth - width)
            y: rangeSlider.topPadding + rangeSlider.availableHeight / 2 - height / 2
            width: 14
            height: 30
            radius: 5
            color: rangeSlider.second.pressed ? root.handlePressedColor : root.handleColor
            border.color: root.handleBorderColor
        }
    }
}
