import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The member's favourite folders to add the item to or remove it from; closes with the chosen folder's id.
BottomSheet {
    id: sheet

    property bool removing: false
    // [FavoriteFolder], in the member's order.
    property var folders: []

    component SheetTile: ItemDelegate {
        id: tile
        focusPolicy: Qt.StrongFocus
        property url glyph
        property string subtitle
        property color iconColor: Theme.palette.muted

        width: parent ? parent.width : 0
        height: subtitle !== "" ? 62 : 52
        Accessible.name: text
        Accessible.onPressAction: tile.clicked()

        contentItem: Item {
            SvgIcon {
                id: leading
                visible: tile.glyph.toString() !== ""
                anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                width: 24
                height: 24
                source: tile.glyph
                color: tile.iconColor
            }
            Column {
                anchors { left: leading.visible ? leading.right : parent.left; leftMargin: leading.visible ? 16 : 8
                          right: parent.right; verticalCenter: parent.verticalCenter }
                Label {
                    width: parent.width
                    text: tile.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.palette.ink
                    font.pixelSize: 15
                }
                Label {
                    width: parent.width
                    visible: tile.subtitle !== ""
                    text: tile.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
            }
        }
    }

    Column {
        width: parent.width

        SheetTile {
            objectName: "folderSheetHeader"
            enabled: false
            text: sheet.removing ? "取消收藏：选择要移出的收藏夹" : "选择收藏夹"
            subtitle: sheet.removing ? "仅从所选收藏夹移除，其他收藏夹中的收藏不受影响" : "收藏后可在“我的收藏”中查看"
        }
        Repeater {
            model: sheet.folders
            delegate: SheetTile {
                required property int index
                required property var modelData
                objectName: "folderTile" + index
                glyph: sheet.removing ? "qrc:/Kelvu/shared_ui/icons/bookmark_remove.svg" : Qt.resolvedUrl("../icons/folder.svg")
                text: modelData.name
                subtitle: modelData.count + " 个内容"
                onClicked: sheet.finish(modelData.id)
            }
        }
    }
}
