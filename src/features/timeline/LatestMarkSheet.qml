import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// The mark menu of a latest item, built for whether the member had marked it when the menu opened. Its one
// entry closes the sheet with true.
BottomSheet {
    id: sheet

    property bool markedByMe: false

    ItemDelegate {
        id: entry
        focusPolicy: Qt.StrongFocus
        objectName: "markEntry"
        width: parent.width
        height: 68
        text: sheet.markedByMe ? "取消不友好标记" : "不友好标记"
        Accessible.name: text
        Accessible.onPressAction: entry.clicked()
        onClicked: sheet.finish(true)

        contentItem: RowLayout {
            spacing: 14

            SvgIcon {
                Layout.leftMargin: 8
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                source: sheet.markedByMe ? "../../shared_ui/icons/flag_filled.svg" : "../../shared_ui/icons/flag_outline.svg"
                color: sheet.markedByMe ? "#4FA36C" : "#D29062"
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                Label {
                    objectName: "markEntryTitle"
                    Layout.fillWidth: true
                    text: entry.text
                    textFormat: Text.PlainText
                    color: Theme.palette.ink
                    font.pixelSize: 15
                    font.bold: true
                }
                Label {
                    Layout.fillWidth: true
                    text: sheet.markedByMe ? "取消后该帖子的标记数会减少" : "需登录：不友好内容标记，5 人标记后帖子将被屏蔽"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
            }
        }
    }
}
