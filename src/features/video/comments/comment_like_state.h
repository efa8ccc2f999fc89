#pragma once

#include "features/home/records/community_comment.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppController;
struct ConfirmRequest;
struct Choice;

// What a comment card and a reply tile share: the optimistic like, reverted silently when the service
// refuses it; the copy and delete sheet; the confirmed deletion of the member's own entry.
class CommentLikeState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the comment section and the cards.")
    Q_PROPERTY(CommunityComment comment READ comment CONSTANT FINAL)
    Q_PROPERTY(qint64 likes READ likes NOTIFY likeChanged FINAL)
    Q_PROPERTY(bool liked READ liked NOTIFY likeChanged FINAL)
    Q_PROPERTY(bool liking READ liking NOTIFY likeChanged FINAL)
    Q_PROPERTY(bool own READ own NOTIFY ownChanged FINAL)
    Q_PROPERTY(QString date READ date CONSTANT FINAL)
    Q_PROPERTY(QObject *controller READ controllerObject CONSTANT FINAL)

public:
    using Confirm = std::function<QCoro::Task<bool>(ConfirmRequest)>;
    using Choose = std::function<QCoro::Task<std::optional<QVariant>>(QString, QList<Choice>)>;

    // The words of the kind: a comment or a reply.
    struct Words
    {
        QString noun;      // "评论" or "回复"
        QString loginLike; // the notice for a like while signed out
    };

    CommentLikeState(AppController *controller, CommunityComment comment, Words words, QObject *parent = nullptr);

    const CommunityComment &comment() const { return m_comment; }
    qint64 likes() const { return m_likes; }
    bool liked() const { return m_liked; }
    bool liking() const { return m_liking; }
    bool own() const;
    QString date() const;
    QObject *controllerObject() const;
    AppController *controller() const { return m_controller; }

    // Tests answer the dialog and the sheet themselves.
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    void setChoose(Choose choose) { m_choose = std::move(choose); }

    Q_INVOKABLE void toggleLike();
    // The long press: copy, and delete for the member's own.
    Q_INVOKABLE void showActions();
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void openAuthor() const;

Q_SIGNALS:
    void likeChanged();
    void ownChanged();
    // The service removed the entry.
    void deleted();

protected:
    const Confirm &confirmer() const { return m_confirm; }

private:
    QCoro::Task<> like(bool target);
    QCoro::Task<> actions();
    QCoro::Task<> removeConfirmed();

    QPointer<AppController> m_controller;
    CommunityComment m_comment;
    Words m_words;
    qint64 m_likes = 0;
    bool m_liked = false;
    bool m_liking = false;
    Confirm m_confirm;
    Choose m_choose;
};
