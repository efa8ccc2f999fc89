import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The sticker and face-text picker, a bottom sheet over the page. Each pick goes to picked as a comment
// run ({text, stickerKey, mentionId, mentionName}); picking does not close it, "完成" or Esc does.
//     const route = Navigator.push("EmojiPickerSheet", {})
//     if (route) route.page.picked.connect(span => composer.insert(span))
BottomSheet {
    id: sheet

    signal picked(var span)

    objectName: "emojiPickerSheet"
    maxHeightRatio: 0.6

    EmojiPickerState {
        id: picker
        Component.onCompleted: picker.start()
    }

    Item {
        width: parent.width
        height: sheet.parent ? Math.max(260, sheet.parent.height * 0.52 - 26) : 320

        // Header: the title and "完成".
        Item {
            id: header
            width: parent.width
            height: 44

            Label {
                anchors { left: parent.left; leftMargin: 18; verticalCenter: parent.verticalCenter }
                text: "选择表情"
                textFormat: Text.PlainText
                color: Theme.palette.muted
                font.pixelSize: 16
                font.weight: Font.ExtraBold
            }
            Button {
                objectName: "emojiPickerDone"
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                flat: true
                text: "完成"
                onClicked: sheet.close()
            }
        }

        BusyIndicator {
            objectName: "emojiPickerLoading"
            anchors.centerIn: parent
            visible: picker.status === EmojiPickerState.Loading
            running: visible
        }

        Label {
            objectName: "emojiPickerError"
            anchors.centerIn: parent
            width: parent.width - 48
            visible: picker.status === EmojiPickerState.Failed
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: picker.errorText
            textFormat: Text.PlainText
            color: Theme.palette.muted
        }

        TabBar {
            id: tabs
            objectName: "emojiPickerTabs"
            visible: picker.status === EmojiPickerState.Loaded
            anchors { left: parent.left; right: parent.right; top: header.bottom }
            background: null

            Repeater {
                model: picker.tabs

                TabButton {
                    required property int index
                    required property string modelData
                    objectName: "emojiTab" + index
                    width: implicitWidth
                    text: modelData
                    Material.foreground: tabs.currentIndex === index ? Theme.palette.brand : Theme.palette.muted
                }
            }
        }

        Loader {
            id: page
            anchors { left: parent.left; right: parent.right; top: tabs.bottom; bottom: parent.bottom }
            active: picker.status === EmojiPickerState.Loaded && picker.tabs.length > 0
            sourceComponent: tabs.currentIndex < picker.packCount ? stickerGrid : faceList
        }
    }

    Component {
        id: stickerGrid

        GridView {
            id: grid
            objectName: "stickerGrid"
            readonly property real inset: 14
            readonly property int columnCount: Math.max(1, Math.ceil((width - 2 * inset + 10) / (76 + 10)))
            clip: true
            leftMargin: inset
            rightMargin: inset
            topMargin: inset
            bottomMargin: inset
            cellWidth: (width - 2 * inset) / columnCount
            cellHeight: Math.min(cellWidth, 86)
            model: picker.stickerCodes(tabs.currentIndex)
            ScrollBar.vertical: ScrollBar {}

            delegate: AbstractButton {
                id: cell
                required property string modelData
                objectName: "sticker_" + modelData
                width: grid.cellWidth
                height: grid.cellHeight
                Accessible.name: "表情 " + modelData
                Accessible.onPressAction: cell.clicked()
                onClicked: sheet.picked(EmojiPickerState.stickerRun(modelData))

                background: Rectangle {
                    anchors.fill: parent
                    anchors.margins: 5
                    radius: 10
                    color: cell.down || cell.hovered ? Theme.palette.softFill : "transparent"
                }
                contentItem: Item {
                    StickerImage {
                        anchors.centerIn: parent
                        code: cell.modelData
                        size: 56
                    }
                }
            }
        }
    }

    Component {
        id: faceList

        ListView {
            id: faces
            objectName: "faceTextList"
            clip: true
            spacing: 8
            leftMargin: 14
            rightMargin: 14
            topMargin: 14
            bottomMargin: 14
            model: picker.faceTexts
            ScrollBar.vertical: ScrollBar {}

            delegate: AbstractButton {
                id: face
                required property string modelData
                width: faces.width - 28
                height: faceLabel.implicitHeight + 20
                text: modelData
                Accessible.name: modelData
                Accessible.onPressAction: face.clicked()
                onClicked: sheet.picked(EmojiPickerState.faceTextRun(modelData))

                background: Rectangle {
                    radius: 8
                    color: Theme.palette.softFill
                    opacity: face.down ? 0.7 : 1
                }
                contentItem: Label {
                    id: faceLabel
                    leftPadding: 12
                    rightPadding: 12
                    verticalAlignment: Text.AlignVCenter
                    text: face.modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.palette.muted
                    font.pixelSize: 14
                }
            }
        }
    }
}
