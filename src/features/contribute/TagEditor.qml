import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The tags as chips with a remove control, and the input that commits at Enter or at a comma.
Rectangle {
    id: box

    property SubmissionEditorState editor

    implicitHeight: content.height + 20
    radius: 6
    color: "transparent"
    border.width: 1
    border.color: Theme.palette.outline

    Column {
        id: content
        x: 12
        y: 10
        width: box.width - 24
        spacing: 6

        Label {
            text: "标签"
            color: Theme.palette.muted
            font.pixelSize: 12
        }
        Label {
            text: "回车或输入逗号添加，最多 10 个"
            color: Theme.palette.muted
            font.pixelSize: 11
        }
        Flow {
            width: parent.width
            spacing: 6

            Repeater {
                model: box.editor.tags
                delegate: Rectangle {
                    id: chip
                    required property string modelData
                    required property int index
                    objectName: "submissionTagChip"
                    width: chipText.implicitWidth + removeTag.width + 14
                    height: 30
                    radius: 15
                    color: Theme.palette.softFill
                    Label {
                        id: chipText
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.modelData
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Theme.palette.ink
                    }
                    IconButton {
                        id: removeTag
                        objectName: "submissionTagRemove"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        width: 26
                        height: 26
                        padding: 0
                        iconSource: Qt.resolvedUrl("icons/close.svg")
                        iconSize: 14
                        toolTip: "移除标签"
                        onClicked: box.editor.removeTag(chip.index)
                    }
                }
            }

            TextField {
                objectName: "submissionTagInput"
                width: 180
                enabled: !box.editor.tagsFull
                placeholderText: box.editor.tagsFull ? "已达到上限" : "输入标签后回车"
                text: box.editor.tagInput
                background: Item {}
                Accessible.name: "标签"
                onTextEdited: box.editor.tagInput = text
                onAccepted: box.editor.commitTagInput()
            }
        }
    }
}
