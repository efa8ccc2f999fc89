import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A page for the tests of the page harness and the shared dialogs: a field, a control to hold, the QML ways
// of asking, and a long list.
Item {
    id: probe

    property string accepted
    property int clicks: 0
    property int holds: 0
    property var answer
    property var chosen
    property int rowTapped: -1

    Column {
        id: controls
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 8

        TextField {
            objectName: "probeField"
            width: 320
            onAccepted: probe.accepted = text
        }
        Row {
            spacing: 8

            Button {
                objectName: "probeHold"
                text: "按住"
                onClicked: probe.clicks++
                onPressAndHold: probe.holds++
            }
            Button {
                objectName: "probeNotice"
                text: "提示"
                onClicked: NoticeHost.show("来自页面的提示")
            }
            Button {
                objectName: "probeConfirm"
                text: "确认"
                onClicked: Dialogs.startConfirm({ title: "删除草稿", message: "删除后无法恢复。", confirmText: "删除",
                                                  destructive: true }).finished.connect(yes => probe.answer = yes)
            }
            Button {
                objectName: "probeChoose"
                text: "选择"
                onClicked: Dialogs.startChoose("排序", [{ text: "最新", value: "new" }, { text: "最热", value: "hot" }])
                               .finished.connect(value => probe.chosen = value)
            }
        }
    }

    ListView {
        objectName: "probeList"
        anchors { left: parent.left; right: parent.right; top: controls.bottom; bottom: parent.bottom; topMargin: 8 }
        clip: true
        model: 200
        delegate: ItemDelegate {
            required property int index
            width: ListView.view.width
            height: 48
            text: "第 " + (index + 1) + " 行"
            onClicked: probe.rowTapped = index
        }
    }
}
