import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The page of a name that is not built yet. It keeps the arguments it was pushed with.
Item {
    id: page

    property string pageName
    property string pageTitle
    property var pageArguments: ({})
    // A tab of the home shell: no bar of its own, the title in the body.
    property bool asTab: false

    PatternBackground {
        anchors.fill: parent
    }

    // Only a pushed page has a bar; a tab never builds one.
    Loader {
        id: bar
        active: !page.asTab
        visible: active
        height: active ? 52 : 0
        anchors { left: parent.left; right: parent.right; top: parent.top }

        sourceComponent: PageBar {
            title: page.pageTitle
        }
    }

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: bar.height / 2
        width: parent.width - 64
        spacing: 10

        Label {
            visible: page.asTab
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.pageTitle
            textFormat: Text.PlainText
            color: Theme.palette.ink
            font.pixelSize: 20
            font.weight: Font.ExtraBold
        }

        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "此页面尚未开放"
            textFormat: Text.PlainText
            color: Theme.palette.muted
        }
    }
}
