import QtQuick
import QtQuick.Controls.Material
import Kelvu

// "编辑资料": nickname, gender and self-description saved together (only what changed), the avatar at once.
Item {
    id: page

    property QtObject controller

    ProfileEditPageState {
        id: profile
        objectName: "profileEditState"
        controller: page.controller
        onSaved: Navigator.pop()
    }
    Component.onCompleted: profile.start()

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.canvas
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "编辑资料"

        Button {
            objectName: "profileSave"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            flat: true
            enabled: !profile.saving
            text: profile.saving ? "" : "保存"
            font.bold: true
            Material.foreground: Theme.appBarForeground
            Accessible.name: "保存"
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: profile.startSave()
            BusyIndicator {
                anchors.centerIn: parent
                width: 20
                height: 20
                visible: profile.saving
                running: visible
                Material.accent: Theme.appBarForeground
            }
        }
    }

    Flickable {
        id: scroller
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: Math.min(scroller.width - 32, 640)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 18

            Label {
                width: parent.width
                wrapMode: Text.Wrap
                text: "只会保存发生变化的项目，可单独修改任意一项。"
                textFormat: Text.PlainText
                color: Theme.palette.muted
                font.pixelSize: 12
            }

            Row {
                spacing: 16
                Rectangle {
                    width: 68
                    height: 68
                    radius: 34
                    color: Theme.palette.softFill
                    clip: true
                    Label {
                        anchors.centerIn: parent
                        visible: avatarImage.status !== Image.Ready
                        text: profile.avatarLetter
                        textFormat: Text.PlainText
                        color: Theme.palette.brand
                        font.pixelSize: 26
                        font.bold: true
                    }
                    ServicePicture {
                        id: avatarImage
                        anchors.fill: parent
                        visible: status === Image.Ready
                        address: profile.avatarUrl
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Label {
                        text: "头像"
                        textFormat: Text.PlainText
                        color: Theme.palette.ink
                        font.bold: true
                        font.pixelSize: 15
                    }
                    Button {
                        objectName: "changeAvatar"
                        enabled: !profile.uploading
                        text: profile.uploading ? "上传中…" : "更换头像"
                        icon.source: profile.uploading ? "" : Qt.resolvedUrl("icons/camera.svg")
                        icon.width: 18
                        icon.height: 18
                        Material.foreground: Theme.palette.brand
                        Accessible.name: text
                        Accessible.onPressAction: if (enabled) clicked()
                        onClicked: profile.startChangeAvatar()
                        BusyIndicator {
                            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                            width: 18
                            height: 18
                            visible: profile.uploading
                            running: visible
                        }
                    }
                }
            }

            Column {
                width: parent.width
                spacing: 4
                Label {
                    text: "昵称"
                    textFormat: Text.PlainText
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
                TextField {
                    id: nicknameField
                    objectName: "nicknameField"
                    width: parent.width
                    maximumLength: 16
                    selectByMouse: true
                    text: profile.nickname
                    Accessible.name: "昵称"
                    onTextEdited: profile.nickname = text
                }
            }

            Column {
                width: parent.width
                spacing: 4
                Label {
                    text: "性别"
                    textFormat: Text.PlainText
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
                ProgressBar {
                    objectName: "genderLoading"
                    width: parent.width
                    visible: !profile.genderLoaded
                    indeterminate: true
                }
                Row {
                    visible: profile.genderLoaded
                    spacing: 8
                    Repeater {
                        model: profile.genderLabels
                        delegate: RadioButton {
                            required property int index
                            required property string modelData
                            objectName: "gender" + index
                            text: modelData
                            checked: profile.gender === index
                            Material.accent: Theme.palette.brand
                            Accessible.name: text
                            onClicked: {
                                profile.gender = index
                                checked = Qt.binding(() => profile.gender === index)
                            }
                        }
                    }
                }
            }

            Column {
                width: parent.width
                spacing: 4
                Label {
                    text: "简介"
                    textFormat: Text.PlainText
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
                ScrollView {
                    width: parent.width
                    height: Math.min(Math.max(descriptionField.implicitHeight, 90), 160)
                    TextArea {
                        id: descriptionField
                        objectName: "descriptionField"
                        placeholderText: "介绍一下自己吧"
                        wrapMode: TextEdit.Wrap
                        selectByMouse: true
                        text: profile.description
                        Accessible.name: "简介"
                        onTextChanged: if (activeFocus) profile.description = text
                    }
                }
            }
        }
    }
}
