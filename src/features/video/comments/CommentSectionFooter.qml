import QtQuick
import QtQuick.Controls.Material
import Kelvu

// Under the last card: the section shows the first page whole, so its end is plain.
Item {
    id: footer

    required property QtObject section

    objectName: "commentSectionEnd"
    implicitHeight: visible ? 40 : 0
    visible: section.status === CommentSectionState.Loaded

    Label {
        anchors.centerIn: parent
        text: "已经到底了"
        textFormat: Text.PlainText
        color: Theme.palette.muted
        font.pixelSize: 12
    }
}
