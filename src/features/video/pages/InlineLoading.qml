import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A card with a small spinner and a message, for a part of a page that is still loading.
Rectangle {
    id: card

    property string message

    implicitWidth: row.implicitWidth + 32
    implicitHeight: 52
    radius: 10
    color: Theme.palette.card

    Row {
        id: row
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 12

        BusyIndicator {
            width: 18
            height: 18
            padding: 0
            running: card.visible
            Material.accent: Theme.palette.brand
            Accessible.name: card.message !== "" ? card.message : "加载中"
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: card.message
            textFormat: Text.PlainText
            color: Theme.palette.muted
            font.pixelSize: 13
        }
    }
}
