import QtQuick
import QtQuick.Controls.Material
import Kelvu

// "关于": the release, the project and its repository, the licences of the libraries it ships with. Seven
// quick taps on the logo open the star map.
Popup {
    id: dialog

    // What the navigator's sheet closes with; the dialog answers nothing.
    property var result
    property bool showingLicences: false

    AboutDialogState {
        id: about
        objectName: "aboutState"
    }
    AboutLogoEasterEgg {
        id: egg
        objectName: "aboutEasterEgg"
        onFired: Navigator.push("VersionConstellationDialog")
    }

    objectName: "aboutDialog"
    modal: true
    Overlay.modal: ModalDim {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 440, 440)
    padding: 24

    background: Rectangle {
        color: Theme.palette.card
        radius: 20
    }

    contentItem: Column {
        spacing: 14

        Row {
            spacing: 16
            visible: !dialog.showingLicences
            Item {
                id: logo
                objectName: "aboutLogo"
                width: 42
                height: 42
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "Kelvu Client Logo"
                Accessible.onPressAction: logo.tap()
                function tap() {
                    egg.handleTap()
                    pop.restart()
                }
                // The masthead's mark is white, for the brand colour under it: on a tile of that colour it
                // shows on the light card and on the dark one alike.
                Rectangle {
                    id: logoTile
                    anchors.fill: parent
                    radius: 10
                    color: Theme.palette.brand
                    transformOrigin: Item.Center
                    Image {
                        anchors.centerIn: parent
                        width: 28
                        height: 28
                        source: "../../shared_ui/assets/kelvu_logo.png"
                        // The mark alone, without the name beside it.
                        sourceClipRect: Qt.rect(0, 0, 90, 90)
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                        mipmap: true
                    }
                }
                TapHandler {
                    onTapped: logo.tap()
                }
                NumberAnimation {
                    id: pop
                    target: logoTile
                    property: "scale"
                    from: 0.9
                    to: 1.0
                    duration: 150
                    easing.type: Easing.Bezier
                    easing.bezierCurve: [0.175, 0.885, 0.32, 1.275, 1, 1]
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Label {
                    text: "Kelvu Client"
                    textFormat: Text.PlainText
                    color: Theme.palette.ink
                    font.pixelSize: 20
                    font.bold: true
                }
                Label {
                    objectName: "aboutVersion"
                    text: about.versionName
                    textFormat: Text.PlainText
                    color: Theme.palette.muted
                    font.pixelSize: 13
                }
            }
        }

        Label {
            width: parent.width
            visible: !dialog.showingLicences
            wrapMode: Text.Wrap
            text: "Kelvu Client，由社区支持的Material Design风格的Kelvu客户端。"
            textFormat: Text.PlainText
            color: Theme.palette.ink
            font.pixelSize: 14
        }

        Item {
            width: parent.width
            height: 24
            visible: !dialog.showingLicences
            SvgIcon {
                id: codeIcon
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                source: Qt.resolvedUrl("icons/code.svg")
                color: Theme.palette.muted
            }
            Label {
                objectName: "repositoryLink"
                anchors { left: codeIcon.right; leftMargin: 8; right: parent.right; verticalCenter: parent.verticalCenter }
                text: about.repositoryPage
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.underline: true
                font.pixelSize: 13
                color: Theme.palette.brand
                activeFocusOnTab: true
                Accessible.role: Accessible.Link
                Accessible.name: text
                Accessible.onPressAction: about.openRepository()
                TapHandler {
                    onTapped: about.openRepository()
                }
                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }

        Row {
            width: parent.width
            spacing: 8
            visible: !dialog.showingLicences
            SvgIcon {
                width: 18
                height: 18
                source: Qt.resolvedUrl("icons/star.svg")
                color: "#F5B301"
            }
            Label {
                width: parent.width - 26
                wrapMode: Text.Wrap
                text: "如果喜欢这个项目，欢迎在 GitHub 点个 Star 支持我们！"
                textFormat: Text.PlainText
                color: Theme.palette.ink
                font.pixelSize: 13
            }
        }

        Column {
            objectName: "licenceList"
            width: parent.width
            spacing: 10
            visible: dialog.showingLicences
            Label {
                text: "开源许可"
                textFormat: Text.PlainText
                color: Theme.palette.ink
                font.pixelSize: 18
                font.bold: true
            }
            Repeater {
                model: about.licences
                delegate: Column {
                    required property var modelData
                    width: parent.width
                    Label {
                        text: modelData.name
                        textFormat: Text.PlainText
                        color: Theme.palette.ink
                        font.pixelSize: 14
                        font.bold: true
                    }
                    Label {
                        text: modelData.licence
                        textFormat: Text.PlainText
                        color: Theme.palette.muted
                        font.pixelSize: 12
                    }
                }
            }
        }

        Row {
            x: parent.width - width
            spacing: 4
            Button {
                objectName: "aboutLicences"
                flat: true
                text: dialog.showingLicences ? "返回" : "查看许可"
                // The dialog does not take the root view's dark style: without it the text is dark on dark.
                Material.foreground: Theme.palette.ink
                onClicked: dialog.showingLicences = !dialog.showingLicences
            }
            Button {
                objectName: "aboutClose"
                flat: true
                text: "关闭"
                Material.foreground: Theme.palette.brand
                onClicked: dialog.close()
            }
        }
    }
}
