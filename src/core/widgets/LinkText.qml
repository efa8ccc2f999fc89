import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A plain text whose web addresses and "kx" numbers are links, with an optional line limit. A tap on a link
// calls open with its address.
//     LinkText { text: description; maxLines: expanded ? 0 : 3; onOpen: address => ... }
Item {
    id: root

    property string text
    // 0: no limit.
    property int maxLines: 0
    // Cut text ends with "…".
    property bool elide: maxLines > 0
    property alias font: label.font
    property color color: "#607d8b"

    signal open(string address)

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    StyledSpans {
        id: styled
        text: root.text
        linkColor: Theme.colorScheme.primary
    }

    Text {
        id: label
        objectName: "linkText"
        width: root.width
        textFormat: Text.StyledText
        text: styled.styledText
        wrapMode: Text.Wrap
        maximumLineCount: root.maxLines > 0 ? root.maxLines : 2147483647
        elide: root.elide ? Text.ElideRight : Text.ElideNone
        color: root.color
        linkColor: Theme.colorScheme.primary
        font.pixelSize: 14

        TapHandler {
            onTapped: eventPoint => {
                const address = styled.linkAddress(label.linkAt(eventPoint.position.x, eventPoint.position.y))
                if (address !== "")
                    root.open(address)
            }
        }
        HoverHandler {
            cursorShape: label.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }
}
