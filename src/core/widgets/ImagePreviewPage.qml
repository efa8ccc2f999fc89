import QtQuick
import QtQuick.Controls.Material
import Kelvu

// One image, or a gallery turned page by page, full screen on black, with zoom and a save button. Opened
// through ImagePreview.open(uri, title, heroTag, uris, initialIndex).
Item {
    id: page

    property string uri
    property string title
    property string heroTag
    property var uris: []
    property int initialIndex: 0

    readonly property alias previewState: preview

    objectName: "imagePreviewPage"
    focus: true
    // The arrow keys turn a gallery's pages.
    Keys.onLeftPressed: pager.decrementCurrentIndex()
    Keys.onRightPressed: pager.incrementCurrentIndex()
    StackView.onActivated: page.forceActiveFocus()

    ImagePreviewPageState {
        id: preview
        uri: page.uri
        title: page.title
        heroTag: page.heroTag
        uris: page.uris
        initialIndex: page.initialIndex
        saver: PicturesImageSaver
        onNotice: text => NoticeHost.show(text)
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Rectangle {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 52
        color: "black"
        z: 1

        IconButton {
            id: back
            objectName: "backButton"
            anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
            iconName: "back"
            toolTip: "返回"
            iconColor: "white"
            onClicked: Navigator.pop()
        }
        Label {
            objectName: "previewTitle"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 2 * (back.width + 12))
            text: preview.pageTitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "white"
            font.pixelSize: 18
            font.bold: true
        }
        IconButton {
            objectName: "saveImageButton"
            anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
            iconName: "download"
            toolTip: "保存图片"
            iconColor: preview.saving ? "transparent" : "white"
            enabled: !preview.saving
            onClicked: preview.save()

            BusyIndicator {
                anchors.centerIn: parent
                width: 20
                height: 20
                padding: 0
                visible: preview.saving
                running: visible
                Material.accent: "white"
            }
        }
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }

        Loader {
            anchors.fill: parent
            active: !preview.gallery
            sourceComponent: ZoomableImage {
                objectName: "zoomableImage"
                width: body.width
                height: body.height
                address: preview.pages[0] ?? ""
            }
        }

        ListView {
            id: pager
            objectName: "imagePager"
            anchors.fill: parent
            visible: preview.gallery
            model: preview.gallery ? preview.pages : []
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            boundsBehavior: Flickable.StopAtBounds
            highlightMoveDuration: Theme.animationDuration
            clip: true
            cacheBuffer: 0
            currentIndex: preview.startIndex
            onCurrentIndexChanged: preview.currentIndex = currentIndex

            delegate: ZoomableImage {
                required property string modelData
                width: pager.width
                height: pager.height
                address: modelData
            }
        }

    }

    // The image of one page: fitted to the page, decoded at most at the page's size × 2.5; pinch and the
    // mouse wheel zoom it, a double click zooms to 2.5 × about the top-left corner and back.
    component ZoomableImage: Flickable {
        id: viewer

        property string address
        property bool zoomed: false
        property real zoom: 1

        readonly property real maxZoom: 5

        function setZoom(value, anchorX, anchorY) {
            const next = Math.max(1, Math.min(viewer.maxZoom, value))
            const factor = next / viewer.zoom
            viewer.zoom = next
            viewer.contentX = Math.max(0, (viewer.contentX + anchorX) * factor - anchorX)
            viewer.contentY = Math.max(0, (viewer.contentY + anchorY) * factor - anchorY)
            viewer.returnToBounds()
        }
        function toggleZoom() {
            viewer.zoomed = !viewer.zoomed
            viewer.zoom = viewer.zoomed ? 2.5 : 1
            viewer.contentX = 0
            viewer.contentY = 0
        }

        clip: true
        contentWidth: width * zoom
        contentHeight: height * zoom
        boundsBehavior: Flickable.StopAtBounds
        interactive: zoom > 1

        ServicePicture {
            id: image
            objectName: "previewImage"
            width: viewer.contentWidth
            height: viewer.contentHeight
            fillMode: Image.PreserveAspectFit
            sourceSize: Qt.size(Math.ceil(viewer.width * 2.5 * Screen.devicePixelRatio),
                                Math.ceil(viewer.height * 2.5 * Screen.devicePixelRatio))
            address: viewer.address
        }

        ProgressRing {
            objectName: "previewLoading"
            x: viewer.contentX + (viewer.width - width) / 2
            y: viewer.contentY + (viewer.height - height) / 2
            visible: image.status === Image.Loading
            value: image.received
            color: "white"
        }

        Column {
            objectName: "previewFailed"
            x: viewer.contentX + (viewer.width - width) / 2
            y: viewer.contentY + (viewer.height - height) / 2
            visible: image.status === Image.Error || viewer.address === ""
            spacing: 10

            SvgIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48
                height: 48
                source: "../../shared_ui/icons/broken_image.svg"
                color: Qt.rgba(1, 1, 1, 0.54)
            }
            Label {
                text: "图片加载失败"
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.7)
            }
        }

        TapHandler {
            onDoubleTapped: viewer.toggleZoom()
        }
        PinchHandler {
            target: null
            property real startZoom: 1
            onActiveChanged: if (active) startZoom = viewer.zoom
            onActiveScaleChanged: viewer.setZoom(startZoom * activeScale, centroid.position.x - viewer.contentX,
                                                 centroid.position.y - viewer.contentY)
        }
        WheelHandler {
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: event => viewer.setZoom(viewer.zoom * Math.pow(1.2, event.angleDelta.y / 120),
                                             point.position.x - viewer.contentX, point.position.y - viewer.contentY)
        }
    }
}
