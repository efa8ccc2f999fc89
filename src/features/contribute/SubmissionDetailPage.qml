import QtQuick
import QtQuick.Controls.Material
import Kelvu

// One submission as the service describes it: status, resource id, title, tags, cover and summary, with
// "编辑" and "删除" in the bar. Pops with true after a delete and after a saved edit.
Item {
    id: page

    property QtObject controller
    // Held as text: Qt rounds a JS number into a qint64, which turns odd ids past 2^52 into their neighbour.
    property string submissionId: "0"
    property int type: 0

    SubmissionDetailState {
        id: detail
        objectName: "submissionDetailState"
        controller: page.controller
        submissionId: page.submissionId
        type: page.type
    }
    Component.onCompleted: detail.start()

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.canvas
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "投稿详情"

        Row {
            anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
            IconButton {
                objectName: "submissionDetailEdit"
                iconSource: Qt.resolvedUrl("icons/pencil.svg")
                toolTip: "编辑"
                iconColor: Theme.appBarForeground
                onClicked: detail.startEdit()
            }
            IconButton {
                objectName: "submissionDetailDelete"
                iconSource: Qt.resolvedUrl("icons/delete.svg")
                toolTip: "删除"
                iconColor: Theme.appBarForeground
                onClicked: detail.startDelete()
            }
        }
    }

    Item {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }

        LoadingState {
            objectName: "submissionDetailLoading"
            anchors.fill: parent
            visible: detail.loading
        }

        MessageState {
            objectName: "submissionDetailError"
            anchors.fill: parent
            visible: !detail.loading && detail.error !== ""
            text: detail.error
            retryable: true
            onRetry: detail.startReload()
        }

        Flickable {
            id: scroller
            objectName: "submissionDetailScroll"
            anchors.fill: parent
            visible: !detail.loading && detail.loaded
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

                Row {
                    spacing: 10
                    Rectangle {
                        width: statusText.implicitWidth + 14
                        height: 22
                        radius: 11
                        color: Theme.palette.softFill
                        Label {
                            // Not "status": an id of that name shadows the cover Image's own status.
                            id: statusText
                            objectName: "submissionDetailStatus"
                            anchors.centerIn: parent
                            text: detail.statusLabel
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Theme.palette.ink
                        }
                    }
                    Label {
                        objectName: "submissionDetailResource"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: detail.resourceText !== ""
                        text: detail.resourceText
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: Theme.palette.muted
                    }
                }

                Label {
                    objectName: "submissionDetailTitle"
                    width: parent.width
                    text: detail.shownTitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 22
                    font.weight: Font.Black
                    color: Theme.palette.ink
                }

                Flow {
                    width: parent.width
                    spacing: 8
                    visible: detail.tags.length > 0
                    Repeater {
                        model: detail.tags
                        delegate: Button {
                            id: tagChip
                            required property string modelData
                            objectName: "submissionDetailTag"
                            flat: true
                            topInset: 0
                            bottomInset: 0
                            height: 30
                            text: "#" + modelData
                            font.pixelSize: 12
                            Accessible.name: text
                            Accessible.onPressAction: clicked()
                            onClicked: detail.openTag(modelData)
                            background: Rectangle {
                                radius: 15
                                color: Theme.palette.softFill
                            }
                        }
                    }
                }

                Rectangle {
                    objectName: "submissionDetailCover"
                    visible: detail.cover !== ""
                    width: parent.width
                    height: width * 9 / 16
                    radius: 10
                    color: Theme.palette.softFill
                    clip: true
                    SvgIcon {
                        anchors.centerIn: parent
                        visible: coverImage.status !== Image.Ready
                        width: 36
                        height: 36
                        source: "../../shared_ui/icons/image.svg"
                        color: Theme.palette.muted
                    }
                    ServicePicture {
                        id: coverImage
                        objectName: "submissionDetailCoverImage"
                        anchors.fill: parent
                        visible: status === Image.Ready
                        address: detail.cover
                    }
                    // A frame in the page's colour over the picture's corners, so that they show round.
                    Rectangle {
                        visible: coverImage.visible
                        anchors.fill: parent
                        anchors.margins: -4
                        radius: parent.radius + 4
                        color: "transparent"
                        border.width: 4
                        border.color: Theme.palette.canvas
                    }
                }

                Label {
                    objectName: "submissionDetailSummary"
                    width: parent.width
                    text: detail.summary
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    lineHeight: 1.6
                    color: Theme.palette.ink
                }
            }
        }
    }
}
