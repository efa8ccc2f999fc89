import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import QtQuick.Layouts
import Kelvu

// The strip over every page while a renderer is connected: what is cast and where, play/pause and exit. It
// takes no space without a renderer, and nothing in this client connects one.
Item {
    id: bar

    // A tap on the strip; the shell opens the remote control.
    signal openRequested()

    visible: DlnaCastController.connected
    implicitHeight: visible ? 62 : 0

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Theme.colorScheme.surfaceVariant
        layer.enabled: bar.visible
        layer.effect: ElevationEffect { elevation: 12 }
    }
    // The buttons take their own taps.
    TapHandler {
        onTapped: bar.openRequested()
    }

    RowLayout {
        anchors { fill: parent; leftMargin: 16; rightMargin: 6 }
        spacing: 10

        SvgIcon {
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            source: "icons/cast_connected.svg"
            color: Theme.colorScheme.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "castTitle"
                Layout.fillWidth: true
                text: DlnaCastController.title
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                font.weight: Font.Medium
                color: Theme.colorScheme.onSurface
            }
            Label {
                objectName: "castTarget"
                Layout.fillWidth: true
                text: "正在投屏到 " + DlnaCastController.deviceName
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: 12
                color: Theme.colorScheme.onSurfaceVariant
            }
        }
        MediaIconButton {
            objectName: "castPlayPause"
            iconName: DlnaCastController.playing ? "pause" : "play"
            tip: DlnaCastController.playing ? "暂停" : "播放"
            iconColor: Theme.colorScheme.onSurface
            onClicked: DlnaCastController.startPlayOrPause()
        }
        MediaIconButton {
            objectName: "castExit"
            iconName: "close"
            tip: "退出投屏"
            iconColor: Theme.colorScheme.onSurface
            onClicked: DlnaCastController.startDisconnect()
        }
    }
}
