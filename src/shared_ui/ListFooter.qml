import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The end of a paged list: loading more, the error with a retry, more to load, or "已经到底了".
Item {
    id: footer

    // A ListState footer value.
    property int kind: ListState.None
    property string errorText
    // "加载更多" and a disabled "已经到底了" as buttons, where the list is not loaded by scrolling alone.
    property bool buttons: false
    // A line shown while more can be loaded by scrolling; a small gap when empty.
    property string moreText
    // What the end of the list says.
    property string endText: "已经到底了"
    signal retry()
    signal more()

    implicitWidth: 200
    implicitHeight: kind === ListState.None ? 0
                  : kind === ListState.LoadingMore ? 36 + (buttons ? 36 : 16)
                  : kind === ListState.More && !buttons && moreText === "" ? 2
                  : 48

    component TextButton: Button {
        id: button
        flat: true
        Material.foreground: Theme.palette.brand
        Accessible.name: text
        contentItem: Label {
            text: button.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: button.enabled ? Theme.palette.brand : Theme.palette.muted
            font.pixelSize: 13
        }
    }

    BusyIndicator {
        objectName: "footerLoading"
        anchors.centerIn: parent
        visible: footer.kind === ListState.LoadingMore
        running: visible
        width: 32
        height: 32
        Material.accent: Theme.palette.brand
    }

    TextButton {
        objectName: "footerRetry"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 24)
        visible: footer.kind === ListState.Retry
        text: footer.errorText + "，点击重试"
        onClicked: footer.retry()
    }

    TextButton {
        objectName: "footerMore"
        anchors.centerIn: parent
        visible: footer.buttons && footer.kind === ListState.More
        text: "加载更多"
        onClicked: footer.more()
    }

    TextButton {
        objectName: "footerEndButton"
        anchors.centerIn: parent
        visible: footer.buttons && footer.kind === ListState.End
        enabled: false
        text: "已经到底了"
    }

    Label {
        objectName: "footerMoreText"
        anchors.centerIn: parent
        visible: !footer.buttons && footer.kind === ListState.More && footer.moreText !== ""
        text: footer.moreText
        textFormat: Text.PlainText
        color: Theme.palette.muted
        font.pixelSize: 12
    }

    Label {
        objectName: "footerEnd"
        anchors.centerIn: parent
        visible: !footer.buttons && footer.kind === ListState.End
        text: footer.endText
        textFormat: Text.PlainText
        color: Theme.palette.muted
        font.pixelSize: 12
    }
}
