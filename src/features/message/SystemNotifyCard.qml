import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// A notice of the site: the megaphone, "系统通知", the time and the whole text.
Rectangle {
    id: card

    property QtObject controller
    property var item

    objectName: "systemNotifyCard"
    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: Theme.palette.card

    NotifyCardState {
        id: cardState
        controller: card.controller
        item: card.item
    }

    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 40
            implicitHeight: 40
            radius: 20
            color: Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g, Theme.palette.brand.b, 0.14)
            SvgIcon {
                anchors.centerIn: parent
                width: 22
                height: 22
                source: "icons/campaign.svg"
                color: Theme.palette.brand
            }
        }

        Column {
            Layout.fillWidth: true
            spacing: 6

            RowLayout {
                width: parent.width
                Label {
                    Layout.fillWidth: true
                    text: "系统通知"
                    textFormat: Text.PlainText
                    color: Theme.palette.ink
                    font.bold: true
                    font.pixelSize: 15
                }
                Label {
                    objectName: "notifyTime"
                    visible: text !== ""
                    text: cardState.timeLabel(card.item.time)
                    textFormat: Text.PlainText
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
            }
            Label {
                objectName: "systemNotifyBody"
                width: parent.width
                text: card.item.body !== "" ? card.item.body : "（空通知）"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeight: 1.4
                color: Theme.palette.ink
                font.pixelSize: 14
            }
        }
    }
}
