import QtQuick
import QtQuick.Controls.Material
import Kelvu

// "下载设置": Wi-Fi only and the number of downloads at a time, applied at once, and the space the
// downloads take.
Item {
    id: page

    // The download engine; the process-wide one when not given.
    property QtObject manager: null

    DownloadSettingsPageState {
        id: settings
        objectName: "downloadSettingsState"
        manager: page.manager
    }

    Component.onCompleted: settings.start()

    PatternBackground {
        anchors.fill: parent
    }

    // An icon in a round badge tinted with the brand colour.
    component Badge: Rectangle {
        property url icon
        width: 40
        height: 40
        radius: 20
        color: Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g, Theme.palette.brand.b, 0.12)

        SvgIcon {
            anchors.centerIn: parent
            width: 22
            height: 22
            source: parent.icon
            color: Theme.palette.brand
        }
    }

    component RowText: Column {
        property alias title: titleLabel.text
        property alias subtitle: subtitleLabel.text
        spacing: 3

        Label {
            id: titleLabel
            width: parent.width
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.palette.ink
            font.pixelSize: 15
            font.bold: true
        }
        Label {
            id: subtitleLabel
            width: parent.width
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.palette.muted
            font.pixelSize: 12
        }
    }

    PageBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "下载设置"
    }

    Flickable {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 16

            Rectangle {
                width: parent.width
                height: policyColumn.implicitHeight
                radius: 14
                color: Theme.palette.card

                Column {
                    id: policyColumn
                    width: parent.width

                    ItemDelegate {
                        id: wifiRow
                        focusPolicy: Qt.StrongFocus
                        objectName: "wifiOnlyRow"
                        width: parent.width
                        height: 76
                        enabled: settings.loaded
                        text: "仅 Wi-Fi 下载"
                        Accessible.name: text
                        Accessible.checkable: true
                        Accessible.checked: settings.wifiOnly
                        Accessible.onPressAction: settings.setWifiOnly(!settings.wifiOnly)
                        onClicked: settings.setWifiOnly(!settings.wifiOnly)

                        contentItem: Item {
                            Badge {
                                id: wifiBadge
                                anchors.verticalCenter: parent.verticalCenter
                                icon: Qt.resolvedUrl("icons/wifi.svg")
                            }
                            RowText {
                                anchors { left: wifiBadge.right; leftMargin: 12; right: wifiSwitch.left; rightMargin: 8
                                          verticalCenter: parent.verticalCenter }
                                title: "仅 Wi-Fi 下载"
                                subtitle: "开启后移动网络下自动暂停下载，新任务需手动确认"
                            }
                            Switch {
                                id: wifiSwitch
                                objectName: "wifiOnlySwitch"
                                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                checked: settings.wifiOnly
                                enabled: settings.loaded
                                Material.accent: Theme.palette.brand
                                Accessible.name: "仅 Wi-Fi 下载"
                                onToggled: {
                                    settings.setWifiOnly(checked)
                                    // The policy shown decides, not the switch's own press.
                                    checked = Qt.binding(() => settings.wifiOnly)
                                }
                            }
                        }
                    }

                    Rectangle {
                        x: 16
                        width: parent.width - 32
                        height: Theme.dividerThickness
                        color: Theme.palette.outline
                    }

                    ItemDelegate {
                        focusPolicy: Qt.StrongFocus
                        objectName: "maxConcurrentRow"
                        width: parent.width
                        height: 76
                        enabled: settings.loaded
                        text: "最大并发下载数"
                        Accessible.name: text + "，" + settings.concurrencyText
                        Accessible.onPressAction: clicked()
                        onClicked: settings.selectMaxConcurrent()

                        contentItem: Item {
                            Badge {
                                id: speedBadge
                                anchors.verticalCenter: parent.verticalCenter
                                icon: Qt.resolvedUrl("icons/speed.svg")
                            }
                            RowText {
                                anchors { left: speedBadge.right; leftMargin: 12; right: chevron.left; rightMargin: 8
                                          verticalCenter: parent.verticalCenter }
                                title: "最大并发下载数"
                                subtitle: settings.concurrencyText
                            }
                            SvgIcon {
                                id: chevron
                                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                width: 20
                                height: 20
                                source: Qt.resolvedUrl("icons/chevron_right.svg")
                                color: Theme.palette.muted
                            }
                        }
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: spaceColumn.implicitHeight + 32
                radius: 14
                color: Theme.palette.card

                Column {
                    id: spaceColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 8

                    Label {
                        text: "下载空间"
                        textFormat: Text.PlainText
                        color: Theme.palette.ink
                        font.pixelSize: 15
                        font.bold: true
                    }
                    Label {
                        objectName: "spaceLine"
                        width: parent.width
                        text: settings.spaceText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.palette.ink
                        font.pixelSize: 14
                    }
                    Label {
                        width: parent.width
                        text: "缓存文件保存在 App 私有目录，删除下载任务会同步清理文件。"
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.palette.muted
                        font.pixelSize: 12
                    }
                }
            }
        }
    }
}
