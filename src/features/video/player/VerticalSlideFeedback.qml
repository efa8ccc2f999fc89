import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The level chip of a vertical slide: brightness or volume, and the level in percent.
Rectangle {
    id: chip

    property bool isBrightness: false
    property real value: 0
    // "亮度 70%", "音量 0%".
    property string text

    implicitWidth: row.implicitWidth + 32
    implicitHeight: 48
    radius: 14
    color: Qt.rgba(0, 0, 0, 0.87)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8

        SvgIcon {
            objectName: "slideFeedbackIcon"
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            color: "white"
            source: Qt.resolvedUrl(chip.isBrightness ? "../icons/brightness.svg"
                                                     : chip.value === 0 ? "../icons/volume_off.svg"
                                                                        : "../icons/volume_up.svg")
        }
        Label {
            objectName: "slideFeedbackText"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            color: "white"
            font.bold: true
            font.pixelSize: 15
        }
    }
}
