import QtQuick 2.11
import QtQuick.Controls 2.4
import style 1.0

// A radio button drawn as its text alone.
RadioButton {
    id: root

    property string buttonText: "Set me..."

    padding: 0
    indicator: Item {}
    contentItem: Text {
        text: root.buttonText
        textFormat: Text.PlainText
        font.bold: true
        font.capitalization: Font.AllUppercase
        font.pointSize: Style.fontSize
        font.family: Style.fontFamily
        color: Style.textColor
    }
}
