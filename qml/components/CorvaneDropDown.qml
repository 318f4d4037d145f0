import QtQuick 2.11
import QtQuick.Controls 2.4
import style 1.0

Item {
    id: root

    property real dropDownHeight
    property real dropDownWidth
    property bool dropDownEnabled: true
    property alias currentIndex: comboBox.currentIndex
    property alias model: comboBox.model
    property real uiScaleFactor: guiMgrModel.logicalDpi > Style.standardDesktopDpi ? Style.uiScaleFactor : 1

    property color delegateHighlightedColor: Style.buttonHoverColor
    property color delegatePressedColor: Style.buttonPressedColor
    property color delegateTextColor: Style.textColor
    property color delegateTextHighlightedColor: Style.textColor
    property int delegateFontSize: Style.fontSize
    property int selectedFontSize: Style.fontSize
    property color selectedTextColor: Style.textColor
    property color selectedTextPressedColor: Style.textPressedColor
    property color indicatorColor: Style.textColor
    property color indicatorPressedColor: Style.textPressedColor
    property color backgroundColor: Style.sidePanelColor
    property color borderColor: Style.buttonColor
    property color borderPressedColor: Style.buttonPressedColor
    property color popupBorderColor: Style.buttonDisabledColor
    property color popupColor: Style.sidePanelColor

    signal itemSelected(int index)

    width: dropDownWidth * uiScaleFactor
    height: dropDownHeight * uiScaleFactor

    ComboBox {
        id: comboBox
        anchors.fill: parent
        enabled: root.dropDownEnabled
        onActivated: root.itemSelected(index)

        delegate: ItemDelegate {
            width: comboBox.width
            highlighted: comboBox.highlightedIndex === index
            contentItem: Text {
                text: comboBox.textRole ? (Array.isArray(comboBox.model) ? modelData[comboBox.textRole]
                                                                         : model[comboBox.textRole])
                                        : modelData
                textFormat: Text.PlainText
                color: highlighted ? root.delegateTextHighlightedColor : root.delegateTextColor
                font.pointSize: root.delegateFontSize
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                color: parent.pressed ? root.delegatePressedColor
                                      : parent.highlighted ? root.delegateHighlightedColor : root.popupColor
            }
        }

        indicator: Text {
            x: comboBox.width - width - 10
            y: (comboBox.height - height) / 2
            text: "\u02c5"
            textFormat: Text.PlainText
            font.pointSize: Style.fontSize
            color: !comboBox.enabled ? Style.textGrayColor
                                     : comboBox.pressed ? root.indicatorPressedColor : root.indicatorColor
        }

        contentItem: Text {
            leftPadding: 10
            rightPadding: comboBox.indicator.width + 10
            text: comboBox.displayText
            textFormat: Text.PlainText
            font.pointSize: root.selectedFontSize
            color: !comboBox.enabled ? Style.textGrayColor
                                     : comboBox.pressed ? root.selectedTextPressedColor : root.selectedTextColor
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }

        background: Rectangle {
            color: root.backgroundColor
            border.width: 2
            border.color: comboBox.enabled ? Style.textFieldEnabledColor
                                           : comboBox.pressed ? root.borderPressedColor : root.borderColor
            radius: 2
        }

        popup: Popup {
            y: comboBox.height - 1
            width: comboBox.width
            implicitHeight: contentItem.implicitHeight
            padding: 1

            contentItem: ListView {
                clip: true
                implicitHeight: contentHeight
                model: comboBox.popup.visible ? comboBox.delegateModel : null
                currentIndex: comboBox.highlightedIndex
                ScrollIndicator.vertical: ScrollIndicator {}
            }

            background: Rectangle {
                color: root.popupColor
                border.color: root.popupBorderColor
            }
        }
    }
}
