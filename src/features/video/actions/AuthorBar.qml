import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The author of an item: avatar, name, a subtitle and the follow button ("我的投稿" on the member's own item).
Item {
    id: bar

    property QtObject controller
    // The ContentPreview: its author's id, name and avatar.
    property var preview
    property string subtitle
    readonly property alias authorState: author

    implicitHeight: 56

    AuthorBarState {
        id: author
        objectName: "authorBarState"
        onControllerChanged: start()
        onPreviewChanged: start()
        controller: bar.controller
        preview: bar.preview
    }

    Component.onCompleted: author.start()

    AbstractButton {
        id: avatar
        objectName: "authorAvatar"
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        enabled: author.hasAuthor
        text: author.displayName
        Accessible.name: text
        Accessible.onPressAction: avatar.clicked()
        onClicked: author.openProfile()

        background: Rectangle {
            radius: 22
            color: Theme.colorScheme.primaryContainer
            clip: true

            Label {
                anchors.centerIn: parent
                visible: !picture.visible
                text: author.initial
                textFormat: Text.PlainText
                color: Theme.colorScheme.onPrimaryContainer
                font.pixelSize: 18
                font.bold: true
            }
            ServicePicture {
                id: picture
                objectName: "authorBarAvatar"
                anchors.fill: parent
                visible: address !== "" && status === Image.Ready
                address: SafeAddress.http(bar.preview ? bar.preview.authorAvatar : "")
            }
        }
        contentItem: Item {}
    }

    AbstractButton {
        id: nameBlock
        objectName: "authorName"
        anchors { left: avatar.right; leftMargin: 10; right: action.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        height: nameColumn.implicitHeight + 8
        enabled: author.hasAuthor
        text: author.displayName
        Accessible.name: text
        Accessible.onPressAction: nameBlock.clicked()
        onClicked: author.openProfile()

        background: Rectangle {
            radius: 8
            color: nameBlock.down ? Theme.palette.softFill : "transparent"
        }
        contentItem: Column {
            id: nameColumn
            topPadding: 4
            Label {
                width: nameBlock.width
                text: author.displayName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.palette.ink
                font.pixelSize: 15
                font.weight: 700
            }
            Label {
                objectName: "authorSubtitle"
                width: nameBlock.width
                text: bar.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.palette.muted
                font.pixelSize: 12
            }
        }
    }

    Item {
        id: action
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        width: author.isOwnProfile ? ownLabel.implicitWidth : follow.implicitWidth
        height: follow.implicitHeight

        Label {
            id: ownLabel
            objectName: "ownSubmission"
            anchors.verticalCenter: parent.verticalCenter
            visible: author.isOwnProfile
            text: "我的投稿"
            textFormat: Text.PlainText
            color: Theme.palette.muted
            font.pixelSize: 13
        }
        Button {
            id: follow
            objectName: "followButton"
            visible: !author.isOwnProfile
            flat: true
            enabled: author.hasAuthor && !author.busy
            text: author.followLabel
            Accessible.name: text
            Accessible.onPressAction: {
                if (follow.enabled)
                    follow.clicked()
            }
            onClicked: author.toggleFollow()

            contentItem: Row {
                spacing: 4
                Item {
                    width: 16
                    height: 16
                    anchors.verticalCenter: parent.verticalCenter
                    BusyIndicator {
                        anchors.fill: parent
                        padding: 0
                        visible: author.busy
                        running: visible
                        Material.accent: Theme.palette.brand
                    }
                    SvgIcon {
                        anchors.fill: parent
                        visible: !author.busy
                        source: author.following === true ? "qrc:/Kelvu/shared_ui/icons/check.svg" : Qt.resolvedUrl("../icons/plus.svg")
                        color: follow.enabled ? Theme.palette.brand : Theme.palette.muted
                    }
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: follow.text
                    textFormat: Text.PlainText
                    color: follow.enabled ? Theme.palette.brand : Theme.palette.muted
                    font.pixelSize: 14
                }
            }
            background: Rectangle {
                implicitHeight: 34
                radius: 17
                color: "transparent"
                border.width: 1
                border.color: follow.enabled ? Theme.palette.brand : Theme.palette.outline
            }
        }
    }
}
