import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The export dialog: comments, footer, format and the image's text size. Closes with the choices (an
// ExportDialogResult) after "导出", with nothing after "取消", Esc or a tap outside.
Popup {
    id: dialog

    property QtObject controller
    property var commentAreaId: null
    property var result

    function finish(value) {
        dialog.result = value
        dialog.close()
    }

    // A check box row: a screen reader finds one check box, the row, checked as the choice is.
    component ChoiceRow: ItemDelegate {
        id: row
        property string subtitle
        property bool on: false
        signal turned(bool value)
        width: parent ? parent.width : 0
        leftPadding: 4
        rightPadding: 4
        focusPolicy: Qt.StrongFocus
        checkable: true
        checked: row.on
        Accessible.name: row.text
        onClicked: {
            // What the owner holds decides, not the row's own turn.
            row.checked = Qt.binding(() => row.on)
            row.turned(!row.on)
        }
        contentItem: Row {
            spacing: 6
            CheckBox {
                id: box
                anchors.verticalCenter: parent.verticalCenter
                checked: row.on
                checkable: false
                focusPolicy: Qt.NoFocus
                Accessible.ignored: true
                onClicked: row.turned(!row.on)
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: row.availableWidth - box.width - 6
                Label {
                    width: parent.width
                    text: row.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.palette.ink
                    font.pixelSize: 14
                    font.bold: true
                }
                Label {
                    objectName: row.objectName + "Subtitle"
                    width: parent.width
                    visible: row.subtitle !== ""
                    text: row.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
            }
        }
    }

    component FormatPart: Button {
        id: part
        property string key
        property url glyph
        readonly property bool selected: choices.format === part.key
        flat: !selected
        highlighted: selected
        Material.background: selected ? Theme.palette.brand : "transparent"
        // One of two: a screen reader finds radio buttons, checked as the format is.
        checkable: true
        autoExclusive: true
        checked: selected
        Accessible.name: part.text
        onClicked: {
            part.checked = Qt.binding(() => part.selected)
            choices.format = part.key
        }
        contentItem: Row {
            spacing: 6
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                source: part.glyph
                color: part.selected ? "#FFFFFF" : Theme.palette.ink
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: part.text
                textFormat: Text.PlainText
                color: part.selected ? "#FFFFFF" : Theme.palette.ink
                font.pixelSize: 14
            }
        }
    }

    ExportDialogState {
        id: choices
        controller: dialog.controller
        commentAreaId: dialog.commentAreaId
        onSubmitted: (value) => dialog.finish(value)
    }

    modal: true
    Overlay.modal: ModalDim {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: Math.min(380 + 48, parent.width - 24)
    Material.accent: Theme.palette.brand
    padding: 24
    topPadding: 22
    bottomPadding: 12

    background: Rectangle {
        color: Theme.palette.card
        radius: 16
    }

    contentItem: Column {
        spacing: 8

        Label {
            width: parent.width
            text: "导出文章"
            textFormat: Text.PlainText
            color: Theme.palette.ink
            font.pixelSize: 18
            font.bold: true
        }
        ChoiceRow {
            objectName: "exportComments"
            text: "带评论导出"
            on: choices.includeComments
            subtitle: choices.includeComments ? choices.commentSubtitle : ""
            onTurned: (value) => choices.toggleComments(value)
        }
        ChoiceRow {
            objectName: "exportFooter"
            text: "在导出底部加入Kelvu Client开源项目说明"
            subtitle: "正文之后附加项目介绍与 GitHub 地址"
            on: choices.includeFooter
            onTurned: (value) => choices.includeFooter = value
        }
        Label {
            topPadding: 4
            text: "导出格式"
            textFormat: Text.PlainText
            color: Theme.palette.ink
            font.pixelSize: 13
            font.weight: 800
        }
        Rectangle {
            width: parent.width
            height: formats.height + 8
            radius: 10
            color: "transparent"
            border.color: Theme.palette.outline
            Row {
                id: formats
                anchors.centerIn: parent
                width: parent.width - 8
                FormatPart {
                    objectName: "formatMarkdown"
                    width: parent.width / 2
                    key: "markdown"
                    text: "Markdown"
                    glyph: Qt.resolvedUrl("icons/text_lines.svg")
                }
                FormatPart {
                    objectName: "formatImage"
                    width: parent.width / 2
                    key: "image"
                    text: "图片"
                    glyph: "qrc:/Kelvu/shared_ui/icons/image.svg"
                }
            }
        }
        Column {
            objectName: "scaleSection"
            visible: choices.format === "image"
            width: parent.width
            spacing: 2
            Item {
                width: parent.width
                height: scaleLabel.implicitHeight
                Label {
                    id: scaleLabel
                    text: "内容大小"
                    textFormat: Text.PlainText
                    color: Theme.palette.ink
                    font.pixelSize: 13
                    font.weight: 800
                }
                Label {
                    objectName: "scaleValue"
                    anchors.right: parent.right
                    text: choices.scaleText
                    textFormat: Text.PlainText
                    color: Theme.palette.brand
                    font.pixelSize: 13
                    font.bold: true
                }
            }
            Slider {
                id: scaleSlider
                objectName: "scaleSlider"
                width: parent.width
                from: 0.5
                to: 2.0
                stepSize: 0.1
                snapMode: Slider.SnapAlways
                value: choices.contentScale
                Accessible.name: "内容大小 " + choices.scaleText
                onMoved: choices.contentScale = scaleSlider.value
                ToolTip {
                    parent: scaleSlider.handle
                    visible: scaleSlider.pressed
                    text: choices.scaleText
                }
            }
            Label {
                width: parent.width
                text: "调整字号相对图片的大小，输出分辨率固定为 1080px"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.palette.muted
                font.pixelSize: 12
            }
        }
        Item {
            width: parent.width
            height: actions.implicitHeight + 8
            Row {
                id: actions
                anchors { right: parent.right; bottom: parent.bottom }
                spacing: 8
                Button {
                    id: cancelButton
                    objectName: "exportCancel"
                    flat: true
                    text: "取消"
                    Accessible.name: text
                    Accessible.onPressAction: cancelButton.clicked()
                    onClicked: dialog.close()
                }
                Button {
                    id: exportButton
                    objectName: "exportConfirm"
                    highlighted: true
                    enabled: !choices.loadingComments
                    text: "导出"
                    Material.background: Theme.palette.brand
                    Accessible.name: text
                    Accessible.onPressAction: exportButton.clicked()
                    onClicked: choices.submit()
                }
            }
        }
    }
}
