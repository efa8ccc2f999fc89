#pragma once

#include "core/common/json.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>

// One bullet comment.
class DanmakuItem
{
    Q_GADGET
    QML_VALUE_TYPE(danmakuItem)
    Q_PROPERTY(qint64 timeMs READ timeMs CONSTANT FINAL)
    Q_PROPERTY(int mode READ mode CONSTANT FINAL)
    Q_PROPERTY(int color READ color CONSTANT FINAL)
    Q_PROPERTY(QString text READ text CONSTANT FINAL)
    Q_PROPERTY(int size READ size CONSTANT FINAL)

public:
    static constexpr int defaultMode = 1;
    static constexpr int defaultColor = 0xFFFFFF;
    static constexpr int defaultSize = 25;

    DanmakuItem() = default;
    DanmakuItem(std::chrono::milliseconds time, int mode, int color, QString text, int size)
        : m_time(time), m_mode(mode), m_color(color), m_text(std::move(text)), m_size(size)
    {
    }

    // Reads the positional array [seconds, mode, color, (unused), text, size]; anything else, and every
    // element that is missing or unreadable, gives that field's default.
    static DanmakuItem fromJson(const Json &element);

    std::chrono::milliseconds time() const { return m_time; } // from the start of the video
    qint64 timeMs() const { return m_time.count(); }
    int mode() const { return m_mode; }   // display mode as delivered
    int color() const { return m_color; } // 0xRRGGBB
    const QString &text() const { return m_text; }
    int size() const { return m_size; }   // font size as delivered

private:
    std::chrono::milliseconds m_time{0};
    int m_mode = defaultMode;
    int m_color = defaultColor;
    QString m_text;
    int m_size = defaultSize;
};
