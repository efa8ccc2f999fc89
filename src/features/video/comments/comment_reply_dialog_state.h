#pragma once

#include "features/home/rich_text/comment_span.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AppController;
class CommentCardState;
class InlineEmojiInputState;

// The reply dialog: one submission at a time; once it is closed, a reply that still lands adds nothing to
// its card.
class CommentReplyDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controllerObject WRITE setController NOTIFY changed FINAL)
    // The CommentCardState replied to.
    Q_PROPERTY(QObject *card READ card WRITE setCard NOTIFY changed FINAL)
    Q_PROPERTY(QObject *input READ input WRITE setInput NOTIFY changed FINAL)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed FINAL)
    Q_PROPERTY(QString error READ error NOTIFY changed FINAL)

public:
    using Submit = std::function<QCoro::Task<>(CommentSpans)>;

    explicit CommentReplyDialogState(QObject *parent = nullptr);

    QObject *controllerObject() const;
    void setController(QObject *controller);
    QObject *card() const;
    void setCard(QObject *card);
    QObject *input() const;
    void setInput(QObject *input);
    bool submitting() const { return m_submitting; }
    QString error() const { return m_error; }

    Q_INVOKABLE void submit();

Q_SIGNALS:
    void changed();
    // Posted: the dialog closes.
    void finished();

private:
    QCoro::Task<> post(CommentSpans spans);

    QPointer<AppController> m_controller;
    QPointer<CommentCardState> m_card;
    QPointer<InlineEmojiInputState> m_input;
    bool m_submitting = false;
    QString m_error;
};
