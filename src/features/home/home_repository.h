#pragma once

#include "core/common/json.h"
#include "core/network/kelvu_api_client.h"
#include "features/home/comment_span.h"
#include "features/home/content_preview.h"
#include "features/home/message_conversation.h"
#include "features/home/message_records_page.h"
#include "features/home/notify_counts.h"
#include "features/home/notify_item.h"
#include "features/home/sign_award.h"
#include "features/home/sign_info.h"
#include "features/home/sign_rank_entry.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

// The endpoints of the community's content, feeds, comments, users, messages, notifications, sign-in and
// submissions. Holds nothing but the shared client, which it does not own: every operation is one request
// (or two joined) whose result depends only on the reply, and every failure is the client's
// KelvuApiException, unchanged.
class HomeRepository
{
public:
    explicit HomeRepository(KelvuApiClient &client) : m_client(client) {}
    HomeRepository(const HomeRepository &) = delete;
    HomeRepository &operator=(const HomeRepository &) = delete;

    // The standard list of cards: data itself or data."list"; objects only; identifier 0 dropped.
    static QList<ContentPreview> toPreviewList(const Json &data);

    // ---- Discovery and content (home_repository.cpp) ----

    // ---- Feeds and comments (home_repository_feeds.cpp) ----

    // ---- Users and follows (home_repository_users.cpp) ----

    // ---- Daily sign-in (home_repository_sign.cpp) ----

    // Signs in for today; gives the service's message for the member.
    QCoro::Task<QString> sign();
    // This month's record.
    QCoro::Task<SignInfo> signList();
    // Makes up a missed day of this month.
    QCoro::Task<> signAgain(int day);
    QCoro::Task<QList<SignRankEntry>> signRankToday();
    // The rewards of accumulated sign-ins, in the service's order.
    QCoro::Task<SignAwardTable> accumulatedAwards();

    // ---- Notifications and messages (home_repository_messages.cpp) ----

    QCoro::Task<NotifyCounts> getNotifyCounts();
    // Kinds 1 likes, 2 comments, 3 mentions; pages from 1.
    QCoro::Task<QList<NotifyItem>> getNotifications(int kind, int page);
    // Site-wide notices, their bodies as HTML.
    QCoro::Task<QList<NotifyItem>> getSiteNotifications(int page);
    QCoro::Task<QList<MessageConversation>> getMessageConversations(int page);
    // The newest page of the conversation with uid; with a page's nextCursor, the page before it.
    QCoro::Task<MessageRecordsPage> getMessageRecord(qint64 uid, QString msgId = {});
    // The composer's runs as a Quill document, the images embedded after the text.
    QCoro::Task<> sendMessage(qint64 toUid, CommentSpans spans, QStringList images);
    // Takes the conversation off the list; the reply is of no further use.
    QCoro::Task<ApiResponse> removeMessageConversation(qint64 uid);

    // ---- Creator submissions (home_repository_submissions.cpp) ----

private:
    KelvuApiClient &m_client;
};
