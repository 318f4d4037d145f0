pragma Singleton
import QtQuick 2.15

// Stand-in for the console's style singleton: the values the map's label and legend views read.
QtObject {
    readonly property int standardDesktopDpi: 96
    readonly property real uiScaleFactor: 1.4
    readonly property color backgroundColor: "black"
    readonly property color textColor: "white"
    readonly property string fontFamily: "Helvetica"
    readonly property int fontSize: 10
    readonly property color blackBackgroundColor: "#b3000000"
    readonly property string appVersion: "0.1.0"
    property var classifierColorPalette: ["#C91A25", "#7D092F", "#F06E27", "#0055FF", "#FFE209", "#8ACA74",
                                          "#00FFFF", "#AA00FF", "#C0C0C0"]
}
