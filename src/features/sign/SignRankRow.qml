import QtQuick
import QtQuick.Controls.Material
import Kelvu

// One member of today's sign-in ranking, on the sign page's card and on the ranking page. A tap opens the
// member's profile; a row without a member id cannot be tapped.
ItemDelegate {
    id: row
    focusPolicy: Qt.StrongFocus

    // SignBoard::rankRow
    required property var entry
    // Ids are held as text: Qt rounds a JS number into a qint64, which turns odd ids past 2^52 into their
    // neighbour on the way back to C++.
    signal openProfile(string userId)

    objectName: "signRankRow"
    enabled: row.entry.tappable
    implicitHeight: 60
    leftPadding: 14
    rightPadding: 14
    Accessible.name: row.entry.rank + " " + row.entry.name
    Accessible.onPressAction: if (enabled) clicked()
    onClicked: row.openProfile(row.entry.userId)

    contentItem: Item {
        implicitHeight: 44
        Label {
            id: rank
            objectName: "signRankNumber"
            anchors.verticalCenter: parent.verticalCenter
            width: 26
            text: row.entry.rank
            font.bold: true
            font.pixelSize: 16
            color: row.entry.rankColor !== "" ? row.entry.rankColor : Theme.palette.muted
        }
        LetterAvatar {
            id: avatar
            anchors { left: rank.right; leftMargin: 6; verticalCenter: parent.verticalCenter }
            size: 38
            enabled: false
            name: row.entry.name
            address: row.entry.avatar
            fallbackLetter: "U"
        }
        Label {
            objectName: "signRankName"
            anchors { left: avatar.right; leftMargin: 12; right: count.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            text: row.entry.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 15
            color: row.entry.nameColor !== "" ? row.entry.nameColor : Theme.palette.ink
        }
        Row {
            id: count
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            spacing: 4
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                source: "icons/calendar.svg"
                color: Theme.palette.muted
            }
            Label {
                text: row.entry.countText
                color: Theme.palette.muted
                font.pixelSize: 13
            }
        }
    }
}
