import QtQuick
import QtQuick.Controls.Material
import Kelvu

// "默认清晰度": closes with the quality tapped ("" is automatic), or with nothing when dismissed.
BottomSheet {
    id: sheet

    property string current

    title: "默认清晰度"
    maxHeightRatio: 0.6

    Column {
        width: parent.width

        Repeater {
            model: ["", "360p", "480p", "540p", "720p", "1080p"]

            delegate: ItemDelegate {
                id: row
                focusPolicy: Qt.StrongFocus
                required property int index
                required property string modelData
                readonly property bool chosen: modelData === sheet.current
                objectName: "quality_" + (modelData === "" ? "auto" : modelData)
                width: parent.width
                height: 50
                text: modelData === "" ? "自动" : modelData
                Accessible.name: text
                Accessible.checkable: true
                Accessible.checked: chosen
                Accessible.onPressAction: row.clicked()
                onClicked: sheet.finish(modelData)

                contentItem: Item {
                    Label {
                        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                        text: row.text
                        textFormat: Text.PlainText
                        color: Theme.palette.ink
                        font.pixelSize: 15
                    }
                    SvgIcon {
                        objectName: "qualityCheck"
                        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        width: 20
                        height: 20
                        visible: row.chosen
                        source: Qt.resolvedUrl("icons/check.svg")
                        color: Theme.palette.brand
                    }
                }
            }
        }
    }
}
