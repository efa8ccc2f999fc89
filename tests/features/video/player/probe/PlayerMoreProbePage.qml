import QtQuick
import Kelvu

// A black player area holding the settings panel over it, as the full-screen and local players place it; it
// records what the panel asks.
Rectangle {
    id: probe

    property double volume: 0.4
    property double speed: 1
    property var asked: []
    property int closes: 0
    property int playerTaps: 0

    color: "black"

    MouseArea {
        anchors.fill: parent
        onClicked: probe.playerTaps += 1
    }

    PlayerMoreOverlay {
        anchors.fill: parent
        presentation: PlayerMorePresentation.Side
        volume: probe.volume
        speed: probe.speed
        qualityOptions: ["1080P", "720P"]
        defaultQuality: "720P"
        autoPlay: true
        onVolumeRequested: (value) => { probe.asked = probe.asked.concat(["volume " + value]); probe.volume = value }
        onSpeedRequested: (value) => { probe.asked = probe.asked.concat(["speed " + value]); probe.speed = value }
        onDefaultQualityRequested: (label) => probe.asked = probe.asked.concat(["quality " + label])
        onAutoPlayRequested: (value) => probe.asked = probe.asked.concat(["autoplay " + value])
        onCloseRequested: probe.closes += 1
    }
}
