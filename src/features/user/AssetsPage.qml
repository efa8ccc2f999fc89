import QtQuick
import QtQuick.Controls.Material
import Kelvu

// What the member owns: the coin balance of the session and the items in the backpack.
Item {
    id: page

    property QtObject controller

    AssetsPageState {
        id: assets
        objectName: "assetsPageState"
        controller: page.controller
    }
    Component.onCompleted: assets.start()

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.canvas
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "我的资产"
    }

    Flickable {
        id: scroller
        objectName: "assetsScroll"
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

            Rectangle {
                objectName: "assetsCoinCard"
                width: parent.width
                height: 104
                radius: 12
                color: Theme.palette.card

                Rectangle {
                    id: badge
                    x: 18
                    anchors.verticalCenter: parent.verticalCenter
                    width: 52
                    height: 52
                    radius: 26
                    color: "#e6a23c"
                    SvgIcon {
                        anchors.centerIn: parent
                        width: 28
                        height: 28
                        source: "icons/coin.svg"
                        color: "white"
                    }
                }
                Column {
                    anchors { left: badge.right; leftMargin: 16; verticalCenter: parent.verticalCenter }
                    spacing: 2
                    Label {
                        objectName: "assetsCoins"
                        text: assets.coinText
                        font.pixelSize: 30
                        font.bold: true
                        color: Theme.palette.ink
                    }
                    Label {
                        text: "喵币余额"
                        font.pixelSize: 13
                        color: Theme.palette.muted
                    }
                }
                SvgIcon {
                    anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
                    width: 56
                    height: 56
                    source: "../../shared_ui/icons/paw.svg"
                    color: Theme.palette.muted
                    opacity: 0.18
                }
            }

            Rectangle {
                objectName: "assetsBackpackCard"
                width: parent.width
                height: backpack.implicitHeight + 32
                radius: 12
                color: Theme.palette.card

                Column {
                    id: backpack
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 10

                    Label {
                        text: "背包道具"
                        font.pixelSize: 16
                        font.bold: true
                        color: Theme.palette.ink
                    }
                    BusyIndicator {
                        objectName: "assetsBackpackLoading"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 28
                        height: 28
                        visible: assets.backpackBody === "loading"
                        running: visible
                    }
                    Column {
                        visible: assets.backpackBody === "error"
                        width: parent.width
                        spacing: 4
                        Label {
                            objectName: "assetsBackpackError"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: assets.backpackError
                            textFormat: Text.PlainText
                            color: Theme.palette.muted
                        }
                        Button {
                            objectName: "assetsBackpackRetry"
                            anchors.horizontalCenter: parent.horizontalCenter
                            flat: true
                            text: "重试"
                            Accessible.name: text
                            Accessible.onPressAction: clicked()
                            onClicked: assets.retry()
                        }
                    }
                    Label {
                        objectName: "assetsBackpackEmpty"
                        visible: assets.backpackBody === "empty"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "背包里还没有道具"
                        color: Theme.palette.muted
                    }
                    Repeater {
                        model: assets.backpackBody === "items" ? assets.rows : []
                        delegate: Column {
                            id: item
                            required property var modelData
                            required property int index
                            objectName: "assetsBackpackRow"
                            width: parent.width
                            spacing: 10
                            Rectangle {
                                visible: item.index > 0
                                width: parent.width
                                height: 1
                                color: Theme.palette.outline
                            }
                            Item {
                                width: parent.width
                                height: 48
                                Rectangle {
                                    id: icon
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 40
                                    height: 40
                                    radius: 20
                                    color: Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g, Theme.palette.brand.b, 0.12)
                                    SvgIcon {
                                        objectName: "assetsBackpackIcon"
                                        anchors.centerIn: parent
                                        width: 22
                                        height: 22
                                        source: "icons/" + item.modelData.icon + ".svg"
                                        color: Theme.palette.brand
                                    }
                                }
                                Column {
                                    anchors { left: icon.right; leftMargin: 12; right: chip.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                                    spacing: 2
                                    Label {
                                        objectName: "assetsBackpackName"
                                        width: parent.width
                                        text: item.modelData.name
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font.bold: true
                                        color: Theme.palette.ink
                                    }
                                    Label {
                                        objectName: "assetsBackpackSubtitle"
                                        width: parent.width
                                        text: item.modelData.subtitle
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font.pixelSize: 12
                                        color: Theme.palette.muted
                                    }
                                }
                                Rectangle {
                                    id: chip
                                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                    width: countLabel.implicitWidth + 16
                                    height: 24
                                    radius: 12
                                    color: Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g, Theme.palette.brand.b, 0.12)
                                    Label {
                                        id: countLabel
                                        objectName: "assetsBackpackCount"
                                        anchors.centerIn: parent
                                        text: item.modelData.countText
                                        color: Theme.palette.brand
                                        font.pixelSize: 12
                                        font.bold: true
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
