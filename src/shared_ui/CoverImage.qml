import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A content item's cover filling its box: the image scaled to cover it, decoded at the size it is shown,
// with the item's type at the lower left and its category at the upper right. An empty or refused address,
// or an image that fails, shows the fallback.
Item {
    id: cover

    // The ContentPreview.
    property var item
    // The tag page's marks: small text badges 4 px in, no shade, the tinted fallback.
    property bool compact: false
    // Rounded corners, drawn by a frame in the colour around the cover (it must have that much room).
    property real radius: 0
    property color frameColor: Theme.palette.card

    readonly property string address: SafeAddress.http(item ? item.cover : "")
    readonly property bool failed: address === "" || image.status === Image.Error
    readonly property bool video: item ? item.type === 1 : false
    readonly property string category: item ? item.category : ""

    Rectangle {
        anchors.fill: parent
        visible: image.status === Image.Loading
        color: Theme.palette.softFill
    }

    ServicePicture {
        id: image
        objectName: "coverImage"
        anchors.fill: parent
        visible: !cover.failed
        address: cover.address
    }

    // Built only for a cover that has no image, so a grid of covers pays nothing for it.
    Loader {
        anchors.fill: parent
        active: cover.failed
        sourceComponent: CoverFallback {
            objectName: "coverFallback"
            item: cover.item
            tinted: cover.compact
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: !cover.compact
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.55) }
        }
    }

    Row {
        visible: !cover.compact
        anchors { left: parent.left; leftMargin: 7; bottom: parent.bottom; bottomMargin: 6 }
        spacing: 3

        SvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            color: "white"
            source: cover.video ? "icons/play_circle_filled.svg" : "icons/article_sheet.svg"
        }
        Label {
            objectName: "coverKind"
            anchors.verticalCenter: parent.verticalCenter
            text: CardText.kind(cover.item ? cover.item.type : 0)
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }

    component Badge: Rectangle {
        property alias text: badgeLabel.text
        width: Math.min(badgeLabel.implicitWidth + 12, cover.width - 2 * cover.badgeInset)
        height: badgeLabel.implicitHeight + 4
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.5)

        Label {
            id: badgeLabel
            anchors.centerIn: parent
            width: parent.width - 12
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 10
        }
    }
    readonly property real badgeInset: compact ? 4 : 7

    Badge {
        objectName: "coverCategory"
        visible: cover.category !== ""
        anchors { right: parent.right; rightMargin: cover.badgeInset; top: parent.top; topMargin: cover.badgeInset }
        text: cover.category
    }

    Badge {
        visible: cover.compact
        anchors { left: parent.left; leftMargin: 4; bottom: parent.bottom; bottomMargin: 4 }
        text: CardText.kind(cover.item ? cover.item.type : 0)
    }

    // The frame's inner edge is the rounded outline; its outer part lies on the cover's surroundings.
    Rectangle {
        readonly property real frame: 4
        visible: cover.radius > 0
        anchors.fill: parent
        anchors.margins: -frame
        radius: cover.radius + frame
        color: "transparent"
        border.width: frame
        border.color: cover.frameColor
    }
}
