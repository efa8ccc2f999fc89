import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// "主题外观": the theme mode, the pages' background image and its opacity, and the seed colour. Every choice
// applies at once; choosing a colour closes the sheet, the rest leave it open.
BottomSheet {
    id: sheet

    // The root view's theme state, which applies and stores seed and mode.
    property KelvuAppState appState
    // What the sheet opened with: the seed (its swatch has the ring) and the mode (AppThemeMode).
    property color seed: "#5094B2"
    property int mode: AppThemeMode.System

    objectName: "themeSheet"
    // The overlay does not inherit the root view's accent.
    Material.accent: Theme.palette.brand
    radius: 20
    // Half the window, never beyond what an on-screen keyboard leaves above it.
    readonly property real keyboardHeight: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
    height: parent ? Math.max(0, Math.min(parent.height * 0.5, parent.height - keyboardHeight)) : 0
    maxHeightRatio: 0.5
    y: parent ? parent.height - height - keyboardHeight : 0
    Behavior on height { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    enter: Transition {
        NumberAnimation {
            property: "y"
            from: sheet.parent.height
            to: sheet.parent.height - sheet.height - sheet.keyboardHeight
            duration: 200
            easing.type: Easing.OutCubic
        }
    }

    ThemeSheetState {
        id: themeState
        objectName: "themeSheetState"
        appState: sheet.appState
        item: sheet.parent
        seed: sheet.seed
        openedMode: sheet.mode
        onCloseRequested: sheet.close()
    }
    onAboutToHide: themeState.sheetClosing()

    component Heading: Label {
        Layout.fillWidth: true
        Layout.topMargin: 6
        textFormat: Text.PlainText
        color: Theme.palette.ink
        font.pixelSize: 13
        font.bold: true
    }

    // A segment of the mode selector.
    component ModeSegment: AbstractButton {
        id: segment
        required property int value
        property string iconName
        readonly property bool selected: themeState.selectedMode === value

        Layout.fillWidth: true
        implicitHeight: 36
        objectName: "modeSegment" + value
        Accessible.name: text
        // One of three: a screen reader's radio buttons, checked as the mode is.
        checkable: true
        autoExclusive: true
        checked: selected
        onClicked: {
            segment.checked = Qt.binding(() => segment.selected)
            themeState.chooseMode(value)
        }

        background: Rectangle {
            color: segment.selected ? Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g, Theme.palette.brand.b, 0.16)
                                    : "transparent"
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 5
                SvgIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    source: "../../shared_ui/icons/" + segment.iconName + ".svg"
                    color: Theme.palette.ink
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: segment.text
                    textFormat: Text.PlainText
                    color: Theme.palette.ink
                    // 12.5 rounded up: pixel sizes are whole.
                    font.pixelSize: 13
                    font.bold: segment.selected
                }
            }
        }
    }

    component OutlineButton: AbstractButton {
        id: outline
        property string iconName
        property bool busy: false

        implicitHeight: 40
        implicitWidth: outlineRow.implicitWidth + 28
        Accessible.name: text
        Accessible.onPressAction: if (outline.enabled) outline.clicked()

        background: Rectangle {
            radius: 20
            color: outline.down ? Theme.palette.softFill : "transparent"
            border.width: 1
            border.color: Theme.palette.outline
            opacity: outline.enabled ? 1 : 0.6
        }
        contentItem: Item {
            Row {
                id: outlineRow
                anchors.centerIn: parent
                spacing: 6
                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 17
                    height: 17
                    SvgIcon {
                        anchors.fill: parent
                        visible: !outline.busy
                        source: "../../shared_ui/icons/" + outline.iconName + ".svg"
                        color: Theme.palette.brand
                    }
                    BusyIndicator {
                        objectName: "pickingIndicator"
                        anchors.centerIn: parent
                        width: 17
                        height: 17
                        padding: 0
                        visible: outline.busy
                        running: visible
                    }
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: outline.text
                    textFormat: Text.PlainText
                    color: outline.enabled ? Theme.palette.brand : Theme.palette.muted
                    font.bold: true
                }
            }
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 10
            spacing: 8
            SvgIcon {
                width: 22
                height: 22
                source: "../../shared_ui/icons/palette.svg"
                color: Theme.palette.brand
            }
            Label {
                Layout.fillWidth: true
                text: "主题外观"
                textFormat: Text.PlainText
                color: Theme.palette.ink
                font.pixelSize: 17
                font.weight: Font.ExtraBold
            }
        }

        // The mode selector: one frame, three segments.
        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            implicitHeight: 38
            radius: 19
            color: "transparent"
            border.width: 1
            border.color: Theme.palette.outline
            clip: true

            RowLayout {
                anchors.fill: parent
                anchors.margins: 1
                spacing: 0
                ModeSegment { value: AppThemeMode.System; text: "跟随系统"; iconName: "brightness_auto" }
                Rectangle { Layout.fillHeight: true; implicitWidth: 1; color: Theme.palette.outline }
                ModeSegment { value: AppThemeMode.Light; text: "浅色"; iconName: "sun" }
                Rectangle { Layout.fillHeight: true; implicitWidth: 1; color: Theme.palette.outline }
                ModeSegment { value: AppThemeMode.Dark; text: "深色"; iconName: "moon" }
            }
        }

        Heading { text: "应用背景"; Layout.leftMargin: 20; Layout.rightMargin: 20 }
        BackgroundPreview {
            objectName: "backgroundPreview"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            source: themeState.imageSource
            imageOpacity: themeState.imageOpacity
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 10
            OutlineButton {
                objectName: "pickBackgroundButton"
                Layout.fillWidth: true
                text: themeState.hasImage ? "更换图片" : "选择图片"
                iconName: "image"
                busy: themeState.picking
                enabled: !themeState.picking
                onClicked: themeState.startPickBackground()
            }
            OutlineButton {
                objectName: "clearBackgroundButton"
                visible: themeState.hasImage
                text: "恢复网格"
                iconName: "grid"
                onClicked: themeState.clearBackground()
            }
        }
        RowLayout {
            objectName: "opacityRow"
            visible: themeState.hasImage
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 6
            Label {
                text: "图片不透明度"
                textFormat: Text.PlainText
                color: Theme.palette.muted
            }
            Slider {
                id: opacitySlider
                objectName: "opacitySlider"
                Layout.fillWidth: true
                from: 0
                to: 1
                stepSize: 0.05
                snapMode: Slider.SnapAlways
                value: themeState.imageOpacity
                onMoved: themeState.changeOpacity(value)
                Accessible.name: "图片不透明度"
                ToolTip {
                    parent: opacitySlider.handle
                    visible: opacitySlider.pressed
                    text: themeState.percentText(opacitySlider.value)
                }
            }
            Label {
                objectName: "opacityText"
                Layout.preferredWidth: 42
                horizontalAlignment: Text.AlignRight
                text: themeState.opacityText
                textFormat: Text.PlainText
                color: Theme.palette.ink
            }
        }

        Heading { text: "主题颜色"; Layout.leftMargin: 20; Layout.rightMargin: 20 }
        Flow {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 12

            Repeater {
                model: themeState.swatches

                delegate: AbstractButton {
                    id: swatch
                    required property color modelData
                    required property int index
                    readonly property bool marked: themeState.markedSwatch === index

                    objectName: "swatch" + index
                    width: 42
                    height: 42
                    Accessible.name: themeState.hexOf(modelData)
                    Accessible.onPressAction: swatch.clicked()
                    onClicked: themeState.chooseSwatch(modelData)

                    background: Rectangle {
                        radius: width / 2
                        color: swatch.modelData
                        border.width: swatch.marked ? 2.5 : 0
                        border.color: Theme.palette.ink
                    }
                    contentItem: Item {
                        SvgIcon {
                            objectName: "swatchCheck"
                            anchors.centerIn: parent
                            visible: swatch.marked
                            width: 22
                            height: 22
                            source: "../../shared_ui/icons/check.svg"
                            color: "white"
                        }
                    }
                }
            }
        }

        Heading { text: "自定义色号"; Layout.leftMargin: 20; Layout.rightMargin: 20 }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 10
            Rectangle {
                objectName: "customPreview"
                implicitWidth: 38
                implicitHeight: 38
                radius: 19
                color: themeState.customPreview
                border.width: 1
                border.color: Theme.palette.outline
            }
            TextField {
                objectName: "hexField"
                Layout.fillWidth: true
                text: themeState.hexText
                placeholderText: "#5094B2"
                inputMethodHints: Qt.ImhPreferUppercase
                selectByMouse: true
                onTextEdited: themeState.hexText = text
                onAccepted: themeState.applyCustom()
            }
            Button {
                objectName: "applyHexButton"
                text: "应用"
                highlighted: true
                onClicked: themeState.applyCustom()
            }
        }

        Label {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 6
            text: "选择后即生效"
            textFormat: Text.PlainText
            color: Theme.palette.muted
            font.pixelSize: 12
        }
    }
}
