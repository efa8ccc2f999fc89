import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A body's plain text in a read-only field, for selecting and copying; "复制全文" copies all of it.
Item {
    id: page

    // Read once: a later change of the text does not reach the field.
    property string text

    PatternBackground {
        anchors.fill: parent
    }

    Rectangle {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 52
        color: Theme.palette.brand

        IconButton {
            id: back
            objectName: "backButton"
            anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
            iconName: "back"
            toolTip: "返回"
            iconColor: Theme.appBarForeground
            onClicked: Navigator.pop()
        }
        Label {
            anchors.centerIn: parent
            text: "选择并复制"
            textFormat: Text.PlainText
            color: Theme.appBarForeground
            font.pixelSize: 18
            font.bold: true
        }
        IconButton {
            objectName: "copyAllButton"
            anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
            iconName: "copy_all"
            toolTip: "复制全文"
            iconColor: Theme.appBarForeground
            onClicked: writer.copy(field.text)
        }
    }

    ClipboardWriter {
        id: writer
        onCopied: NoticeHost.show("正文已复制")
        onFailed: notice => NoticeHost.show(notice)
    }

    Flickable {
        id: scroll
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: hint.top; margins: 16 }
        contentHeight: field.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        TextArea {
            id: field
            objectName: "article-copy-text"
            width: scroll.width
            Accessible.name: "文章全文"
            height: Math.max(implicitHeight, scroll.height)
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            verticalAlignment: TextEdit.AlignTop
            padding: 16
            font.pixelSize: 16
            color: Theme.palette.ink
            Component.onCompleted: text = page.text
            background: Rectangle {
                radius: Theme.inputRadius
                color: Theme.palette.card
                border.width: 1
                border.color: Theme.palette.outline
            }
        }
    }

    Label {
        id: hint
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
        text: "长按文字后拖动选择范围，使用系统菜单复制"
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.palette.muted
        font.pixelSize: 12
    }
}
