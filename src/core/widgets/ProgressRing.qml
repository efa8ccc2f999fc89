import QtQuick
import QtQuick.Shapes
import QtQuick.Controls.Material
import Kelvu

// A ring showing how much of something arrived: the fraction once it is known (above 0), else spinning.
Item {
    id: ring

    // 0 … 1; 0 while nothing tells how much is to come.
    property real value: 0
    property color color: Theme.palette.brand
    property real lineWidth: 3

    implicitWidth: 36
    implicitHeight: 36

    BusyIndicator {
        anchors.fill: parent
        running: ring.visible && ring.value <= 0
        visible: running
        Material.accent: ring.color
    }

    Shape {
        anchors.fill: parent
        visible: ring.value > 0
        ShapePath {
            strokeColor: ring.color
            strokeWidth: ring.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: Math.max(0, ring.width / 2 - ring.lineWidth)
                radiusY: Math.max(0, ring.height / 2 - ring.lineWidth)
                startAngle: -90
                sweepAngle: 360 * Math.min(1, ring.value)
            }
        }
    }
}
