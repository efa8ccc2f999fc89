import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The floating comment composer over the page's bottom edge: a round send button in the corner while
// collapsed, a bar of at most 760 px with the input, the tools and the send button while open. One animated
// value drives the surface from the one form to the other.
Item {
    id: composer

    property QtObject controller
    property var commentAreaId
    property bool collapsed: true
    readonly property alias composerState: bar
    readonly property alias input: input
    signal expand()
    signal posted()

    // 0 the circle, 1 the bar; at its target without animation when first shown.
    property real progress: collapsed ? 0 : 1
    Behavior on progress {
        id: progressAnimation
        enabled: false
        NumberAnimation { duration: 260; easing.type: Easing.OutCubic }
    }
    Component.onCompleted: {
        progressAnimation.enabled = true
        // "评论已发布" and "发布失败：…" stand above what they are about.
        NoticeHost.keepClear(composer)
    }

    readonly property real margin: 8
    readonly property real areaWidth: width - 2 * margin
    readonly property real barWidth: bar.barWidth(areaWidth)
    readonly property bool toolsInline: bar.toolsInline(barWidth)
    readonly property bool showToolRow: !toolsInline && input.inputFocused && !collapsed
    readonly property real contentHeight: content.implicitHeight
    readonly property rect surface: bar.surfaceRect(areaWidth, contentHeight, progress, barWidth)

    // After the frame that opened it: a collapsed composer's input takes no focus.
    function focusInput() { Qt.callLater(() => input.inputState.requestFocus()) }

    objectName: "commentComposerBar"
    implicitHeight: contentHeight + 2 * margin
    height: implicitHeight

    CommentComposerBarState {
        id: bar
        controller: composer.controller
        commentAreaId: composer.commentAreaId
        input: input.inputState
        onPosted: composer.posted()
    }

    Item {
        id: area
        x: composer.margin
        y: composer.margin
        width: composer.areaWidth
        height: composer.contentHeight

        // A soft shadow under the surface.
        Repeater {
            model: 3
            Rectangle {
                required property int index
                x: composer.surface.x - index * 1.5
                y: composer.surface.y - index + 2
                width: composer.surface.width + index * 3
                height: composer.surface.height + index * 2
                radius: bar.surfaceRadius(composer.progress) + index
                color: "black"
                opacity: 0.08
            }
        }
        Rectangle {
            id: surfaceShape
            objectName: "comment-composer-surface"
            x: composer.surface.x
            y: composer.surface.y
            width: composer.surface.width
            height: composer.surface.height
            radius: bar.surfaceRadius(composer.progress)
            color: Theme.colorScheme.surface
            border.width: 1
            border.color: Qt.rgba(Theme.colorScheme.outlineVariant.r, Theme.colorScheme.outlineVariant.g,
                                  Theme.colorScheme.outlineVariant.b, 179 / 255)
        }

        // The content, clipped to the surface.
        Item {
            id: clipper
            objectName: "comment-composer-clip"
            x: composer.surface.x
            y: composer.surface.y
            width: composer.surface.width
            height: composer.surface.height
            clip: true

            Item {
                id: content
                // Between the bottom-right corner and the bottom centre, with the surface.
                x: (area.width - composer.barWidth) / 2 * composer.progress + (area.width - composer.barWidth) * (1 - composer.progress) - clipper.x
                y: clipper.height - height
                width: composer.barWidth
                height: implicitHeight
                implicitHeight: Math.max(56, column.implicitHeight)

                Column {
                    id: column
                    x: 6
                    width: parent.width - 6
                    anchors.bottom: parent.bottom

                    Row {
                        id: mainRow
                        width: parent.width
                        Row {
                            id: inlineTools
                            visible: composer.toolsInline
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 4
                            opacity: composer.progress
                            ToolButtons { inputState: input.inputState; controller: composer.controller }
                        }
                        Item {
                            width: mainRow.width - (inlineTools.visible ? inlineTools.width : 0) - 62
                            height: input.height + 8
                            anchors.bottom: parent.bottom
                            opacity: composer.progress
                            InlineEmojiInput {
                                id: input
                                objectName: "composerInput"
                                y: 4
                                width: parent.width
                                color: "transparent"
                                hint: "说点什么…"
                                fontSize: 15
                                controller: composer.controller
                                searchesUsers: true
                                uploadsImages: true
                                enabled: !composer.collapsed
                            }
                        }
                        Item { width: 6; height: 1 }
                        Item {
                            width: 56
                            height: 56
                            anchors.bottom: parent.bottom
                            RoundButton {
                                id: send
                                objectName: "comment-composer-send"
                                anchors.centerIn: parent
                                width: 48
                                height: 48
                                padding: 0
                                topInset: 0
                                bottomInset: 0
                                leftInset: 0
                                rightInset: 0
                                highlighted: true
                                Material.accent: Theme.colorScheme.primary
                                enabled: composer.collapsed || !bar.sending
                                readonly property string toolTipText: composer.collapsed ? "展开评论输入框" : "发布评论"
                                Accessible.name: toolTipText
                                Accessible.onPressAction: if (send.enabled) send.clicked()
                                ToolTip.visible: send.hovered
                                ToolTip.text: toolTipText
                                onClicked: composer.collapsed ? composer.expand() : bar.submit()
                                contentItem: Item {
                                    SvgIcon {
                                        anchors.centerIn: parent
                                        width: 22
                                        height: 22
                                        visible: !(bar.sending && !composer.collapsed)
                                        source: "../icons/send.svg"
                                        color: Theme.colorScheme.onPrimary
                                    }
                                    BusyIndicator {
                                        anchors.centerIn: parent
                                        width: 26
                                        height: 26
                                        visible: bar.sending && !composer.collapsed
                                        running: visible
                                        Material.accent: Theme.colorScheme.onPrimary
                                    }
                                }
                            }
                        }
                    }
                    Row {
                        id: toolRow
                        objectName: "composerToolRow"
                        // Grows and shrinks with the column, anchored at its bottom.
                        height: composer.showToolRow ? implicitHeight : 0
                        visible: height > 0
                        clip: true
                        Behavior on height {
                            NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
                        }
                        ToolButtons { inputState: input.inputState; controller: composer.controller }
                    }
                }
            }
        }
    }

    // A click leaves the keys with the input; Tab still reaches them.
    component ToolButtons: Row {
        id: tools
        property QtObject inputState
        property QtObject controller
        IconButton {
            objectName: "imageButton"
            iconName: "image"
            iconColor: Theme.colorScheme.primary
            toolTip: "添加图片"
            focusPolicy: Qt.TabFocus
            onClicked: tools.inputState.pickImage()
        }
        IconButton {
            objectName: "mentionButton"
            iconSource: Qt.resolvedUrl("../icons/alternate_email.svg")
            iconColor: Theme.colorScheme.primary
            toolTip: "@ 用户"
            focusPolicy: Qt.TabFocus
            onClicked: MentionPicker.pick(tools.controller, tools.inputState)
        }
        IconButton {
            objectName: "emojiButton"
            iconName: "smile"
            iconColor: Theme.colorScheme.primary
            toolTip: "表情包"
            focusPolicy: Qt.TabFocus
            onClicked: tools.inputState.pickEmoji()
        }
    }
}
