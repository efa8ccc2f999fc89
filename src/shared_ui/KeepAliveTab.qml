import QtQuick

// A sub-page of a tab. Its holder builds every sub-page once and never unloads one that scrolls out of
// sight, so the sub-page keeps its list and scroll position.
Item {
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }
}
