import QtQuick
import QtQuick.Controls.Material
import Kelvu

// "网络诊断": the seven checks, run one after the other when the user asks; results stay on screen only.
Item {
    id: page

    NetworkDiagnosticsPageState {
        id: diagnostics
        objectName: "diagnosticsState"
    }

    function phaseColor(phase) {
        switch (phase) {
        case "running": return Theme.palette.brand
        case "pass": return "#2E9D4F"
        case "fail": return "#D32F2F"
        default: return "#90A4AE"
        }
    }
    function phaseIcon(phase) {
        switch (phase) {
        case "pass": return Qt.resolvedUrl("icons/check_circle.svg")
        case "fail": return Qt.resolvedUrl("icons/error.svg")
        default: return Qt.resolvedUrl("icons/circle.svg")
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.canvas
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "网络诊断"
    }

    ListView {
        id: list
        objectName: "diagnosticsList"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        clip: true
        spacing: 10
        boundsBehavior: Flickable.StopAtBounds
        model: diagnostics.entries
        topMargin: 16
        bottomMargin: 16

        header: Item {
            width: ListView.view.width
            height: summary.height + 10
            Rectangle {
                id: summary
                width: Math.min(parent.width - 32, 760)
                x: (parent.width - width) / 2
                height: summaryColumn.implicitHeight + 28
                radius: 14
                color: Theme.palette.card

                Column {
                    id: summaryColumn
                    x: 16
                    y: 14
                    width: parent.width - 32
                    spacing: 10
                    Item {
                        width: parent.width
                        height: 24
                        SvgIcon {
                            id: summaryIcon
                            anchors.verticalCenter: parent.verticalCenter
                            width: 22
                            height: 22
                            source: Qt.resolvedUrl("icons/network_check.svg")
                            color: Theme.palette.brand
                        }
                        Label {
                            anchors { left: summaryIcon.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
                            text: "检测结果总览"
                            textFormat: Text.PlainText
                            color: Theme.palette.ink
                            font.bold: true
                            font.pixelSize: 15
                        }
                        Label {
                            objectName: "diagnosticsSummary"
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            text: diagnostics.summaryText
                            textFormat: Text.PlainText
                            color: diagnostics.running ? Theme.palette.brand : Theme.palette.muted
                            font.bold: true
                            font.pixelSize: 14
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Theme.palette.outline
                    }
                    Label {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: diagnostics.deviceInfo
                        textFormat: Text.PlainText
                        color: Theme.palette.muted
                        font.pixelSize: 12
                    }
                    Label {
                        objectName: "diagnosticsVersionLine"
                        width: parent.width
                        text: diagnostics.versionLine
                        textFormat: Text.PlainText
                        color: Theme.palette.muted
                        font.pixelSize: 12
                    }
                    Button {
                        id: runButton
                        objectName: "diagnosticsRun"
                        width: parent.width
                        highlighted: true
                        enabled: !diagnostics.running
                        text: diagnostics.running ? "检测中…" : (diagnostics.hasRun ? "重新检测" : "开始检测")
                        icon.source: diagnostics.running ? "" : Qt.resolvedUrl(diagnostics.hasRun ? "icons/refresh.svg" : "icons/play.svg")
                        icon.width: 18
                        icon.height: 18
                        Material.accent: Theme.palette.brand
                        Accessible.name: text
                        Accessible.onPressAction: if (enabled) clicked()
                        onClicked: diagnostics.startRun()
                        BusyIndicator {
                            anchors { verticalCenter: parent.verticalCenter; right: parent.horizontalCenter; rightMargin: 40 }
                            width: 20
                            height: 20
                            visible: diagnostics.running
                            running: visible
                        }
                    }
                }
            }
        }

        delegate: Item {
            id: card
            required property var modelData
            required property int index
            objectName: "diagnosticEntry"
            width: ListView.view.width
            height: box.height

            Rectangle {
                id: box
                width: Math.min(parent.width - 32, 760)
                x: (parent.width - width) / 2
                height: Math.max(64, entryColumn.implicitHeight + 24)
                radius: 14
                color: Theme.palette.card

                Rectangle {
                    id: phaseBadge
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    radius: 20
                    readonly property color tint: page.phaseColor(card.modelData.phase)
                    color: Qt.rgba(tint.r, tint.g, tint.b, 0.11)
                    SvgIcon {
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        visible: card.modelData.phase !== "running"
                        source: page.phaseIcon(card.modelData.phase)
                        color: phaseBadge.tint
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 26
                        height: 26
                        visible: card.modelData.phase === "running"
                        running: visible
                        Material.accent: Theme.palette.brand
                    }
                }
                Column {
                    id: entryColumn
                    anchors { left: phaseBadge.right; leftMargin: 12; right: elapsedLabel.left; rightMargin: 8
                              verticalCenter: parent.verticalCenter }
                    spacing: 3
                    Label {
                        width: parent.width
                        text: card.modelData.title
                        textFormat: Text.PlainText
                        color: Theme.palette.ink
                        font.bold: true
                        font.pixelSize: 15
                    }
                    Label {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: card.modelData.description
                        textFormat: Text.PlainText
                        color: Theme.palette.muted
                        font.pixelSize: 12
                    }
                    Label {
                        objectName: "diagnosticDetail"
                        width: parent.width
                        visible: card.modelData.detail !== ""
                        wrapMode: Text.Wrap
                        text: card.modelData.detail
                        textFormat: Text.PlainText
                        color: card.modelData.phase === "fail" ? "#B71C1C" : Theme.palette.muted
                        font.pixelSize: 12
                    }
                }
                Label {
                    id: elapsedLabel
                    objectName: "diagnosticElapsed"
                    anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                    text: card.modelData.elapsed
                    textFormat: Text.PlainText
                    color: phaseBadge.tint
                    font.bold: true
                    font.pixelSize: 13
                }
            }
        }

        footer: Label {
            width: ListView.view.width
            topPadding: 12
            leftPadding: 20
            rightPadding: 20
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "诊断均为只读探测，不收集任何数据；结果仅用于排查网络问题。"
            textFormat: Text.PlainText
            color: Theme.palette.muted
            font.pixelSize: 11
        }
    }
}
