import QtQuick
import QtQuick.Controls.Material
import Kelvu

// One download task on the download page: cover, title, quality and part count, its status, a chip per
// part, its progress or note, and the buttons of its status. It shows what it is given and reports the
// button pressed; it calls nothing itself.
//     DownloadTaskCard { task: model.task; onAction: (name) => pageState.act(name, model.taskId) }
Rectangle {
    id: card

    // A DownloadTaskView.
    required property var task
    // The button pressed: "pause", "resume", "retry", "cancel", "delete", "play" or "export".
    signal action(string name)

    function tint(tone) {
        return DownloadLabels.colorOf(tone, Theme.palette, Theme.colorScheme)
    }
    function fill(tone) {
        return DownloadLabels.fillOf(tone, Theme.palette, Theme.colorScheme)
    }

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Theme.palette.card

    // A short text in a small rounded label.
    component Tag: Rectangle {
        property alias text: tagLabel.text
        property color tint: Theme.palette.brand
        implicitWidth: tagLabel.implicitWidth + 12
        implicitHeight: tagLabel.implicitHeight + 4
        radius: 4
        color: Qt.rgba(tint.r, tint.g, tint.b, 0.1)

        Label {
            id: tagLabel
            anchors.centerIn: parent
            textFormat: Text.PlainText
            color: parent.tint
            font.pixelSize: 11
            font.bold: true
        }
    }

    // The parts of the task, one chip each, wrapping onto further lines.
    component PartProgressRow: Flow {
        property var chips: []
        spacing: 6
        visible: chips.length > 0

        Repeater {
            model: parent.chips

            delegate: Tag {
                required property var modelData
                objectName: "partChip"
                text: modelData.text
                tint: card.tint(modelData.tone)
            }
        }
    }

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 10

        Row {
            width: parent.width
            spacing: 12

            Item {
                id: cover
                width: 92
                height: 58
                readonly property bool failed: card.task.cover.toString() === "" || image.status === Image.Error

                Rectangle {
                    anchors.fill: parent
                    color: Theme.palette.softFill
                    visible: cover.failed || image.status !== Image.Ready
                }
                SvgIcon {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    visible: cover.failed
                    source: Qt.resolvedUrl("icons/videocam.svg")
                    color: Theme.palette.muted
                }
                ServicePicture {
                    id: image
                    objectName: "taskCover"
                    anchors.fill: parent
                    visible: !cover.failed
                    address: card.task.cover
                }
                // Rounds the corners: the frame's inner edge is the outline, its outer part lies on the card.
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -4
                    radius: 8 + 4
                    color: "transparent"
                    border.width: 4
                    border.color: card.color
                }
            }

            Column {
                width: parent.width - cover.width - parent.spacing
                spacing: 8

                Label {
                    objectName: "taskTitle"
                    width: parent.width
                    text: card.task.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.palette.ink
                    font.pixelSize: 14
                    font.bold: true
                }
                Row {
                    width: parent.width
                    spacing: 6

                    Tag {
                        id: qualityTag
                        objectName: "qualityTag"
                        text: card.task.qualityTag
                    }
                    Tag {
                        id: partsTag
                        text: card.task.partsTag
                    }
                    Label {
                        objectName: "taskStatus"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, parent.width - qualityTag.width - partsTag.width - 2 * parent.spacing)
                        text: card.task.statusLabel
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: card.tint(card.task.statusTone)
                        font.pixelSize: 12
                    }
                }
            }
        }

        PartProgressRow {
            width: parent.width
            chips: card.task.chips
        }

        DownloadProgress {
            width: parent.width
            visible: card.task.showsProgress
            downloadedBytes: card.task.downloadedBytes
            totalBytes: card.task.totalBytes
            speed: card.task.speed
        }

        Label {
            objectName: "taskNote"
            width: parent.width
            visible: text !== ""
            text: card.task.note
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: card.tint(card.task.noteTone)
            font.pixelSize: 12
        }

        Row {
            spacing: 4

            Repeater {
                model: card.task.actions

                delegate: Button {
                    id: actionButton
                    required property var modelData
                    objectName: "taskAction_" + modelData.action
                    flat: true
                    padding: 6
                    leftPadding: 8
                    rightPadding: 10
                    topInset: 0
                    bottomInset: 0
                    implicitHeight: 32
                    text: modelData.text
                    Accessible.name: text
                    Accessible.onPressAction: actionButton.clicked()
                    onClicked: card.action(modelData.action)

                    contentItem: Row {
                        spacing: 4
                        SvgIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            source: Qt.resolvedUrl("icons/" + actionButton.modelData.icon + ".svg")
                            color: Theme.palette.brand
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: actionButton.text
                            textFormat: Text.PlainText
                            color: Theme.palette.brand
                            font.pixelSize: 13
                        }
                    }
                }
            }
        }
    }
}
