import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The daily sign-in: this month's figures and the sign-in button, today's first three in the ranking, the
// month's calendar (a tap on a missed day makes it up) and the awards of accumulated sign-ins. Wider than
// tall, the calendar scrolls alone in a column at the right.
Item {
    id: page

    property QtObject controller
    readonly property bool landscape: page.width > page.height
    readonly property real calendarColumnWidth: Math.max(300, Math.min(460, page.width * 0.42))

    SignPageState {
        id: sign
        objectName: "signPageState"
        controller: page.controller
    }
    Component.onCompleted: sign.start()

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.canvas
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "每日签到"
    }

    component Card: Rectangle {
        default property alias content: inner.data
        width: parent ? parent.width : 0
        height: inner.implicitHeight + 32
        radius: 12
        color: Theme.palette.card
        Column {
            id: inner
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
        }
    }

    component Heading: Label {
        font.pixelSize: 16
        font.bold: true
        color: Theme.palette.ink
    }

    component Figure: Column {
        property string label
        property string value
        spacing: 4
        Label {
            objectName: "signFigure"
            anchors.horizontalCenter: parent.horizontalCenter
            text: parent.value
            font.pixelSize: 24
            font.bold: true
            color: Theme.palette.ink
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: parent.label
            font.pixelSize: 12
            color: Theme.palette.muted
        }
    }

    Component {
        id: statusCard
        Card {
            objectName: "signStatusCard"
            Item {
                width: parent.width
                height: 64
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 20
                    Figure {
                        label: "本月签到"
                        value: sign.monthTimesText
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 1
                        height: 36
                        color: Theme.palette.outline
                    }
                    Figure {
                        label: "累计签到"
                        value: sign.allTimesText
                    }
                }
                Button {
                    id: signButton
                    objectName: "signButton"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    highlighted: true
                    enabled: sign.canSign
                    text: sign.signedToday ? "今日已签到" : "立即签到"
                    icon.source: sign.signing ? "" : (sign.signedToday ? "../../shared_ui/icons/check.svg" : "icons/calendar_edit.svg")
                    icon.width: 18
                    icon.height: 18
                    Accessible.name: text
                    Accessible.onPressAction: if (enabled) clicked()
                    onClicked: sign.startSign()
                    BusyIndicator {
                        anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
                        width: 18
                        height: 18
                        visible: sign.signing
                        running: visible
                        Material.accent: "white"
                    }
                }
            }
            Row {
                objectName: "signInfoError"
                visible: sign.infoError !== ""
                width: parent.width
                spacing: 6
                SvgIcon {
                    width: 16
                    height: 16
                    source: "icons/error.svg"
                    color: Theme.colorScheme.error
                }
                Label {
                    width: parent.width - 22
                    text: sign.infoError
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.colorScheme.error
                    font.pixelSize: 13
                }
            }
        }
    }

    Component {
        id: rankCard
        Card {
            objectName: "signRankCard"
            Item {
                width: parent.width
                height: 36
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    SvgIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        source: "icons/trophy.svg"
                        color: "#e6a23c"
                    }
                    Heading {
                        text: "今日签到排行"
                    }
                }
                Button {
                    objectName: "signFullRank"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    flat: true
                    text: "完整排行"
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                    onClicked: sign.openRankPage()
                }
            }
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: sign.rankBody === "loading"
                running: visible
            }
            Label {
                objectName: "signRankMessage"
                visible: sign.rankBody === "error" || sign.rankBody === "empty"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: sign.rankMessage
                textFormat: Text.PlainText
                color: Theme.palette.muted
            }
            Column {
                visible: sign.rankBody === "rows"
                width: parent.width
                Repeater {
                    model: sign.rankRows
                    delegate: Column {
                        id: rankItem
                        required property var modelData
                        required property int index
                        width: parent.width
                        Rectangle {
                            visible: rankItem.index > 0
                            width: parent.width
                            height: 1
                            color: Theme.palette.outline
                        }
                        SignRankRow {
                            width: parent.width
                            leftPadding: 0
                            rightPadding: 0
                            entry: rankItem.modelData
                            onOpenProfile: userId => sign.openProfile(userId)
                        }
                    }
                }
            }
        }
    }

    Component {
        id: calendarCard
        Card {
            objectName: "signCalendar"
            Item {
                width: parent.width
                height: 24
                Heading {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "本月签到日历"
                }
                Label {
                    objectName: "signMonthTitle"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    text: sign.monthTitle
                    color: Theme.palette.muted
                }
            }
            Grid {
                id: grid
                objectName: "signCalendarGrid"
                width: parent.width
                columns: 7
                rowSpacing: 6
                readonly property real cellWidth: width / 7
                Repeater {
                    model: ["一", "二", "三", "四", "五", "六", "日"]
                    delegate: Label {
                        required property string modelData
                        width: grid.cellWidth
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData
                        color: Theme.palette.muted
                        font.pixelSize: 12
                    }
                }
                Repeater {
                    model: sign.leadingBlanks
                    delegate: Item {
                        width: grid.cellWidth
                        height: 36
                    }
                }
                Repeater {
                    model: sign.days
                    delegate: Item {
                        id: cell
                        required property var modelData
                        objectName: "signDay"
                        width: grid.cellWidth
                        height: 36
                        Rectangle {
                            anchors.centerIn: parent
                            width: 32
                            height: 32
                            radius: 16
                            color: cell.modelData.signed ? "#4fa36c" : "transparent"
                            border.width: cell.modelData.today && !cell.modelData.signed ? 2 : 0
                            border.color: Theme.palette.brand
                            Rectangle {
                                // The soft shadow under a signed day.
                                z: -1
                                visible: cell.modelData.signed
                                anchors.centerIn: parent
                                anchors.verticalCenterOffset: 2
                                width: 36
                                height: 36
                                radius: 18
                                color: "#334fa36c"
                            }
                            Label {
                                anchors.centerIn: parent
                                text: cell.modelData.day
                                font.bold: cell.modelData.signed || cell.modelData.today
                                font.pixelSize: 13
                                color: cell.modelData.signed ? "white"
                                     : cell.modelData.today ? Theme.palette.brand : Theme.palette.muted
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: cell.modelData.tappable
                            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                            onClicked: sign.startSignAgain(cell.modelData.day)
                        }
                        // Only a day that can be signed again acts; the others are the calendar's text.
                        activeFocusOnTab: cell.modelData.tappable
                        Accessible.role: cell.modelData.tappable ? Accessible.Button : Accessible.StaticText
                        Accessible.name: cell.modelData.day + " 日"
                        Accessible.onPressAction: if (cell.modelData.tappable) sign.startSignAgain(cell.modelData.day)
                    }
                }
            }
        }
    }

    Component {
        id: awardsCard
        Card {
            objectName: "signAwardsCard"
            Heading {
                text: "累计签到奖励"
            }
            Label {
                objectName: "signAwardsEmpty"
                visible: sign.awardRows.length === 0
                text: "奖励配置暂未加载"
                color: Theme.palette.muted
            }
            Repeater {
                model: sign.awardRows
                delegate: Item {
                    id: award
                    required property var modelData
                    objectName: "signAwardRow"
                    width: parent.width
                    height: Math.max(28, awardText.implicitHeight)
                    Rectangle {
                        id: tag
                        anchors.verticalCenter: parent.verticalCenter
                        width: tagText.implicitWidth + 16
                        height: 24
                        radius: 6
                        color: Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g, Theme.palette.brand.b, 0.12)
                        Label {
                            id: tagText
                            anchors.centerIn: parent
                            text: award.modelData.label
                            color: Theme.palette.brand
                            font.pixelSize: 12
                        }
                    }
                    Label {
                        id: awardText
                        anchors { left: tag.right; leftMargin: 10; right: check.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        text: award.modelData.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.palette.ink
                    }
                    SvgIcon {
                        id: check
                        objectName: "signAwardReached"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        visible: award.modelData.reached
                        width: 20
                        height: 20
                        source: "../../shared_ui/icons/check.svg"
                        color: "#4fa36c"
                    }
                }
            }
        }
    }

    Flickable {
        id: main
        objectName: "signScroll"
        anchors { left: parent.left; top: bar.bottom; bottom: parent.bottom }
        width: page.landscape ? page.width - page.calendarColumnWidth : page.width
        contentHeight: mainColumn.height + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: mainColumn
            x: 16
            y: 16
            width: main.width - 32
            spacing: 14
            Loader {
                width: parent.width
                sourceComponent: statusCard
            }
            Loader {
                width: parent.width
                sourceComponent: rankCard
            }
            Loader {
                width: parent.width
                active: !page.landscape
                visible: active
                sourceComponent: calendarCard
            }
            Loader {
                width: parent.width
                sourceComponent: awardsCard
            }
        }
    }

    Flickable {
        id: side
        objectName: "signCalendarColumn"
        visible: page.landscape
        anchors { right: parent.right; top: bar.bottom; bottom: parent.bottom }
        width: page.calendarColumnWidth
        contentHeight: sideColumn.height + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: sideColumn
            y: 16
            width: side.width - 16
            Loader {
                width: parent.width
                active: page.landscape
                sourceComponent: calendarCard
            }
        }
    }
}
