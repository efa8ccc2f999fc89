import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The video's parts: add one, upload a new file for one, rename or remove one; the running upload's bar.
Rectangle {
    id: card

    property SubmissionEditorState editor

    implicitHeight: content.height + 24
    radius: 8
    color: Theme.palette.card

    Column {
        id: content
        x: 12
        y: 12
        width: card.width - 24
        spacing: 8

        Item {
            width: parent.width
            height: 40
            SvgIcon {
                id: headerIcon
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                source: Qt.resolvedUrl("icons/video_library.svg")
                color: Theme.palette.ink
            }
            Label {
                objectName: "partsHeader"
                anchors { left: headerIcon.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
                text: card.editor.partsHeader
                font.bold: true
                color: Theme.palette.ink
            }
            Button {
                objectName: "addPart"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                flat: true
                enabled: !card.editor.uploading
                text: "添加分P"
                icon.source: Qt.resolvedUrl("icons/plus.svg")
                Accessible.name: text
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: card.editor.startPickVideo(-1)
            }
        }

        Label {
            objectName: "partsEmpty"
            width: parent.width
            visible: card.editor.parts.length === 0
            horizontalAlignment: Text.AlignHCenter
            text: "还没有分P，请先上传视频"
            color: Theme.palette.muted
        }

        Repeater {
            model: card.editor.parts
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                objectName: "partRow"
                width: content.width
                height: 52

                Rectangle {
                    id: badge
                    anchors.verticalCenter: parent.verticalCenter
                    width: 34
                    height: 34
                    radius: 17
                    color: Theme.palette.softFill
                    Label {
                        anchors.centerIn: parent
                        text: "P" + (row.index + 1)
                        font.pixelSize: 12
                        font.bold: true
                        color: Theme.palette.ink
                    }
                }
                Column {
                    anchors { left: badge.right; leftMargin: 10; right: buttons.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
                    Label {
                        objectName: "partTitle"
                        width: parent.width
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.palette.ink
                    }
                    Label {
                        width: parent.width
                        text: row.modelData.typeText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: Theme.palette.muted
                    }
                }
                Row {
                    id: buttons
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    IconButton {
                        objectName: "renamePart"
                        enabled: !card.editor.uploading
                        iconSource: Qt.resolvedUrl("icons/pencil.svg")
                        toolTip: "修改分P标题"
                        onClicked: card.editor.startRenameVideoPart(row.index)
                    }
                    IconButton {
                        objectName: "reuploadPart"
                        enabled: !card.editor.uploading
                        iconSource: Qt.resolvedUrl("icons/upload.svg")
                        toolTip: "重新上传"
                        onClicked: card.editor.startPickVideo(row.index)
                    }
                    IconButton {
                        objectName: "removePart"
                        enabled: !card.editor.uploading
                        iconSource: Qt.resolvedUrl("icons/delete.svg")
                        toolTip: "删除分P"
                        onClicked: card.editor.startRemoveVideoPart(row.index)
                    }
                }
            }
        }

        Column {
            width: parent.width
            visible: card.editor.uploading
            spacing: 4
            ProgressBar {
                objectName: "uploadProgress"
                width: parent.width
                from: 0
                to: 1
                value: card.editor.uploadProgress
            }
            Label {
                objectName: "uploadLine"
                width: parent.width
                text: card.editor.uploadLine
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font.pixelSize: 12
                color: Theme.palette.muted
            }
        }
    }
}
