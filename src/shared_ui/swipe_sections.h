#pragma once

#include <QtGlobal>
#include <optional>

// Where a swipe between sections of equal width stands, and the section it has come to rest on. A section
// counts once the swipe rests on it; while a tap's move runs, the sections it passes on the way do not, and
// a hand on the swipe takes over from the tap.
class SwipeSections
{
public:
    explicit SwipeSections(int count) : m_count(count) {}

    qreal offset() const { return m_offset; }
    qreal width() const { return m_width; }
    bool moving() const { return m_moving; }
    // The swipe position in sections.
    qreal position() const { return m_position; }

    // Each answers whether the position or the movement changed.
    bool setOffset(qreal offset);
    bool setWidth(qreal width);
    bool setMoving(bool moving);
    // A tap's move to the section begins.
    void aimAt(int section) { m_target = section; }

    // The section the swipe rests on, unless a tap's move has not arrived yet; none while it moves.
    std::optional<int> settled();

private:
    bool updatePosition();

    int m_count;
    qreal m_offset = 0;
    qreal m_width = 0;
    bool m_moving = false;
    qreal m_position = 0;
    std::optional<int> m_target;
};
