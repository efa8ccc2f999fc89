/*
 * Fetches notifications and private messages, sends messages and removes conversations. Each
 * method turns its arguments into a query, form or JSON body and awaits one client call; the reads
 * then pass response.data to the parser of the record type they return. Nothing is kept between
 * calls, so the page number or the message identifier to continue from belongs to the caller.
 */
#include "features/home/repository/home_repository.h"

#include "features/home/rich_text/comment_delta.h"

QCoro::Task<NotifyCounts> HomeRepository::getNotifyCounts()
{
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/notify/count"));
    co_return NotifyCounts::fromJson(response.data);
}

QCoro::Task<QList<NotifyItem>> HomeRepository::getNotifications(int kind, int page)
{
    ApiQuery query{{QStringLiteral("type"), kind}, {QStringLiteral("page"), page}};
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/notify/get"), std::move(query));
    co_return NotifyItem::listFromJson(response.data);
}

QCoro::Task<QList<NotifyItem>> HomeRepository::getSiteNotifications(int page)
{
    // Site notices are asked for with html 1, which getNotifications does not send, yet both
    // answers go through NotifyItem::listFromJson.
    ApiQuery query{{QStringLiteral("page"), page}, {QStringLiteral("html"), 1}};
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/notify/site"), std::move(query));
    co_return NotifyItem::listFromJson(response.data);
}

QCoro::Task<QList<MessageConversation>> HomeRepository::getMessageConversations(int page)
{
    ApiQuery query{{QStringLiteral("page"), page}};
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/message/list"), std::move(query));
    co_return MessageConversation::listFromJson(response.data);
}

QCoro::Task<MessageRecordsPage> HomeRepository::getMessageRecord(qint64 uid, QString msgId)
{
    // A null value leaves "msg_id" out of the query.
    ApiQuery query{{QStringLiteral("uid"), checkedMemberId(uid)},
                   {QStringLiteral("msg_id"), msgId.isEmpty() ? QVariant() : QVariant(msgId)},
                   {QStringLiteral("html"), 1}};
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/message/record"), std::move(query));
    co_return MessageRecordsPage::fromData(response.data);
}

QCoro::Task<> HomeRepository::sendMessage(qint64 toUid, CommentSpans spans, QStringList images)
{
    // This endpoint takes form fields, not JSON, so the identifier is turned into text. Spans and
    // images are merged into one Quill document, so there is no separate images field as in
    // createComment.
    ApiFormFields fields{{QStringLiteral("to_uid"), QString::number(checkedMemberId(toUid))},
                         {QStringLiteral("msg"), buildQuillJson(spans, images)}};
    co_await m_client.postForm(QStringLiteral("/v1/message/send"), std::move(fields));
}

QCoro::Task<ApiResponse> HomeRepository::removeMessageConversation(qint64 uid)
{
    Json body = Json::object();
    body["uid"] = checkedMemberId(uid);
    // The whole response goes back to the caller, whereas sendMessage drops it.
    co_return co_await m_client.postJson(QStringLiteral("/v1/message/list_remove"), std::move(body));
}
