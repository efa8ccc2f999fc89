import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The byte counter and progress bar of a running download: "512 B / 1.0 KB · 2.0 KB/s" and the percentage,
// or the bytes alone, "--" and a running bar while the total is unknown.
Column {
    id: progress

    property double downloadedBytes: 0
    // 0 or less: unknown.
    property double totalBytes: 0
    // Bytes per second.
    property double speed: 0

    readonly property bool known: totalBytes > 0

    spacing: 6

    Item {
        width: parent.width
        implicitHeight: Math.max(line.implicitHeight, percent.implicitHeight)

        Label {
            id: line
            objectName: "progressLine"
            anchors { left: parent.left; right: percent.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            text: DownloadLabels.progressLineOf(progress.downloadedBytes, progress.totalBytes, progress.speed)
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.palette.muted
            font.pixelSize: 12
        }
        Label {
            id: percent
            objectName: "progressPercent"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            text: DownloadLabels.percentTextOf(progress.downloadedBytes, progress.totalBytes)
            textFormat: Text.PlainText
            color: Theme.palette.brand
            font.pixelSize: 12
            font.bold: true
        }
    }

    ProgressBar {
        id: bar
        objectName: "progressBar"
        width: parent.width
        height: 6
        from: 0
        to: 1
        value: DownloadLabels.progressOfBytes(progress.downloadedBytes, progress.totalBytes)
        indeterminate: !progress.known
        Material.accent: Theme.palette.brand

        background: Rectangle {
            implicitHeight: 6
            radius: 3
            color: Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g, Theme.palette.brand.b, 0.15)
        }
        contentItem: Item {
            implicitHeight: 6
            clip: true

            Rectangle {
                visible: !bar.indeterminate
                width: bar.visualPosition * parent.width
                height: parent.height
                radius: 3
                color: Theme.palette.brand
            }
            // A short stripe running across while the total is unknown.
            Rectangle {
                id: runner
                objectName: "progressRunner"
                visible: bar.indeterminate
                // Off the bar until it runs, so it never stands still as a part done.
                x: -width
                width: parent.width * 0.3
                height: parent.height
                radius: 3
                color: Theme.palette.brand

                NumberAnimation on x {
                    running: runner.visible && bar.visible
                    loops: Animation.Infinite
                    from: -runner.width
                    to: bar.width
                    duration: 1200
                }
            }
        }
    }
}
