import QtQuick
import QtQuick.Controls.Material
import Kelvu

// "导出视频": the finished parts of a download to copy out; it closes with the part numbers chosen, or with
// nothing when dismissed.
BottomSheet {
    id: sheet

    // The part numbers that can be exported, in order.
    property var parts: []

    objectName: "exportPartPicker"

    ExportPartPickerState {
        id: picker
        parts: sheet.parts
    }

    Column {
        width: parent.width
        leftPadding: 20
        rightPadding: 20
        topPadding: 8
        spacing: 12

        Item {
            width: parent.width - 40
            implicitHeight: allToggle.implicitHeight

            SvgIcon {
                id: shareIcon
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                width: 22
                height: 22
                source: Qt.resolvedUrl("icons/share.svg")
                color: Theme.palette.brand
            }
            Label {
                anchors { left: shareIcon.right; leftMargin: 8; right: allToggle.left; rightMargin: 8
                          verticalCenter: parent.verticalCenter }
                text: "导出视频"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.palette.ink
                font.pixelSize: 18
                font.bold: true
            }
            Button {
                id: allToggle
                objectName: "exportAllToggle"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                flat: true
                text: picker.allText
                Material.foreground: Theme.palette.brand
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: picker.toggleAll()
            }
        }

        Label {
            width: parent.width - 40
            text: "选择要导出的分P，将保存到系统视频目录并打开分享面板"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.palette.muted
            font.pixelSize: 12
        }

        Flow {
            width: parent.width - 40
            spacing: 8

            Repeater {
                model: picker.parts

                delegate: DownloadChip {
                    required property var modelData
                    objectName: "exportPartChip"
                    text: "P" + modelData
                    selected: picker.selected.indexOf(modelData) >= 0
                    onClicked: picker.toggle(modelData)
                }
            }
        }

        Button {
            id: submit
            objectName: "exportSubmit"
            width: parent.width - 40
            height: 48
            highlighted: true
            enabled: picker.canSubmit
            text: picker.submitText
            Material.background: Theme.palette.brand
            Accessible.name: text
            Accessible.onPressAction: {
                if (submit.enabled)
                    submit.clicked()
            }
            onClicked: sheet.finish(picker.selected)

            contentItem: Row {
                anchors.centerIn: parent
                spacing: 8
                SvgIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    source: Qt.resolvedUrl("icons/share.svg")
                    color: submit.enabled ? "white" : Theme.palette.muted
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: submit.text
                    textFormat: Text.PlainText
                    color: submit.enabled ? "white" : Theme.palette.muted
                    font.pixelSize: 15
                    font.bold: true
                }
            }
        }
    }
}
