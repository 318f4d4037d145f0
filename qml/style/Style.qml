pragma Singleton
import QtQuick 2.15

// The look shared by every view: colours, fonts, scaling constants, input validators and palettes.
Item {
    // High-DPI screens: sizes grow by uiScaleFactor above the standard desktop DPI.
    readonly property int standardDesktopDpi: 96
    readonly property int highDesktopDpi: 120
    readonly property int higherDesktopDpi: 144
    readonly property real uiScaleFactor: 1.4

    readonly property string appName: qsTr("Opalin - Vidara ")
    readonly property string appVersion: guiMgrModel.getAppVersion()
    readonly property string appPlatform: guiMgrModel.getAppPlatform()

    // B1a builds count as A1a: the operator sees both names, the configuration holds "A1a".
    readonly property string fpgaA1aDispVer: "A1a/B1a"
    readonly property string fpgaA1aVersion: "A1a"
    readonly property string fpgaB1bVersion: "B1b"

    readonly property color backgroundColor: "black"
    readonly property color toolbarColor: "black"
    readonly property color textColor: "white"
    readonly property color textDisabledColor: "#909090"
    readonly property color textNotSelectableColor: "#606060"
    readonly property color textTcmLost: "#f44336"
    readonly property color textTcmLock: "#50c878"
    readonly property color textSysError: textTcmLost
    readonly property color textPressedColor: "lightgray"
    readonly property color textGrayColor: "gray"
    readonly property int fontSize: 10
    readonly property string fontFamily: "Helvetica"
    // The map drops a polygon's border when its fill changes and does not redraw it for the same
    // border colour again, so each fill change takes the next of these near-black colours.
    readonly property color mapPolygonBorderBlack1: "black"
    readonly property color mapPolygonBorderBlack2: "#000001"
    readonly property color mapPolygonBorderBlack3: "#000100"
    readonly property color mapPolygonBorderBlack4: "#010000"
    readonly property color mapPolygonBorderBlack5: "#000002"
    readonly property color activeRadarTextColor: "white"
    readonly property color inactiveRadarTextColor: "#909090"
    readonly property int mapFontSize: 10
    readonly property color mapBackgroundColor: "lightgray"
    readonly property int startupFontSize: 12
    readonly property color alertErrorColor: "red"
    readonly property color alertWarningColor: "orange"

    readonly property int terminalFontSize: 12
    readonly property color radioOutColor: "white"
    readonly property color radioInColor: "#282828"
    readonly property color radioFillColor: "white"
    readonly property color radioDisabledColor: "#909090"
    readonly property color terminalBlue: "dodgerblue"

    readonly property color sidePanelColor: "black"
    readonly property color buttonColor: "#5c5c5c"
    readonly property color buttonHoverColor: "#505050"
    readonly property color buttonPressedColor: "#606060"
    readonly property color buttonDisabledColor: "#909090"
    readonly property int buttonWidth: 105
    readonly property color indicatorConnectedNormalColor: "green"
    readonly property color indicatorConnectedDataLostColor: "yellow"
    readonly property color indicatorFailureColor: "red"
    readonly property color activeScanColor: "green"
    readonly property color textFieldEnabledColor: "#909090"
    readonly property color textFieldDisabledColor: "#5c5c5c"
    readonly property color zoneErrorColor: "red"
    readonly property color checkboxBorderEnabledColor: "#909090"
    readonly property color checkboxBorderDisabledColor: "#5c5c5c"
    readonly property color checkmarkEnabledColor: "white"
    readonly property color checkmarkDisabledColor: "#909090"

    readonly property color textButtonPressedColor: "lightgray"
    readonly property color textButtonHoverColor: "#939393"

    readonly property color zoomButtonColor: "black"
    readonly property color zoomButtonHoverColor: "#353535"
    readonly property color zoomButtonPressedColor: "#505050"

    readonly property int settingsTitleFontSize: 15

    readonly property color blackBackgroundColor: "#b3000000"
    readonly property int trackDotSize: Qt.platform.os === "windows" ? 7 : 4

    readonly property color ctxBackgroundColor: "#333333"
    readonly property color ctxBackgroundBorderColor: "#222222"
    readonly property color ctxItemHighlightedColor: "#222222"
    readonly property color ctxItemBorderHighlightedColor: "#111111"
    readonly property color ctxItemTextColor: "#dddddd"
    readonly property color ctxItemTextHighlightedColor: "#eeeeee"

    readonly property color engPanelColor: "#282828"
    readonly property color labelViewColor: "#333333"

    // A validator accepts a text only when the whole text matches, so each alternative below stands
    // for the whole text.
    readonly property RegularExpressionValidator labelValidator: RegularExpressionValidator {
        regularExpression: /.{2,8}/
    }
    readonly property RegularExpressionValidator wpLabelValidator: RegularExpressionValidator {
        regularExpression: /.{0,8}/
    }
    readonly property RegularExpressionValidator ipValidator: RegularExpressionValidator {
        regularExpression: /^(([01]?[0-9]?[0-9]|2([0-4][0-9]|5[0-5]))\.){3}([01]?[0-9]?[0-9]|2([0-4][0-9]|5[0-5]))$/
    }
    readonly property RegularExpressionValidator monSerialNumberValidator: RegularExpressionValidator {
        regularExpression: /([a-zA-Z0-9]){9}|([a-zA-Z0-9]{1}-[a-zA-Z0-9]{6})|([a-zA-Z0-9]{2}-[a-zA-Z0-9]{5})|([a-zA-Z0-9]{4}-[a-zA-Z0-9]{4})|([a-zA-Z0-9]{5}-[a-zA-Z0-9]{3})|([a-zA-Z0-9]{6}-[a-zA-Z0-9]{2})|([a-zA-Z0-9]{7}-[a-zA-Z0-9]{1})/
    }
    readonly property RegularExpressionValidator latitudeValidator: RegularExpressionValidator {
        regularExpression: /^-?((([1-8]?[1-9]|[1-9]0)\.{1}\d{1,6}|([1-8]?[1-9]|[1-9]0))|(0\.{1}\d{1,6}|0))/
    }
    readonly property RegularExpressionValidator longitudeValidator: RegularExpressionValidator {
        regularExpression: /^-?(((1?[0-7]?[0-9]|[8-9]?[0-9])|180)\.{1}\d{1,6}|((1?[0-7]?[0-9]|[8-9]?[0-9])|180))/
    }
    readonly property RegularExpressionValidator altitudeValidator: RegularExpressionValidator {
        regularExpression: /[0-4]?[0-9]?[0-9]?[0-9](\.{1}\d{0,1})?|5000(\.{1}[0]?)?/
    }
    readonly property RegularExpressionValidator altitudeOrvValidator: RegularExpressionValidator {
        regularExpression: /^-([0-9]?[0-9]?[0-9]?(\.{1}\d{0,1})?|1000(\.{1}[0]?)?)|\d{1,6}(\.{1}\d{0,1})?|1000000(\.{1}[0]?)?/
    }
    readonly property RegularExpressionValidator headingValidator: RegularExpressionValidator {
        regularExpression: /([1-2]?[0-9]?[1-9]|[1-3]?[0-5]?[1-9]|[1-9]?0|[1-2]?[0-9]0|[1-3]?[0-6]0)\.{1}\d{0,1}|([1-2]?[0-9]?[1-9]|[1-3]?[0-5]?[1-9]|[1-9]?0|[1-2]?[0-9]0|[1-3]?[0-6]0)|(0\.{1}\d{0,1}|0)/
    }
    readonly property RegularExpressionValidator pitchRollValidator: RegularExpressionValidator {
        regularExpression: /^-?((([1-8]?[1-9]|[1-9]0)\.{1}\d{0,1}|([1-8]?[1-9]|[1-9]0))|(0\.{1}\d{0,1}|0))/
    }
    readonly property RegularExpressionValidator azDegreeValidator: RegularExpressionValidator {
        regularExpression: /^-?\d{0,2}/
    }
    readonly property RegularExpressionValidator elDegreeValidator: RegularExpressionValidator {
        regularExpression: /^-?\d{0,2}/
    }
    readonly property RegularExpressionValidator rangeValidator: RegularExpressionValidator {
        regularExpression: /\d{0,5}/
    }
    readonly property RegularExpressionValidator velocityValidator: RegularExpressionValidator {
        regularExpression: /^-?((([1]?[1-5]|[1-9])\.{1}\d{0,1}|([1]?[1-5]|[1-5]0))|(0\.{1}\d{0,1}|0))/
    }
    readonly property RegularExpressionValidator rcsValidator: RegularExpressionValidator {
        regularExpression: /^-?\d{0,3}/
    }
    readonly property RegularExpressionValidator aglMaskValidator: RegularExpressionValidator {
        regularExpression: /^-?\d{0,5}/
    }
    readonly property RegularExpressionValidator aglPolygonMaskValidator: RegularExpressionValidator {
        regularExpression: /\d{0,6}(\.{1}\d{0,1})?|1000000(\.{1}[0]?)?/
    }
    readonly property RegularExpressionValidator percentageValidator: RegularExpressionValidator {
        regularExpression: /[0-8][0-9]?|[9][0]?/
    }
    readonly property RegularExpressionValidator aglFilterValidator: RegularExpressionValidator {
        regularExpression: /^-(\d{1,4}|10000)|\d{1,5}|100000/
    }
    readonly property RegularExpressionValidator velFilterValidator: RegularExpressionValidator {
        regularExpression: /\d{1,3}|1000/
    }
    readonly property RegularExpressionValidator rcsFilterValidator: RegularExpressionValidator {
        regularExpression: /^-(\d{1,2}|([1][0-2]?[0-9])|130)|\d{1,2}|100/
    }
    readonly property IntValidator classDeclarationThresholdValidator: IntValidator {
        bottom: 0
        top: 100
    }

    readonly property var tableauColorPalette: ["#4E79A7", "#F28E2B", "#59A14F", "#B6992D", "#E15759", "#499894",
                                                "#D37295", "#B07AA1", "#A0CBE8", "#FFBE7D", "#8CD17D", "#EDC948",
                                                "#86BCB6", "#FF9D9A", "#FABFD2", "#D4A6C8"]
    readonly property var kellyColorPalette: ["#F3C300", "#875692", "#F38400", "#A1CAF1", "#BE0032", "#008856",
                                              "#E68FAC", "#0067A5", "#F99379", "#604E97", "#F6A600", "#B3446C",
                                              "#DCD300", "#882D17", "#8DB600", "#E25822"]
    // Indexed by the model's ClassificationType; the last entry is for undeclared or unsupported classes.
    readonly property var classifierColorPalette: ["#C91A25", "#7D092F", "#F06E27", "#0055FF", "#FFE209", "#8ACA74",
                                                   "#00FFFF", "#AA00FF", "#C0C0C0"]
}
