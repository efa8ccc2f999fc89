import QtQuick
import QtQuick.Controls.Material
import Kelvu

// "@ 用户": finds a member by name; closes with {mentionId, mentionName}, or with nothing on "取消".
Popup {
    id: dialog

    property QtObject controller
    property var result
    readonly property alias dialogState: searchState

    objectName: "mentionUserDialog"
    modal: true
    Overlay.modal: ModalDim {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    padding: 20

    MentionUserDialogState {
        id: searchState
        controller: dialog.controller
    }
    onOpened: search.forceActiveFocus()

    background: Rectangle {
        color: Theme.palette.card
        radius: 16
    }

    contentItem: Column {
        spacing: 12
        Label {
            text: "@ 用户"
            textFormat: Text.PlainText
            color: Theme.palette.ink
            font.pixelSize: 18
            font.bold: true
        }
        Column {
            width: Math.min(340, dialog.parent ? dialog.parent.width - 88 : 340)
            height: 380
            spacing: 8
            TextField {
                id: search
                objectName: "mentionSearchField"
                width: parent.width
                placeholderText: "搜索用户名"
                leftPadding: 34
                inputMethodHints: Qt.ImhNoPredictiveText
                onTextEdited: searchState.typed(search.text)
                onAccepted: searchState.submitted(search.text)
                SvgIcon {
                    anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
                    width: 20
                    height: 20
                    source: "icons/search.svg"
                    color: Theme.palette.muted
                }
            }
            Item {
                width: parent.width
                height: parent.height - search.height - 8
                BusyIndicator {
                    objectName: "mentionLoading"
                    anchors.centerIn: parent
                    visible: searchState.loading
                    running: visible
                }
                Label {
                    objectName: "mentionMessage"
                    anchors.centerIn: parent
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    visible: !searchState.loading && (searchState.error !== "" || searchState.results.length === 0)
                    text: searchState.error !== "" ? searchState.error : searchState.emptyText
                    textFormat: Text.PlainText
                    color: Theme.palette.muted
                }
                ListView {
                    objectName: "mentionResults"
                    anchors.fill: parent
                    visible: !searchState.loading && searchState.error === "" && searchState.results.length > 0
                    clip: true
                    model: searchState.results
                    delegate: ItemDelegate {
                        id: row
                        focusPolicy: Qt.StrongFocus
                        required property var modelData
                        required property int index
                        objectName: "mentionResult"
                        width: ListView.view.width
                        height: 48
                        Accessible.name: modelData.name
                        Accessible.onPressAction: row.clicked()
                        onClicked: {
                            dialog.result = searchState.pick(row.index)
                            dialog.close()
                        }
                        contentItem: Row {
                            spacing: 10
                            LetterAvatar {
                                anchors.verticalCenter: parent.verticalCenter
                                size: 32
                                name: row.modelData.name
                                fallbackLetter: "U"
                                address: row.modelData.avatar
                                enabled: false
                            }
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                width: row.width - 70
                                text: row.modelData.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Theme.palette.ink
                            }
                        }
                    }
                }
            }
        }
        Button {
            id: cancel
            objectName: "mentionCancel"
            anchors.right: parent.right
            flat: true
            text: "取消"
            Accessible.name: text
            Accessible.onPressAction: cancel.clicked()
            onClicked: dialog.close()
        }
    }
}
