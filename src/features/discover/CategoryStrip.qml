import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A horizontally scrolling row of category chips. While the list loads with nothing held it says
// "正在加载分区…"; a failed load leaves the saying to the section below. Tapping any chip, the selected one
// too, reports its category.
ListView {
    id: strip

    // A CategoryListModel.
    property var categories
    // The selected category's id, or null.
    property var selectedId: null
    // The id as text: Qt rounds a JS number into a qint64, which turns odd ids past 2^52 into their neighbour.
    signal categorySelected(string categoryId)

    objectName: "categoryStrip"
    implicitHeight: 48
    orientation: ListView.Horizontal
    spacing: 8
    leftMargin: 12
    rightMargin: 12
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: categories

    delegate: CategoryChip {
        required property var categoryId
        required property string name
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        text: name
        selected: categoryId === strip.selectedId
        onClicked: strip.categorySelected(categoryId)
    }

    Label {
        objectName: "categoriesLoading"
        visible: strip.count === 0 && (strip.categories?.loading ?? false)
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        text: "正在加载分区…"
        textFormat: Text.PlainText
        color: Theme.palette.muted
        font.pixelSize: 13
    }
}
