import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The download picker "下载视频", opened through DownloadPickerSheet.show: one quality, the parts to fetch,
// the size estimate and the button that queues, resumes or retries. While the download page is pushed above
// it from "下载管理", it steps aside and comes back when that page is popped.
BottomSheet {
    id: sheet

    property QtObject manager: null
    // Held as text: Qt rounds a JS number into a qint64, which turns odd ids past 2^52 into their neighbour.
    property string videoId: "0"
    property string videoTitle
    property string cover
    property var qualities: []
    property var initialQuality
    // The download page covers it.
    property bool covered: false

    objectName: "downloadPicker"
    modal: !covered
    dim: !covered
    closePolicy: covered ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    y: parent ? (covered ? parent.height : parent.height - height) : 0

    DownloadPickerState {
        id: picker
        objectName: "downloadPickerState"
        manager: sheet.manager
        videoId: sheet.videoId
        title: sheet.videoTitle
        cover: sheet.cover
        qualities: sheet.qualities
        initialQuality: sheet.initialQuality
        onCloseRequested: sheet.close()
    }

    Component.onCompleted: picker.start()

    Connections {
        target: AppRouteObserver
        function onCovered(page) {
            if (page === sheet)
                sheet.covered = true
        }
        function onUncovered(page) {
            if (page === sheet)
                sheet.covered = false
        }
    }

    component SectionLabel: Label {
        textFormat: Text.PlainText
        color: Theme.palette.muted
        font.pixelSize: 12
        font.bold: true
    }

    Column {
        width: parent.width
        leftPadding: 20
        rightPadding: 20
        topPadding: 8
        spacing: 12

        Item {
            width: parent.width - 40
            implicitHeight: manage.implicitHeight

            SvgIcon {
                id: headerIcon
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                width: 24
                height: 24
                source: Qt.resolvedUrl("icons/download.svg")
                color: Theme.palette.brand
            }
            Label {
                anchors { left: headerIcon.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
                text: "下载视频"
                textFormat: Text.PlainText
                color: Theme.palette.ink
                font.pixelSize: 18
                font.bold: true
            }
            Button {
                id: manage
                objectName: "openDownloads"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                flat: true
                text: "下载管理"
                Material.foreground: Theme.palette.brand
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: picker.openDownloads()
            }
        }

        SectionLabel {
            text: "清晰度"
        }
        Flow {
            width: parent.width - 40
            spacing: 8

            Repeater {
                model: picker.qualityChips

                delegate: DownloadChip {
                    required property var modelData
                    objectName: "qualityChip"
                    text: modelData.label
                    selected: modelData.selected
                    onClicked: picker.selectQuality(modelData.key)
                }
            }
        }

        Item {
            width: parent.width - 40
            implicitHeight: Math.max(partsLabel.implicitHeight, allToggle.visible ? allToggle.implicitHeight : 0)

            SectionLabel {
                id: partsLabel
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                text: "选择分P"
            }
            Button {
                id: allToggle
                objectName: "allPartsToggle"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                visible: picker.showsAllToggle
                flat: true
                topInset: 0
                bottomInset: 0
                text: picker.allToggleText
                Material.foreground: Theme.palette.brand
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: picker.toggleAll()
            }
        }
        Flow {
            width: parent.width - 40
            spacing: 8

            Repeater {
                model: picker.partChips

                delegate: DownloadChip {
                    required property var modelData
                    objectName: "partChip"
                    text: modelData.text
                    selected: modelData.selected
                    fixed: !modelData.selectable
                    success: modelData.completed
                    onClicked: picker.togglePart(modelData.part)
                }
            }
        }

        Row {
            spacing: 6

            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                source: Qt.resolvedUrl("icons/ruler.svg")
                color: Theme.palette.muted
            }
            Label {
                objectName: "sizeLine"
                anchors.verticalCenter: parent.verticalCenter
                text: picker.sizeText
                textFormat: Text.PlainText
                color: Theme.palette.muted
                font.pixelSize: 13
            }
        }

        Label {
            objectName: "pickerError"
            width: parent.width - 40
            visible: text !== ""
            text: picker.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colorScheme.error
            font.pixelSize: 13
        }

        Button {
            id: submit
            objectName: "pickerSubmit"
            width: parent.width - 40
            height: 48
            highlighted: true
            enabled: picker.buttonEnabled
            text: picker.buttonLabel
            Material.background: Theme.palette.brand
            Accessible.name: text
            Accessible.onPressAction: {
                if (submit.enabled)
                    submit.clicked()
            }
            onClicked: picker.submit()

            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: 8

                    Item {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20

                        SvgIcon {
                            anchors.fill: parent
                            visible: !picker.submitting
                            source: Qt.resolvedUrl("icons/download.svg")
                            color: "white"
                        }
                        BusyIndicator {
                            anchors.fill: parent
                            padding: 0
                            visible: picker.submitting
                            running: visible
                            Material.accent: "white"
                        }
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: submit.text
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 15
                        font.bold: true
                    }
                }
            }
        }
    }
}
