import QtQuick
import QtQuick.Controls.Material
import Kelvu

// How many coins to give: 1, 2 or 5; closes with the count.
BottomSheet {
    id: sheet

    Column {
        width: parent.width

        Item {
            width: parent.width
            height: 62
            SvgIcon {
                id: headerIcon
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                width: 26
                height: 26
                source: Qt.resolvedUrl("../icons/coin_filled.svg")
                color: "#e6a23c"
            }
            Column {
                anchors { left: headerIcon.right; leftMargin: 16; verticalCenter: parent.verticalCenter }
                Label {
                    text: "投币支持"
                    textFormat: Text.PlainText
                    color: Theme.palette.ink
                    font.pixelSize: 16
                    font.bold: true
                }
                Label {
                    text: "为你喜欢的视频投币吧！"
                    textFormat: Text.PlainText
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.palette.outline
        }
        Repeater {
            model: [1, 2, 5]
            delegate: ItemDelegate {
                id: tile
                focusPolicy: Qt.StrongFocus
                required property int modelData
                objectName: "coinTile" + modelData
                width: parent ? parent.width : 0
                height: 52
                text: "投 " + modelData + " 枚"
                Accessible.name: text
                Accessible.onPressAction: tile.clicked()
                onClicked: sheet.finish(modelData)

                contentItem: Item {
                    SvgIcon {
                        id: coin
                        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                        width: 24
                        height: 24
                        source: Qt.resolvedUrl("../icons/coin.svg")
                        color: "#e6a23c"
                    }
                    Label {
                        anchors { left: coin.right; leftMargin: 16; verticalCenter: parent.verticalCenter }
                        text: tile.text
                        textFormat: Text.PlainText
                        color: Theme.palette.ink
                        font.pixelSize: 15
                    }
                    SvgIcon {
                        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        width: 20
                        height: 20
                        source: Qt.resolvedUrl("../icons/chevron_right.svg")
                        color: Theme.palette.muted
                    }
                }
            }
        }
    }
}
