import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The form of a new or an existing submission, article or video. "保存" checks it and sends it; the page pops
// with true once the service took it.
Item {
    id: page

    property QtObject controller
    property int type: 0
    // Held as text: Qt rounds a JS number into a qint64, which turns odd ids past 2^52 into their neighbour.
    // Empty for a new submission; any other text edits the submission it names, or none.
    property string submissionId: ""

    SubmissionEditorState {
        id: form
        objectName: "submissionEditorState"
        controller: page.controller
        type: page.type
        submissionId: page.submissionId
    }
    Component.onCompleted: form.start()

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.canvas
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: form.pageTitle

        Button {
            objectName: "submissionSave"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            flat: true
            // The text keeps the keys when the bar's button is pressed; Tab still reaches it.
            focusPolicy: Qt.TabFocus
            enabled: form.canSave
            text: form.saving ? "" : "保存"
            font.bold: true
            Material.foreground: Theme.appBarForeground
            Accessible.name: "保存"
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: form.startSave()
            BusyIndicator {
                anchors.centerIn: parent
                width: 18
                height: 18
                visible: form.saving
                running: visible
                Material.accent: Theme.appBarForeground
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "submissionEditorScroll"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: column.height + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 14

            MessageState {
                objectName: "submissionEditorError"
                width: parent.width
                height: 96
                visible: form.detailError !== ""
                text: form.detailError
                retryable: true
                onRetry: form.retryDetail()
            }

            ProgressBar {
                width: parent.width
                visible: form.detailLoading
                indeterminate: true
            }

            VideoPartsCard {
                width: parent.width
                visible: page.type === 1
                editor: form
            }

            TextField {
                objectName: "submissionTitleField"
                width: parent.width
                text: form.title
                placeholderText: "请输入标题（最多 30 字）"
                // Thirty code points may take sixty UTF-16 units; the state cuts the rest.
                maximumLength: 60
                Accessible.name: "标题"
                onTextEdited: form.title = text
                Label {
                    anchors { left: parent.left; bottom: parent.top }
                    text: "标题"
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
            }

            ProgressBar {
                objectName: "submissionCategoryLoading"
                width: parent.width
                visible: !form.categoriesReady
                indeterminate: true
            }
            ComboBox {
                id: category
                objectName: "submissionCategory"
                width: parent.width
                visible: form.categoriesReady
                model: form.categoryNames
                currentIndex: form.categoryIndex
                displayText: currentIndex < 0 ? "选择分类" : currentText
                Accessible.name: "分类"
                onActivated: index => form.chooseCategory(index)
            }

            TextArea {
                id: summary
                objectName: "submissionSummaryField"
                visible: page.type === 1
                width: parent.width
                readonly property real lineHeight: summaryMetrics.lineSpacing
                height: Math.max(3 * lineHeight, Math.min(6 * lineHeight, contentHeight)) + topPadding + bottomPadding
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                placeholderText: "视频简介（纯文本）"
                text: form.body
                onTextChanged: if (visible) form.body = text
                Accessible.name: "简介"
                FontMetrics {
                    id: summaryMetrics
                    font: summary.font
                }
            }

            ArticleBodyEditor {
                width: parent.width
                visible: page.type === 0
                editor: form
            }

            TagEditor {
                width: parent.width
                editor: form
            }

            Row {
                spacing: 12
                Rectangle {
                    objectName: "submissionCoverPreview"
                    visible: form.coverPreviewUrl !== ""
                    width: 64
                    height: 64
                    radius: 8
                    color: Theme.palette.softFill
                    clip: true
                    SvgIcon {
                        anchors.centerIn: parent
                        visible: coverImage.status !== Image.Ready
                        width: 24
                        height: 24
                        source: "../../shared_ui/icons/image.svg"
                        color: Theme.palette.muted
                    }
                    ServicePicture {
                        id: coverImage
                        anchors.fill: parent
                        visible: status === Image.Ready
                        address: form.coverPreviewUrl
                    }
                }
                Button {
                    objectName: "submissionPickCover"
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: !form.coverUploading
                    text: form.coverUploading ? "上传中…" : "从相册选择封面"
                    icon.source: "../../shared_ui/icons/image.svg"
                    Accessible.name: text
                    Accessible.onPressAction: if (enabled) clicked()
                    onClicked: form.startPickCover()
                    background: Rectangle {
                        implicitHeight: 40
                        radius: 6
                        color: "transparent"
                        border.width: 1
                        border.color: Theme.palette.outline
                    }
                    BusyIndicator {
                        anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
                        width: 18
                        height: 18
                        visible: form.coverUploading
                        running: visible
                    }
                }
            }

            TextField {
                objectName: "submissionCoverField"
                width: parent.width
                text: form.cover
                placeholderText: "封面图片路径或 https 链接（视频投稿必填）"
                Accessible.name: "封面"
                onTextEdited: form.cover = text
                Label {
                    anchors { left: parent.left; bottom: parent.top }
                    text: "封面"
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
            }

            Column {
                width: parent.width
                spacing: 2
                Label {
                    text: "版权"
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
                ComboBox {
                    objectName: "submissionCopyright"
                    width: parent.width
                    model: ["原创", "转载", "其他"]
                    currentIndex: form.copyrightIndex
                    Accessible.name: "版权"
                    onActivated: index => form.chooseCopyright(index)
                }
            }

            Switch {
                objectName: "submissionDraft"
                visible: page.type === 0
                text: "仅存草稿，不直接发布"
                checked: form.draft
                Accessible.name: text
                onToggled: form.draft = checked
            }
        }
    }
}
