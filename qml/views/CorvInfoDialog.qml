import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Dialogs 1.3
import style 1.0

// The application's name, version and platform, and a link to the user manual.
Item {
    id: root

    property alias appInfo: appInfo

    function open() {
        appInfo.open()
    }

    // The manual's file URL, each path segment percent-encoded so that spaces, '#' or quotes in the
    // installation folder neither cut the link nor end its attribute.
    function manualUrl() {
        var path = guiMgrModel.appPath + "/../Documents/Vidara_User_Manual.pdf"
        return "file:" + path.split("/").map(encodeURIComponent).join("/")
    }

    Dialog {
        id: appInfo
        title: qsTr("About ") + Style.appName
        modality: Qt.ApplicationModal
        standardButtons: StandardButton.Ok

        Column {
            id: lines
            width: Math.max(nameLine.implicitWidth, platformLine.implicitWidth, manualRow.implicitWidth)
            spacing: 4

            Text {
                id: nameLine
                anchors.horizontalCenter: parent.horizontalCenter
                text: Style.appName + Style.appVersion
                textFormat: Text.PlainText
                font.bold: true
                font.pointSize: Style.fontSize
            }

            Text {
                id: platformLine
                anchors.horizontalCenter: parent.horizontalCenter
                text: Style.appPlatform
                textFormat: Text.PlainText
                font.pointSize: Style.fontSize
            }

            Item {
                width: 1
                height: 10 - lines.spacing
            }

            Row {
                id: manualRow
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 5

                Text {
                    text: qsTr("Manual:")
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pointSize: Style.fontSize
                }

                Text {
                    objectName: "manualLink"
                    text: "<a href=\"" + root.manualUrl() + "\">Vidara_User_Manual.pdf</a>"
                    textFormat: Text.StyledText
                    font.pointSize: Style.fontSize
                    onLinkActivated: Qt.openUrlExternally(link)
                }
            }
        }
    }
}
