#pragma once

#include "features/home/records/user_profile.h"
#include "features/video/comments/comment_like_state.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <algorithm>
#include <QtQml/qqmlregistration.h>

// One reply in a card's panel: the like and the delete of its own.
class CommentReplyState : public CommentLikeState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its comment card.")
    Q_PROPERTY(QString shownName READ shownName CONSTANT FINAL)
    Q_PROPERTY(QString avatar READ avatar CONSTANT FINAL)
    // The author's id as text for the mention: the record's, read in QML, is a JS number, which rounds an id
    // past 2^53 into another member's.
    Q_PROPERTY(QString authorId READ authorId CONSTANT FINAL)

public:
    CommentReplyState(AppController *controller, CommunityComment reply, QObject *parent = nullptr);

    QString shownName() const;
    QString avatar() const;
    QString authorId() const { return QString::number(comment().userId()); }
};

// One top-level comment: its header (a nameless author looked up once for the run), its images, and the
// reply panel, paged one request at a time.
class CommentCardState : public CommentLikeState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the comment section.")
    Q_PROPERTY(QString shownName READ shownName NOTIFY headerChanged FINAL)
    Q_PROPERTY(QString shownAvatar READ shownAvatar NOTIFY headerChanged FINAL)
    Q_PROPERTY(QString letter READ letter NOTIFY headerChanged FINAL)
    Q_PROPERTY(QVariantList images READ images CONSTANT FINAL)
    Q_PROPERTY(bool panelOpen READ panelOpen NOTIFY repliesChanged FINAL)
    Q_PROPERTY(QList<QObject *> replies READ replies NOTIFY repliesChanged FINAL)
    Q_PROPERTY(bool loadingReplies READ loadingReplies NOTIFY repliesChanged FINAL)
    Q_PROPERTY(bool loadingMoreReplies READ loadingMoreReplies NOTIFY repliesChanged FINAL)
    Q_PROPERTY(bool hasMoreReplies READ hasMoreReplies NOTIFY repliesChanged FINAL)
    Q_PROPERTY(QString replyError READ replyError NOTIFY repliesChanged FINAL)
    Q_PROPERTY(int replyPage READ replyPage NOTIFY repliesChanged FINAL)
    Q_PROPERTY(qint64 replyTotal READ replyTotal NOTIFY repliesChanged FINAL)
    Q_PROPERTY(QString moreRepliesText READ moreRepliesText NOTIFY repliesChanged FINAL)

public:
    using OpenDialog = std::function<void(QVariantMap)>;

    CommentCardState(AppController *controller, CommunityComment comment, QObject *parent = nullptr);

    QString shownName() const;
    QString shownAvatar() const;
    QString letter() const;
    QVariantList images() const { return m_images; }

    bool panelOpen() const { return m_replies.has_value(); }
    QList<QObject *> replies() const;
    QList<CommunityComment> replyRecords() const { return m_replies.value_or(QList<CommunityComment>()); }
    bool loadingReplies() const { return m_loadingReplies; }
    bool loadingMoreReplies() const { return m_loadingMoreReplies; }
    bool hasMoreReplies() const { return m_hasMoreReplies; }
    QString replyError() const { return m_replyError; }
    int replyPage() const { return m_replyPage; }
    int replyDelta() const { return m_replyDelta; }
    qint64 replyTotal() const { return std::max<qint64>(0, comment().replyCount() + m_replyDelta); }
    QString moreRepliesText() const;

    void setOpenDialog(OpenDialog open) { m_openDialog = std::move(open); }

    Q_INVOKABLE void toggleReplies();
    Q_INVOKABLE void loadReplies(bool loadMore = false);
    // The panel's "重试": page 1 when nothing was merged yet, the next page otherwise.
    Q_INVOKABLE void retryReplies() { loadReplies(m_replyPage > 0); }
    // "回复" on the card (no mention) or on one of its replies.
    Q_INVOKABLE void showReplyComposer(const QString &mention = QString(), const QVariant &mentionId = QVariant());
    // The dialog posted a reply.
    Q_INVOKABLE void replyPosted();
    Q_INVOKABLE void openImage(int index) const;

    // For tests: the profiles the cards looked up this run.
    static void forgetAuthorsForTest();

Q_SIGNALS:
    void headerChanged();
    void repliesChanged();

private:
    QCoro::Task<> lookUpAuthor(qint64 userId);
    QCoro::Task<> fetchReplies(int page, bool loadMore);
    void setReplies(QList<CommunityComment> replies);
    void replyDeleted(qint64 id);

    std::optional<UserProfile> m_profile;
    bool m_lookingUp = false;
    bool m_usesLookup = false;
    QVariantList m_images;

    std::optional<QList<CommunityComment>> m_replies;
    QHash<qint64, CommentReplyState *> m_replyStates; // kept by id across pages
    bool m_loadingReplies = false;
    bool m_loadingMoreReplies = false;
    int m_replyPage = 0;
    bool m_hasMoreReplies = false;
    QString m_replyError;
    int m_replyDelta = 0;
    OpenDialog m_openDialog;
};
