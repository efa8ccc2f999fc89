#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppController;
class InlineEmojiInputState;

// The floating comment composer: posts what its input holds, one post at a time, and keeps the input as it
// was when the post fails or no member is signed in.
class CommentComposerBarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controllerObject WRITE setController NOTIFY changed FINAL)
    Q_PROPERTY(QVariant commentAreaId READ commentAreaIdValue WRITE setCommentAreaId NOTIFY changed FINAL)
    Q_PROPERTY(QObject *input READ input WRITE setInput NOTIFY changed FINAL)
    Q_PROPERTY(bool sending READ sending NOTIFY changed FINAL)

public:
    static constexpr qreal maxBarWidth = 760;
    static constexpr qreal circle = 56;
    // The content's inner width from which the tools stand in the row beside the input.
    static constexpr qreal inlineToolsWidth = 440;

    explicit CommentComposerBarState(QObject *parent = nullptr);

    QObject *controllerObject() const;
    void setController(QObject *controller);
    QVariant commentAreaIdValue() const;
    void setCommentAreaId(const QVariant &id);
    QObject *input() const;
    void setInput(QObject *input);
    bool sending() const { return m_sending; }

    Q_INVOKABLE void submit();

    // The surface for an area w wide and h high at progress t (0 the circle, 1 the bar W wide): x, y,
    // width, height; its corner radius is surfaceRadius(t).
    Q_INVOKABLE static QRectF surfaceRect(qreal w, qreal h, qreal t, qreal barWidth);
    Q_INVOKABLE static qreal surfaceRadius(qreal t) { return 28 - 10 * t; }
    Q_INVOKABLE static qreal barWidth(qreal available) { return std::min(available, maxBarWidth); }
    Q_INVOKABLE static bool toolsInline(qreal barWidth) { return barWidth - 6 >= inlineToolsWidth; }

Q_SIGNALS:
    void changed();
    void posted();

private:
    QCoro::Task<> post(qint64 areaId);

    QPointer<AppController> m_controller;
    std::optional<qint64> m_areaId;
    QPointer<InlineEmojiInputState> m_input;
    bool m_sending = false;
};
