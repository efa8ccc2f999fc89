import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A code block of a rich body: its text unwrapped in a box that scrolls sideways, with room on the right
// so the last characters can be scrolled out from under the copy button. An empty block is a plain box.
Rectangle {
    id: view

    property string code

    readonly property color textColor: Theme.colorScheme.onSurfaceVariant

    implicitHeight: scroll.height
    color: Theme.palette.softFill
    radius: 10
    clip: true

    Flickable {
        id: scroll
        objectName: "codeScroll"
        width: parent.width
        height: codeText.height + 16 + (bar.visible ? 8 : 0)
        contentWidth: codeText.width + 8 + 8 + 72
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width
        // A screen reader reads the code as it stands.
        Accessible.role: Accessible.StaticText
        Accessible.name: view.code
        Accessible.description: "代码块"
        ScrollBar.horizontal: ScrollBar {
            id: bar
            policy: scroll.contentWidth > scroll.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        TextEdit {
            id: codeText
            objectName: "codeText"
            x: 8
            y: 8
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.NoWrap
            text: view.code
            color: Theme.colorScheme.onSurface
            selectionColor: Theme.palette.brand
            font.family: "monospace"
            font.pixelSize: 14
        }
    }

    // Copies the block's text; "已复制" for a moment once the clipboard has it.
    AbstractButton {
        id: copyButton
        objectName: "copyCodeButton"
        visible: view.code !== ""
        anchors { top: parent.top; right: parent.right; topMargin: 6; rightMargin: 6 }
        padding: 6
        leftPadding: 8
        rightPadding: 8
        text: writer.justCopied ? "已复制" : "复制"
        Accessible.name: text
        Accessible.onPressAction: copyButton.clicked()
        onClicked: writer.copy(view.code)

        readonly property color tint: writer.justCopied ? "#34C759" : view.textColor

        ClipboardWriter {
            id: writer
            onFailed: notice => NoticeHost.show(notice)
        }

        background: Rectangle {
            radius: 8
            color: Qt.rgba(Theme.colorScheme.surface.r, Theme.colorScheme.surface.g, Theme.colorScheme.surface.b, 0.92)
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, 0.06)
            Behavior on color { ColorAnimation { duration: 200 } }
        }
        contentItem: Row {
            spacing: 4
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                source: writer.justCopied ? "../../shared_ui/icons/check.svg" : "../../shared_ui/icons/copy.svg"
                color: copyButton.tint
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: copyButton.text
                textFormat: Text.PlainText
                color: copyButton.tint
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
    }
}
