import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The text field of comments, replies and messages, with the attached images as thumbnails above it. It has
// no buttons: its owner calls inputState.pickEmoji(), pickImage() and addMention(name, id).
//     InlineEmojiInput { hint: "说点什么…"; fontSize: 15; controller: c; searchesUsers: true; uploadsImages: true }
Rectangle {
    id: input

    property string hint
    property real fontSize: 15
    property string initialText
    property QtObject controller
    property bool searchesUsers: false
    property bool uploadsImages: false
    readonly property alias inputState: editor
    readonly property alias field: field
    readonly property bool inputFocused: field.activeFocus

    objectName: "inlineEmojiInput"
    implicitHeight: Math.max(48, column.implicitHeight + 8)
    radius: 14
    color: Theme.palette.card

    InlineEmojiInputState {
        id: editor
        controller: input.controller
        searchesUsers: input.searchesUsers
        uploadsImages: input.uploadsImages
        onRewritten: (text, caret) => {
            field.text = text
            field.cursorPosition = caret
        }
        onFocusRequested: field.forceActiveFocus()
    }
    Component.onCompleted: editor.setInitialText(input.initialText)

    Column {
        id: column
        x: 10
        y: 4
        width: parent.width - 20
        spacing: 4

        Flow {
            objectName: "inputThumbnails"
            width: parent.width
            spacing: 5
            visible: editor.images.length > 0 || editor.uploading
            topPadding: 6

            Repeater {
                model: editor.thumbnails
                delegate: Item {
                    required property var modelData
                    objectName: "inputThumbnail"
                    width: 30
                    height: 30
                    Rectangle {
                        anchors.fill: parent
                        radius: 4
                        color: Theme.palette.canvas
                        clip: true
                        ServicePicture {
                            id: thumb
                            anchors.fill: parent
                            address: modelData.source
                        }
                        SvgIcon {
                            anchors.centerIn: parent
                            width: 16
                            height: 16
                            visible: thumb.status !== Image.Ready
                            source: "icons/image.svg"
                            color: Theme.palette.muted
                        }
                    }
                    AbstractButton {
                        id: remove
                        objectName: "removeThumbnail"
                        x: parent.width - 9
                        y: -6
                        width: 15
                        height: 15
                        Accessible.name: "移除图片"
                        Accessible.onPressAction: remove.clicked()
                        onClicked: editor.removeImage(modelData.index)
                        background: Rectangle { radius: 7.5; color: Theme.palette.muted }
                        contentItem: SvgIcon {
                            source: "../core/widgets/icons/close.svg"
                            color: "white"
                        }
                    }
                }
            }
            BusyIndicator {
                objectName: "inputUploading"
                visible: editor.uploading
                running: visible
                width: 26
                height: 26
            }
        }

        ScrollView {
            width: parent.width
            height: Math.min(field.implicitHeight, field.font.pixelSize * 1.4 * 4 + field.topPadding + field.bottomPadding)
            TextArea {
                id: field
                objectName: "inlineEmojiField"
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                placeholderText: editor.isEmpty && field.text === "" ? input.hint : ""
                // The prompt names the field for a screen reader after it has gone from sight.
                Accessible.name: input.hint
                color: Theme.palette.muted
                font.pixelSize: input.fontSize
                topPadding: 8
                bottomPadding: 8
                leftPadding: 0
                rightPadding: 0
                background: Item {}
                property bool hadFocus: false
                onTextChanged: editor.edited(field.text)
                onActiveFocusChanged: if (activeFocus) hadFocus = true
                onCursorPositionChanged: if (hadFocus) editor.selected(field.selectionStart, field.selectionEnd)
                onSelectionStartChanged: if (hadFocus) editor.selected(field.selectionStart, field.selectionEnd)
                onSelectionEndChanged: if (hadFocus) editor.selected(field.selectionStart, field.selectionEnd)
            }
        }
    }
}
