import QtQuick
import Kelvu

// A page's background under its content: the holder's image, scaled to cover and drawn at its opacity, or
// the diamond pattern when there is no image to show.
Item {
    id: background

    default property alias content: contentArea.data

    PatternBackgroundState {
        id: layer
        item: background
    }

    DiamondPatternPainter {
        anchors.fill: parent
        visible: layer.showPattern
        lineColor: Theme.palette.outline
    }

    Image {
        anchors.fill: parent
        visible: !layer.showPattern
        source: layer.shownSource
        opacity: layer.imageOpacity
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }

    // Loads the requested file out of sight, so the previous image stays until the new one has decoded.
    Image {
        visible: false
        source: layer.requestedSource
        asynchronous: true
        onStatusChanged: {
            if (status === Image.Ready)
                layer.imageLoaded(source, true)
            else if (status === Image.Error)
                layer.imageLoaded(source, false)
        }
    }

    Item {
        id: contentArea
        anchors.fill: parent
    }
}
