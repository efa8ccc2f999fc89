import QtQuick
import QtQuick.Controls.Material
import Kelvu

// Forwards an article, a video or a feed with a comment. Pops with true once sent.
Item {
    id: page

    property QtObject controller
    // Held as text: Qt rounds a JS number into a qint64, which turns odd ids past 2^52 into their neighbour.
    property string resourceId: "0"
    property int resourceType: 0
    property string title
    property string cover

    // The comment field takes the keys as soon as the page is on top.
    StackView.onActivated: comment.forceActiveFocus()

    FeedForwardState {
        id: forward
        objectName: "feedForwardState"
        controller: page.controller
        resourceId: page.resourceId
        resourceType: page.resourceType
        title: page.title
        cover: page.cover
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.canvas
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "转发到动态"

        Button {
            objectName: "feed-forward-submit"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            flat: true
            // The text keeps the keys when the bar's button is pressed; Tab still reaches it.
            focusPolicy: Qt.TabFocus
            enabled: !forward.publishing
            text: forward.publishing ? "" : "转发"
            Material.foreground: Theme.appBarForeground
            Accessible.name: "转发"
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: forward.startPublish()
            BusyIndicator {
                anchors.centerIn: parent
                width: 18
                height: 18
                visible: forward.publishing
                running: visible
                Material.accent: Theme.appBarForeground
            }
        }
    }

    Flickable {
        id: scroller
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: column.height + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 14

            TextArea {
                id: comment
                objectName: "feed-forward-content"
                width: parent.width
                readonly property real lineHeight: fontMetrics.lineSpacing
                height: Math.max(5 * lineHeight, Math.min(12 * lineHeight, contentHeight)) + topPadding + bottomPadding
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                placeholderText: "说说转发理由…"
                text: forward.text
                onTextChanged: forward.text = text
                focus: true
                Accessible.name: "转发理由"
                Component.onCompleted: forceActiveFocus()
                FontMetrics {
                    id: fontMetrics
                    font: comment.font
                }
            }

            Rectangle {
                objectName: "feedForwardCard"
                width: parent.width
                height: Math.max(52, details.implicitHeight) + 24
                radius: 10
                color: Theme.palette.card
                border.width: 1
                border.color: Theme.palette.outline

                Rectangle {
                    id: thumb
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    visible: forward.coverAddress !== "" && coverImage.status !== Image.Error
                    width: visible ? 68 : 0
                    height: 52
                    radius: 6
                    color: Theme.palette.softFill
                    clip: true
                    ServicePicture {
                        id: coverImage
                        objectName: "feedForwardCover"
                        anchors.fill: parent
                        address: forward.coverAddress
                    }
                }
                Column {
                    id: details
                    anchors { left: thumb.right; leftMargin: thumb.visible ? 12 : 0; right: parent.right; rightMargin: 12 }
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Label {
                        objectName: "feedForwardType"
                        text: forward.typeLabel
                        color: Theme.palette.brand
                        font.pixelSize: 12
                    }
                    Label {
                        objectName: "feedForwardTitle"
                        width: parent.width
                        text: forward.shownTitle
                        textFormat: Text.PlainText
                        font.bold: true
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: Theme.palette.ink
                    }
                }
            }

            Label {
                text: "转发后将出现在全站时间线"
                color: Theme.palette.muted
                font.pixelSize: 12
            }
        }
    }
}
