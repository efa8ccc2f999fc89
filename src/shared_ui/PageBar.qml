import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The bar of a pushed page: the back button and the page's title.
Rectangle {
    id: bar

    property string title

    implicitHeight: 52
    color: Theme.palette.brand

    IconButton {
        id: back
        objectName: "backButton"
        anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
        iconName: "back"
        toolTip: "返回"
        iconColor: Theme.appBarForeground
        onClicked: Navigator.pop()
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
