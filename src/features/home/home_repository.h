#pragma once

#include "core/common/json.h"
#include "core/network/kelvu_api_client.h"
#include "features/home/content_preview.h"
#include "features/home/sign_award.h"
#include "features/home/sign_info.h"
#include "features/home/sign_rank_entry.h"

#include <QCoroTask>
#include <QList>
#include <QString>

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

    // ---- Creator submissions (home_repository_submissions.cpp) ----

private:
    KelvuApiClient &m_client;
};
