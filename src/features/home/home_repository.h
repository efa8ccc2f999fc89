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
#include "features/home/submission_detail.h"
#include "features/home/submission_items_page.h"
#include "features/home/submission_video_part.h"
#include "features/home/video_upload_auth.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>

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
    // Kinds are 0 article and 1 video; pages start at 1.

    QCoro::Task<SubmissionItemsPage> getSubmissionsPage(int page, int kind);
    // The number of the member's submissions of the kind.
    QCoro::Task<qint64> getSubmissionTotal(int kind);
    QCoro::Task<SubmissionDetail> getSubmissionDetail(qint64 submissionId);
    QCoro::Task<> deleteSubmission(qint64 submissionId, int kind);
    // Any image of the member's (a cover, an image inside an article); gives the path the service stored it
    // under, not necessarily an absolute address.
    QCoro::Task<QString> uploadImage(QByteArray bytes, QString fileName);
    // The credential for uploading one video file; fails unless it names a media identifier, a key and a
    // target object.
    QCoro::Task<VideoUploadAuth> getVideoUploadAuth(QString fileName, qint64 fileSize);
    // Asks until the service has registered the uploaded file, up to 12 times, the interval apart; gives the
    // media identifier the parts are built from.
    static constexpr std::chrono::milliseconds videoUploadConfirmInterval{5000};
    QCoro::Task<qint64> completeVideoUpload(QString videoId,
                                            std::chrono::milliseconds retryInterval = videoUploadConfirmInterval);
    // The summary of a video is sent as a one-insert Quill document, the parts as JSON text.
    QCoro::Task<> createVideoSubmission(qint64 categoryId, QString summary, int copyright, QString cover,
                                        QStringList tags, QString title, QList<SubmissionVideoPart> parts);
    QCoro::Task<> updateVideoSubmission(qint64 categoryId, QString summary, qint64 submissionId, int copyright,
                                        QString cover, QStringList tags, QString title,
                                        QList<SubmissionVideoPart> parts);
    // The body of an article is Markdown.
    QCoro::Task<> createArticleSubmission(qint64 categoryId, QString content, int copyright, QString cover,
                                          bool draft, QStringList tags, QString title);
    QCoro::Task<> updateArticleSubmission(qint64 categoryId, QString content, qint64 submissionId, int copyright,
                                          QString cover, bool draft, QStringList tags, QString title);

private:
    KelvuApiClient &m_client;
};
