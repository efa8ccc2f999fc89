import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// A centred prompt in place of a list that needs a member: an icon in a brand-tinted circle, a bold title, a
// muted line and one filled button. The timeline's following sub-tab and the message center show it while
// nobody is signed in.
Item {
    id: prompt

    // One of the shared icons in src/shared_ui/icons, by file name without ".svg".
    property string iconName: "people"
    property string title
    property string subtitle
    property string buttonText: "登录"

    signal buttonClicked()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(prompt.width - 48, 360)
        spacing: 0

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 72
            implicitHeight: 72
            radius: 36
            color: Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g, Theme.palette.brand.b, 0.12)

            SvgIcon {
                anchors.centerIn: parent
                width: 34
                height: 34
                source: "../../shared_ui/icons/" + prompt.iconName + ".svg"
                color: Theme.palette.brand
            }
        }
        Label {
            objectName: "promptTitle"
            Layout.fillWidth: true
            Layout.topMargin: 16
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: prompt.title
            textFormat: Text.PlainText
            color: Theme.palette.ink
            font.pixelSize: 17
            font.bold: true
        }
        Label {
            objectName: "promptSubtitle"
            Layout.fillWidth: true
            Layout.topMargin: 8
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: prompt.subtitle
            textFormat: Text.PlainText
            color: Theme.palette.muted
            font.pixelSize: 14
        }
        Button {
            id: button
            objectName: "promptButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 18
            text: prompt.buttonText
            highlighted: true
            Material.accent: Theme.palette.brand
            Accessible.name: text
            Accessible.onPressAction: button.clicked()
            onClicked: prompt.buttonClicked()
        }
    }
}
