#pragma once

#include <QString>
#include <QtGlobal>

// The arithmetic of a player's gestures, shared by every player: which way a drag goes, how far a
// horizontal drag seeks, how much a vertical slide changes the brightness or the volume, and when the
// controls hide. Pure functions; the players keep the state.
namespace PlayerGestures {

enum class DragAxis { Undecided, Horizontal, Vertical };

// How far the pointer must move before a press becomes a drag, in logical pixels.
constexpr double dragSlop = 8.0;

// Undecided until the pointer has moved beyond the slop; then the axis it moved along most.
DragAxis classifyDrag(double dx, double dy, double slop = dragSlop);

// A drag across the whole width moves by the whole duration: round(dx / width × duration), halves away
// from zero. 0 for a width or a duration that is not above zero.
qint64 seekOffsetMs(double dx, double width, qint64 durationMs);
// The start position moved by the offset, within 0..duration.
qint64 seekTargetMs(qint64 startMs, qint64 offsetMs, qint64 durationMs);

// Moving up raises the value; a slide over the full height changes it by 1. The result stays within 0..1.
double slideValue(double value, double dy, double height);
// The left half slides the brightness while it can be set; everything else slides the volume.
bool slidesBrightness(double localX, double width, bool brightnessAvailable);
// "亮度 70%" or "音量 100%".
QString slideText(bool brightness, double value);
// round(value × 100), halves away from zero.
int percentOf(double value);

// The controls hide by themselves only while the video plays.
inline bool hidesControls(bool playing)
{
    return playing;
}

// "07:05" below an hour, "01:02:03" from an hour on; a negative time reads as zero.
QString clockText(qint64 ms);

} // namespace PlayerGestures
