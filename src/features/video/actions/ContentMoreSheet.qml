import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The interaction row's further actions; closes with the chosen item's key.
BottomSheet {
    id: sheet

    // The keys offered, top to bottom: "forward", "export_article", "copy", "refresh", "delete".
    property var items: []

    readonly property var catalogue: ({
        forward: { icon: "../icons/repeat.svg", title: "转发到动态", subtitle: "添加转发理由并分享到时间线" },
        export_article: { icon: "qrc:/Kelvu/features/download/icons/share.svg", title: "导出文章（Markdown、图片）",
                          subtitle: "导出为 Markdown 或长图，可附带评论", divided: true },
        copy: { icon: "../icons/link.svg", title: "复制链接", subtitle: "" },
        refresh: { icon: "qrc:/Kelvu/shared_ui/icons/refresh.svg", title: "刷新互动状态", subtitle: "" },
        "delete": { icon: "../icons/delete_outline.svg", title: "删除动态", subtitle: "", danger: true }
    })

    Column {
        width: parent.width

        Repeater {
            model: sheet.items
            delegate: ItemDelegate {
                id: tile
                focusPolicy: Qt.StrongFocus
                required property string modelData
                readonly property var entry: sheet.catalogue[modelData]
                readonly property color tint: entry.danger === true ? Theme.colorScheme.error : Theme.palette.ink
                objectName: "moreItem_" + modelData
                width: parent ? parent.width : 0
                height: (entry.subtitle !== "" ? 62 : 52) + (entry.divided === true ? 1 : 0)
                text: entry.title
                Accessible.name: text
                Accessible.onPressAction: tile.clicked()
                onClicked: sheet.finish(modelData)

                contentItem: Item {
                    // The export entry is set apart from the link actions below it.
                    Rectangle {
                        visible: tile.entry.divided === true
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: -tile.bottomPadding }
                        height: 1
                        color: Theme.palette.outline
                    }
                    SvgIcon {
                        id: leadingIcon
                        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                        width: 24
                        height: 24
                        source: tile.entry.icon.startsWith("qrc:") ? tile.entry.icon : Qt.resolvedUrl(tile.entry.icon)
                        color: tile.entry.danger === true ? tile.tint : Theme.palette.muted
                    }
                    Column {
                        anchors { left: leadingIcon.right; leftMargin: 16; right: parent.right; verticalCenter: parent.verticalCenter }
                        Label {
                            width: parent.width
                            text: tile.text
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: tile.tint
                            font.pixelSize: 15
                        }
                        Label {
                            width: parent.width
                            visible: tile.entry.subtitle !== ""
                            text: tile.entry.subtitle
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.palette.muted
                            font.pixelSize: 12
                        }
                    }
                }
            }
        }
    }
}
