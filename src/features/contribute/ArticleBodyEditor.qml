import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The article's Markdown body: the edit/preview switch, the formatting toolbar over the field, and the
// preview through the rich-content card. The state makes every edit; the field shows it and its selection.
Column {
    id: articleEditor

    property SubmissionEditorState editor

    spacing: 10

    component FormatButton: IconButton {
        property string label
        // None disables the button.
        property var run
        objectName: "format_" + label
        iconSize: 20
        toolTip: label
        enabled: run !== null && run !== undefined
        onClicked: run()
    }

    Row {
        objectName: "articleModeSwitch"
        spacing: 0
        Repeater {
            model: [{ text: "编辑", icon: "icons/pencil.svg", preview: false },
                    { text: "预览", icon: "../../shared_ui/icons/eye.svg", preview: true }]
            delegate: Button {
                id: segment
                required property var modelData
                objectName: "articleMode_" + modelData.text
                // One of the two at a time, as a screen reader's radio buttons: a press on the chosen one
                // keeps it chosen.
                checkable: true
                autoExclusive: true
                checked: articleEditor.editor.preview === modelData.preview
                text: modelData.text
                icon.source: Qt.resolvedUrl(modelData.icon)
                flat: !checked
                highlighted: checked
                onClicked: articleEditor.editor.preview = modelData.preview
            }
        }
    }

    Rectangle {
        width: parent.width
        visible: !articleEditor.editor.preview
        height: editColumn.height + 16
        radius: 8
        color: Theme.palette.card

        Column {
            id: editColumn
            x: 8
            y: 8
            width: parent.width - 16
            spacing: 4

            Flow {
                objectName: "articleToolbar"
                width: parent.width
                FormatButton { label: "标题"; iconSource: Qt.resolvedUrl("icons/format_title.svg"); run: () => articleEditor.editor.prefixLines("## ") }
                FormatButton { label: "加粗"; iconSource: Qt.resolvedUrl("icons/format_bold.svg"); run: () => articleEditor.editor.wrapSelection("**", "**", "加粗文字") }
                FormatButton { label: "斜体"; iconSource: Qt.resolvedUrl("icons/format_italic.svg"); run: () => articleEditor.editor.wrapSelection("*", "*", "斜体文字") }
                FormatButton { label: "删除线"; iconSource: Qt.resolvedUrl("icons/format_strike.svg"); run: () => articleEditor.editor.wrapSelection("~~", "~~", "删除线文字") }
                FormatButton { label: "链接"; iconSource: Qt.resolvedUrl("icons/link.svg"); run: () => articleEditor.editor.wrapSelection("[", "](https://)", "链接文字") }
                FormatButton { label: "无序列表"; iconSource: Qt.resolvedUrl("icons/format_list_bulleted.svg"); run: () => articleEditor.editor.prefixLines("- ") }
                FormatButton { label: "有序列表"; iconSource: Qt.resolvedUrl("icons/format_list_numbered.svg"); run: () => articleEditor.editor.prefixLines("1. ") }
                FormatButton { label: "引用"; iconSource: Qt.resolvedUrl("icons/format_quote.svg"); run: () => articleEditor.editor.prefixLines("> ") }
                FormatButton { label: "行内代码"; iconSource: Qt.resolvedUrl("icons/code.svg"); run: () => articleEditor.editor.wrapSelection("`", "`", "代码") }
                FormatButton { label: "代码块"; iconSource: Qt.resolvedUrl("icons/code_block.svg"); run: () => articleEditor.editor.wrapSelection("\n```\n", "\n```\n", "代码块") }
                FormatButton {
                    label: "插入图片"
                    iconSource: Qt.resolvedUrl("icons/add_photo.svg")
                    run: articleEditor.editor.imageUploading ? null : () => articleEditor.editor.startInsertArticleImage()
                }
            }

            TextArea {
                id: bodyField
                objectName: "articleBodyField"
                width: parent.width
                readonly property real lineHeight: bodyMetrics.lineSpacing
                height: Math.max(10 * lineHeight, Math.min(24 * lineHeight, contentHeight)) + topPadding + bottomPadding
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                placeholderText: "输入正文，或选中文字后使用上方格式工具"
                text: articleEditor.editor.body
                Accessible.name: "正文"
                onTextChanged: articleEditor.editor.body = text
                // Only a field that had the focus has a caret of its own; before, edits go to the end.
                function report() {
                    if (activeFocus)
                        articleEditor.editor.setBodySelection(selectionStart, selectionEnd)
                }
                onSelectionStartChanged: report()
                onSelectionEndChanged: report()
                onCursorPositionChanged: report()
                onActiveFocusChanged: report()
                FontMetrics {
                    id: bodyMetrics
                    font: bodyField.font
                }
                Label {
                    anchors { left: parent.left; bottom: parent.top }
                    text: "正文"
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
                Connections {
                    target: articleEditor.editor
                    function onBodySelectionRequested(start, end) {
                        bodyField.select(start, end)
                        bodyField.forceActiveFocus()
                    }
                }
            }
        }
    }

    RichContentCard {
        objectName: "articlePreview"
        width: parent.width
        visible: articleEditor.editor.preview
        content: articleEditor.editor.body
        inset: 16
    }
}
