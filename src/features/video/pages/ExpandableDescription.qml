import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A description folded to three lines when it is long, with a toggle to unfold it.
Column {
    id: description

    property string text
    property bool expanded: false
    signal openLink(string address)
    readonly property bool needsToggle: DetailText.descriptionNeedsToggle(description.text)

    spacing: 2

    // Addresses and "kx" numbers in it open through openLink.
    LinkText {
        objectName: "descriptionText"
        width: description.width
        text: description.text
        maxLines: description.expanded ? 0 : 3
        color: Theme.palette.ink
        font.pixelSize: 14
        onOpen: address => description.openLink(address)
    }

    AbstractButton {
        id: toggle
        objectName: "descriptionToggle"
        visible: description.needsToggle
        height: 28
        width: toggleRow.implicitWidth + 8
        text: description.expanded ? "收起" : "展开"
        Accessible.name: text
        Accessible.onPressAction: toggle.clicked()
        onClicked: description.expanded = !description.expanded

        contentItem: Row {
            id: toggleRow
            spacing: 2
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                source: Qt.resolvedUrl(description.expanded ? "../icons/expand_less.svg" : "../icons/expand_more.svg")
                color: Theme.palette.brand
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: toggle.text
                textFormat: Text.PlainText
                color: Theme.palette.brand
                font.pixelSize: 13
            }
        }
        background: Item {}
    }
}
