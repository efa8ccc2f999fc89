import QtQuick
import QtQuick.Controls.Material
import Kelvu

// Writes a new feed: text, up to nine images uploaded as they are picked, and tags. Pops with true once sent.
Item {
    id: page

    property QtObject controller

    FeedComposeState {
        id: compose
        objectName: "feedComposeState"
        controller: page.controller
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.canvas
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "发布动态"

        Button {
            objectName: "feedComposeSubmit"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            flat: true
            // The text keeps the keys when the bar's button is pressed; Tab still reaches it.
            focusPolicy: Qt.TabFocus
            enabled: compose.canPublish
            text: compose.publishing ? "" : "发布"
            Material.foreground: Theme.appBarForeground
            Accessible.name: "发布"
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: compose.startPublish()
            BusyIndicator {
                anchors.centerIn: parent
                width: 18
                height: 18
                visible: compose.publishing
                running: visible
                Material.accent: Theme.appBarForeground
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "feedComposeScroll"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: column.height + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 14

            TextArea {
                id: textField
                objectName: "feedComposeText"
                width: parent.width
                // Six lines at least, fourteen at most; longer text scrolls the page.
                readonly property real lineHeight: fontMetrics.lineSpacing
                height: Math.max(6 * lineHeight, Math.min(14 * lineHeight, contentHeight)) + topPadding + bottomPadding
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                placeholderText: "分享此刻的想法…"
                text: compose.text
                onTextChanged: compose.text = text
                Accessible.name: "动态内容"
                FontMetrics {
                    id: fontMetrics
                    font: textField.font
                }
            }

            Flow {
                objectName: "feedComposeImages"
                width: parent.width
                spacing: 10
                visible: compose.images.length > 0 || compose.uploading

                Repeater {
                    model: compose.thumbnails
                    delegate: Item {
                        id: thumb
                        required property string modelData
                        required property int index
                        objectName: "feedComposeThumbnail"
                        width: 80
                        height: 80

                        Rectangle {
                            x: 0
                            y: 8
                            width: 72
                            height: 72
                            radius: 8
                            color: Theme.palette.softFill
                            clip: true
                            SvgIcon {
                                anchors.centerIn: parent
                                visible: picture.status !== Image.Ready
                                width: 28
                                height: 28
                                source: "../../shared_ui/icons/image.svg"
                                color: Theme.palette.muted
                            }
                            ServicePicture {
                                id: picture
                                objectName: "feedComposeThumbnailImage"
                                anchors.fill: parent
                                visible: status === Image.Ready
                                address: thumb.modelData
                            }
                        }
                        IconButton {
                            objectName: "feedComposeRemoveImage"
                            x: 72 - width / 2 - 2
                            y: 0
                            width: 24
                            height: 24
                            padding: 0
                            iconSource: Qt.resolvedUrl("icons/close.svg")
                            iconSize: 14
                            iconColor: "white"
                            toolTip: "移除图片"
                            background: Rectangle {
                                radius: 12
                                color: "#b0000000"
                            }
                            onClicked: compose.removeImage(thumb.index)
                        }
                    }
                }
                Item {
                    objectName: "feedComposeUploading"
                    visible: compose.uploading
                    width: 80
                    height: 80
                    Rectangle {
                        y: 8
                        width: 72
                        height: 72
                        radius: 8
                        color: Theme.palette.softFill
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 28
                            height: 28
                            running: parent.parent.visible
                        }
                    }
                }
            }

            Button {
                objectName: "feedComposeAddImage"
                flat: false
                highlighted: false
                enabled: compose.canAddImage
                text: compose.addImageText
                icon.source: "../../shared_ui/icons/image.svg"
                Material.background: "transparent"
                Accessible.name: text
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: compose.startPickImage()
                background: Rectangle {
                    implicitHeight: 40
                    radius: 6
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.palette.outline
                }
            }

            TextField {
                objectName: "feedComposeTags"
                width: parent.width
                placeholderText: "用逗号分隔，最多 10 个"
                text: compose.tagsText
                onTextChanged: compose.tagsText = text
                Accessible.name: "标签"
                Label {
                    anchors { left: parent.left; bottom: parent.top }
                    text: "标签"
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
            }

            Row {
                spacing: 6
                SvgIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    source: "icons/info.svg"
                    color: Theme.palette.muted
                }
                Label {
                    text: "动态发布后将出现在全站时间线"
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
            }
        }
    }
}
