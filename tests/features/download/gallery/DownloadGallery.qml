import QtQuick
import QtQuick.Controls.Material
import Kelvu

// Every state of the download button and the task card side by side, for screenshots.
Item {
    // DownloadTaskView values; the button also shows one without a task first.
    property var tasks: []

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 24

        Column {
            id: column
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8

            Row {
                spacing: 12

                DownloadButton {
                    objectName: "galleryButton"
                }
                Repeater {
                    model: tasks
                    delegate: DownloadButton {
                        required property var modelData
                        objectName: "galleryButton"
                        task: modelData
                    }
                }
            }
            Flow {
                width: column.width
                spacing: 8

                Repeater {
                    model: tasks
                    delegate: DownloadTaskCard {
                        required property var modelData
                        objectName: "galleryCard"
                        width: (column.width - 8) / 2
                        task: modelData
                    }
                }
            }
        }
    }
}
