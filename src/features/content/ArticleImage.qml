import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A picture of a rich body: fitted to the width it has (never wider than it is), decoded at the size it is
// shown, with rounded corners. A ring while it loads, "<alt> 加载失败" when it cannot; a tap opens it in the
// image preview.
Item {
    id: root

    // Already through the address filter.
    property string address
    property string alt
    // The colour around the picture, which its rounded corners are cut from.
    property color frameColor: Theme.colorScheme.surface

    readonly property bool ready: image.status === Image.Ready
    readonly property bool failed: image.status === Image.Error
    readonly property real shownWidth: ready ? Math.min(width, image.implicitWidth / Screen.devicePixelRatio) : width

    implicitHeight: 16 + (ready ? image.height : failed ? 100 : 180)

    ServicePicture {
        id: image
        objectName: "articleImage"
        y: 8
        width: root.shownWidth
        height: root.ready && image.implicitWidth > 0 ? width * image.implicitHeight / image.implicitWidth : 0
        visible: root.ready
        fillMode: Image.PreserveAspectFit
        // The width it is shown at; its height follows the picture.
        sourceSize: Qt.size(Math.ceil(root.width * Screen.devicePixelRatio), 0)
        sized: root.width > 0
        address: root.address

        Rectangle {
            readonly property real frame: 4
            anchors.fill: parent
            anchors.margins: -frame
            radius: 12 + frame
            color: "transparent"
            border.width: frame
            border.color: root.frameColor
        }
    }

    ProgressRing {
        objectName: "articleImageLoading"
        anchors.centerIn: parent
        visible: !root.ready && !root.failed
        value: image.received
    }

    Label {
        objectName: "articleImageFailed"
        anchors.centerIn: parent
        width: parent.width - 24
        visible: root.failed
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.alt + " 加载失败"
        textFormat: Text.PlainText
        color: Theme.palette.muted
        font.pixelSize: 14
    }

    TapHandler {
        onTapped: ImagePreview.open(root.address, root.alt, "article-image-" + root.address)
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: root.alt
    Accessible.onPressAction: ImagePreview.open(root.address, root.alt, "article-image-" + root.address)
}
