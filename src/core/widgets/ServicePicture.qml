import QtQuick
import Kelvu

// A picture from the service: set address and fillMode (PreserveAspectCrop, the default, or
// PreserveAspectFit). It is decoded for the box it is shown in, by default its own size at the screen's pixel
// ratio (set sourceSize for another; a side of 0 leaves that side free), never at more than its own pixels and
// never at more than the box shows, whatever its shape. A refused address loads nothing.
Image {
    id: picture

    property string address
    // Whether the box is known: until then nothing loads.
    property bool sized: width > 0 && height > 0
    // How much of the picture has arrived while it loads, once its length is known; 0 before.
    readonly property real received: load.received

    fillMode: Image.PreserveAspectCrop
    asynchronous: true
    sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
    source: load.source

    PictureLoad {
        id: load
        address: picture.address
        crop: picture.fillMode === Image.PreserveAspectCrop
        sized: picture.sized
    }
}
