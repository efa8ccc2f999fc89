import QtQuick
import QtQuick.Controls.Material
import Kelvu

// One submission in the list: cover, title, status and time, and its pencil and bin.
ItemDelegate {
    id: card
    focusPolicy: Qt.StrongFocus

    // Held as text: Qt rounds a JS number into a qint64, which turns odd ids past 2^52 into their neighbour.
    required property string submissionId
    required property string shownTitle
    required property string statusLabel
    required property string timeLabel
    required property string cover

    signal opened()
    signal edited()
    signal deleted()

    objectName: "submissionCard"
    height: 84
    padding: 0
    Accessible.name: shownTitle
    Accessible.onPressAction: clicked()
    onClicked: card.opened()

    background: Rectangle {
        color: card.down ? Theme.palette.softFill : Theme.palette.card
    }

    contentItem: Item {
        Rectangle {
            id: coverBox
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 96
            height: 60
            radius: 6
            color: Theme.palette.softFill
            clip: true
            SvgIcon {
                anchors.centerIn: parent
                visible: picture.status !== Image.Ready
                width: 24
                height: 24
                source: "../../shared_ui/icons/image.svg"
                color: Theme.palette.muted
            }
            ServicePicture {
                id: picture
                objectName: "submissionCover"
                anchors.fill: parent
                visible: status === Image.Ready
                address: card.cover
            }
        }

        Column {
            anchors { left: coverBox.right; leftMargin: 12; right: actions.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
            spacing: 6
            Label {
                objectName: "submissionTitle"
                width: parent.width
                text: card.shownTitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.bold: true
                color: Theme.palette.ink
            }
            Row {
                spacing: 8
                Rectangle {
                    width: chip.implicitWidth + 12
                    height: 20
                    radius: 10
                    color: Theme.palette.softFill
                    Label {
                        id: chip
                        objectName: "submissionStatus"
                        anchors.centerIn: parent
                        text: card.statusLabel
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: Theme.palette.ink
                    }
                }
                Label {
                    objectName: "submissionTime"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.timeLabel !== ""
                    text: card.timeLabel
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.palette.muted
                }
            }
        }

        Row {
            id: actions
            anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
            IconButton {
                objectName: "submissionEdit"
                iconSource: Qt.resolvedUrl("icons/pencil.svg")
                toolTip: "编辑"
                onClicked: card.edited()
            }
            IconButton {
                objectName: "submissionDelete"
                iconSource: Qt.resolvedUrl("icons/delete.svg")
                toolTip: "删除"
                onClicked: card.deleted()
            }
        }
    }
}
