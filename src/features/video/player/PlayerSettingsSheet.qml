import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The inline player's settings in a sheet from the bottom: the panel takes its own height and surface, the
// sheet only dims the page. Each change goes to the player and shows at once in the panel.
Popup {
    id: sheet

    // The KelvuVideoPlayerState that applies the changes.
    property QtObject player
    property double volume: 1
    property double speed: 1
    property string defaultQuality
    property var qualityOptions: []
    property var autoPlay: undefined
    property var result

    objectName: "playerSettingsSheet"
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: parent ? parent.width : 0
    height: panel.implicitHeight
    x: 0
    y: parent ? parent.height - height : 0
    background: null
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }

    enter: Transition {
        NumberAnimation {
            property: "y"
            from: sheet.parent.height
            to: sheet.parent.height - sheet.height
            duration: 180
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation { property: "y"; to: sheet.parent.height; duration: 150; easing.type: Easing.InCubic }
    }

    contentItem: PlayerMoreOverlay {
        id: panel
        presentation: PlayerMorePresentation.Bottom
        screenHeight: sheet.parent ? sheet.parent.height : 0
        volume: sheet.volume
        speed: sheet.speed
        defaultQuality: sheet.defaultQuality
        qualityOptions: sheet.qualityOptions
        autoPlay: sheet.autoPlay
        onVolumeRequested: (value) => {
            sheet.volume = value
            if (sheet.player)
                sheet.player.changeVolume(value)
        }
        onSpeedRequested: (value) => {
            sheet.speed = value
            if (sheet.player)
                sheet.player.changeSpeed(value)
        }
        onDefaultQualityRequested: (label) => {
            sheet.defaultQuality = label
            if (sheet.player)
                sheet.player.changeDefaultQuality(label)
        }
        onAutoPlayRequested: (value) => {
            sheet.autoPlay = value
            if (sheet.player)
                sheet.player.changeAutoPlay(value)
        }
        onCloseRequested: sheet.close()
    }
}
