import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The sheet of a name that is not built yet. It keeps the arguments it was opened with and closes with
// nothing.
BottomSheet {
    id: sheet

    property string pageName
    property string pageTitle
    property var pageArguments: ({})

    title: pageTitle

    Label {
        width: parent.width
        padding: 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "此页面尚未开放"
        textFormat: Text.PlainText
        color: Theme.palette.muted
    }
}
