import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// Finds articles and videos, or users, by a keyword: the field, the type chips with the filter toggle, the
// filter panel, and the controller's results of the chosen kind.
Item {
    id: page

    // The app controller, as the page is pushed.
    property QtObject controller
    readonly property alias pageState: search

    // The field has the keyboard as soon as the page shows.
    StackView.onActivated: field.forceActiveFocus()
    // Esc folds the filter panel before it leaves the page; in the field it leaves the field first.
    Keys.onEscapePressed: (event) => {
        event.accepted = search.panelExpanded && !field.activeFocus
        if (event.accepted)
            search.togglePanel()
    }

    SearchPageState {
        id: search
        objectName: "searchPageState"
        controller: page.controller
        text: field.text
    }

    PatternBackground {
        anchors.fill: parent
    }

    component Chip: AbstractButton {
        id: chip
        property bool selected: false
        property bool compact: false
        implicitHeight: compact ? 28 : 32
        implicitWidth: chipLabel.implicitWidth + (compact ? 16 : 24)
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: chip.clicked()

        background: Rectangle {
            radius: height / 2
            color: chip.compact ? "transparent"
                 : chip.selected ? Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g, Theme.palette.brand.b, 0.14)
                 : Theme.palette.card
            border.width: chip.visualFocus ? 2 : (chip.compact ? 0 : Theme.dividerThickness)
            border.color: chip.visualFocus || chip.selected ? Theme.palette.brand : Theme.palette.outline
        }
        contentItem: Label {
            id: chipLabel
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: chip.text
            textFormat: Text.PlainText
            color: chip.selected ? Theme.palette.brand : Theme.palette.muted
            font.pixelSize: chip.compact ? 13 : 14
            font.bold: chip.selected
        }
    }

    component FilterRow: RowLayout {
        id: row
        property string label
        property int selected
        property var options: []
        signal picked(int value)
        spacing: 0

        Label {
            Layout.preferredWidth: 72
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 5
            text: row.label
            textFormat: Text.PlainText
            color: Theme.palette.ink
            font.pixelSize: 13
        }
        Flow {
            Layout.fillWidth: true
            spacing: 4
            Repeater {
                model: row.options
                delegate: Chip {
                    required property var modelData
                    objectName: "filterOption"
                    compact: true
                    text: modelData.label
                    selected: modelData.value === row.selected
                    onClicked: row.picked(modelData.value)
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageBar {
            Layout.fillWidth: true
            title: "搜索"
        }

        TextField {
            id: field
            objectName: "searchField"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 10
            focus: true
            placeholderText: "搜索文章、视频和用户"
            leftPadding: 40
            rightPadding: 48
            inputMethodHints: Qt.ImhNoPredictiveText
            EnterKey.type: Qt.EnterKeySearch
            Accessible.name: placeholderText
            onAccepted: search.submit(text)
            Component.onCompleted: forceActiveFocus()

            SvgIcon {
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                width: 20
                height: 20
                source: "../../shared_ui/icons/search.svg"
                color: Theme.palette.muted
            }
            IconButton {
                objectName: "searchSubmit"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                iconName: "arrow_forward"
                toolTip: "搜索"
                iconColor: Theme.palette.brand
                onClicked: search.searchText()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 4
            Layout.topMargin: 8
            spacing: 4

            ListView {
                objectName: "searchTypes"
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                orientation: ListView.Horizontal
                spacing: 8
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: search.typeOptions
                delegate: Chip {
                    required property var modelData
                    objectName: "searchType"
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    text: modelData.label
                    selected: modelData.value === search.type
                    onClicked: search.selectType(modelData.value)
                }
            }
            IconButton {
                objectName: "filterToggle"
                visible: !search.users
                iconName: "expand_more"
                toolTip: search.panelExpanded ? "收起筛选" : "展开筛选"
                iconRotation: search.panelExpanded ? 180 : 0
                Behavior on iconRotation { NumberAnimation { duration: 180 } }
                onClicked: search.togglePanel()
            }
        }

        ColumnLayout {
            objectName: "searchFilters"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 12
            Layout.topMargin: 4
            visible: !search.users && search.panelExpanded
            spacing: 6

            FilterRow {
                objectName: "fieldRow"
                Layout.fillWidth: true
                label: "搜索字段"
                selected: search.field
                options: search.fieldOptions
                onPicked: value => search.selectField(value)
            }
            FilterRow {
                objectName: "sortRow"
                Layout.fillWidth: true
                label: "排序方式"
                selected: search.sort
                options: search.sortOptions
                onPicked: value => search.selectSort(value)
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 6

            ContentGrid {
                objectName: "searchGrid"
                anchors.fill: parent
                visible: !search.users
                controller: page.controller
                items: page.controller ? page.controller.searchItems : null
                loading: items ? items.loading : false
                error: items ? items.error : ""
                hasError: items ? items.hasError : false
                emptyText: "输入关键词，寻找同好"
                pages: true
                loadingMore: items ? items.loadingMore : false
                hasMore: items ? !items.atEnd : false
                retryable: true
                onLoadMore: search.loadMore()
                onRetry: search.searchText()
            }

            PagedList {
                id: users
                objectName: "userResults"
                anchors.fill: parent
                visible: search.users
                items: page.controller ? page.controller.userSearchItems : null
                emptyText: "输入用户名，寻找同好"
                moreText: "继续下滑加载"
                extent: 300
                scrollLoads: hasMore && !hasError && !loadingMore
                spacing: 0
                retryable: true
                onLoadMore: search.loadMore()
                onRetry: search.searchText()

                delegate: AbstractButton {
                    id: userRow
                    required property int index
                    required property var user
                    objectName: "userRow"
                    width: ListView.view ? ListView.view.width : 0
                    implicitHeight: 64
                    text: user.name
                    Accessible.name: user.name !== "" ? user.name : "U"
                    Accessible.onPressAction: userRow.clicked()
                    onClicked: search.openUser(user)

                    background: Rectangle {
                        color: userRow.down ? Theme.palette.softFill : Theme.palette.card
                        border.width: userRow.visualFocus ? 2 : 0
                        border.color: Theme.palette.brand
                        // Between two rows, indented past the avatar.
                        Rectangle {
                            visible: userRow.index > 0
                            anchors { left: parent.left; leftMargin: 68; right: parent.right; top: parent.top }
                            height: Theme.dividerThickness
                            color: Theme.palette.outline
                        }
                    }
                    contentItem: RowLayout {
                        spacing: 12
                        LetterAvatar {
                            objectName: "userAvatar"
                            Layout.leftMargin: 16
                            enabled: false
                            name: userRow.user.name
                            address: userRow.user.avatar
                            fallbackLetter: "U"
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.rightMargin: 16
                            spacing: 2
                            Label {
                                objectName: "userName"
                                Layout.fillWidth: true
                                text: userRow.user.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Theme.palette.ink
                                font.pixelSize: 15
                                font.bold: true
                            }
                            Label {
                                objectName: "userBio"
                                Layout.fillWidth: true
                                visible: text !== ""
                                text: userRow.user.bio
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Theme.palette.muted
                                font.pixelSize: 13
                            }
                        }
                    }
                }
            }
        }
    }
}
