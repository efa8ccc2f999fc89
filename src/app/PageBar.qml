import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The bar of a pushed page: the back button and the page's title.
Rectangle {
    id: bar

    property string title

    implicitHeight: 52
    color: Theme.palette.brand

    ToolButton {
        id: back
        objectName: "backButton"
        anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
        onClicked: Navigator.pop()
        ToolTip.visible: hovered
        ToolTip.text: "返回"
        Accessible.name: "返回"

        SvgIcon {
            anchors.centerIn: parent
            width: 22
            height: 22
            source: "icons/back.svg"
            color: Theme.appBarForeground
        }
    }

    Label {
        objectName: "pageTitle"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 2 * (back.width + 8))
        text: bar.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.appBarForeground
        font.pixelSize: 18
        font.bold: true
    }
}
