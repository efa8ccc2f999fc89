// Arbitrary bytes as a reply's data through every record reader of the service's and the disk's JSON: the
// value itself, and each element when it is an array or each member's value when it is an object, since
// readers meet both shapes. The readers are tolerant by design; the few that refuse a reply do so with
// the client's own error. Any crash, hang or other escaping exception is a finding.

#include "core/common/json.h"
#include "core/common/kelvu_error.h"
#include "core/download/download_part_task.h"
#include "core/download/download_task.h"
#include "core/emoji/emoji_pack_store.h"
#include "core/network/content_preview.h"
#include "core/network/update_checker.h"
#include "core/network/video_upload_auth.h"
#include "features/auth/stored_account.h"
#include "features/home/records/backpack_item.h"
#include "features/home/records/category_node.h"
#include "features/home/records/community_comment.h"
#include "features/home/records/content_detail.h"
#include "features/home/records/danmaku_item.h"
#include "features/home/records/favorite_folder.h"
#include "features/home/records/favorite_items_page.h"
#include "features/home/records/feed_detail.h"
#include "features/home/records/history_page.h"
#include "features/home/records/level_section.h"
#include "features/home/records/message_conversation.h"
#include "features/home/records/message_record.h"
#include "features/home/records/message_records_page.h"
#include "features/home/records/notify_counts.h"
#include "features/home/records/notify_item.h"
#include "features/home/records/resource_reaction_status.h"
#include "features/home/records/sign_award.h"
#include "features/home/records/sign_info.h"
#include "features/home/records/sign_rank_entry.h"
#include "features/home/records/submission_detail.h"
#include "features/home/records/submission_item.h"
#include "features/home/records/submission_items_page.h"
#include "features/home/records/submission_video_part.h"
#include "features/home/records/tag_content_page.h"
#include "features/home/records/timeline_feed.h"
#include "features/home/records/user_profile.h"
#include "features/home/records/video_quality.h"
#include "features/latest/latest_kelvu_item.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace {

// Runs one reader and swallows only KelvuError, so a reader that refuses the value does not stop
// the ones after it. An exception of another type passes through readAll and out of the entry
// point, where nothing catches it, and that ends the run as a finding. The callable runs before
// this returns, so the lambdas may capture by reference.
template<typename Read>
void attempt(Read read)
{
    try {
        read();
    } catch (const KelvuError &) {
    }
}

// Hands the same const value to the readers one after another, each in its own attempt, so a
// refusal costs only that reader's turn. Results are discarded: what is tested is that reading
// ends normally or with KelvuError, not what was read. A new record reader needs its own line here
// to be covered.
void readAll(const Json &value)
{
    attempt([&] { (void)LatestKelvuItem::fromJson(value); });
    attempt([&] { (void)StoredAccount::fromJson(value); });
    // The same value is read with 0 and then with 1 as the second argument, so code that depends
    // on either number is reached.
    attempt([&] { (void)TagContentPage::KindPage::fromData(value, 0); });
    attempt([&] { (void)TagContentPage::KindPage::fromData(value, 1); });
    attempt([&] { (void)UserProfile::fromJson(value); });
    attempt([&] { (void)TimelineFeed::fromJson(value); });
    attempt([&] { (void)SubmissionItemsPage::fromData(value, 1); });
    attempt([&] { (void)SignRankEntry::fromJson(value); });
    attempt([&] { (void)FavoriteItemsPage::fromData(value); });
    attempt([&] { (void)SubmissionDetail::fromData(value); });
    attempt([&] { (void)HistoryPage::fromData(value); });
    attempt([&] { (void)ContentPreview::fromJson(value); });
    attempt([&] { (void)CommunityComment::fromJson(value); });
    attempt([&] { (void)FavoriteFolder::fromJson(value); });
    attempt([&] { (void)VideoUploadAuth::fromData(value); });
    attempt([&] { (void)MessageConversation::fromJson(value); });
    attempt([&] { (void)VideoQuality::fromJson(value, 1); });
    attempt([&] { (void)SignInfo::fromJson(value); });
    // The preview is built inside the lambda, so a KelvuError from it is caught too; the detail
    // reader is then skipped for this value.
    attempt([&] { (void)ContentDetail::fromJson(value, ContentPreview::fromJson(value)); });
    attempt([&] { (void)LevelSection::fromJson(value); });
    attempt([&] { (void)NotifyItem::fromJson(value); });
    attempt([&] { (void)CategoryNode::fromJson(value); });
    attempt([&] { (void)MessageRecord::fromJson(value); });
    attempt([&] { (void)SubmissionItem::fromJson(value); });
    attempt([&] { (void)NotifyCounts::fromJson(value); });
    attempt([&] { (void)ResourceReactionStatus::fromJson(value); });
    attempt([&] { (void)DanmakuItem::fromJson(value); });
    attempt([&] { (void)FeedDetail::fromJson(value); });
    attempt([&] { (void)BackpackItem::fromJson(value); });
    attempt([&] { (void)SignAward::fromJson(value); });
    attempt([&] { (void)SubmissionVideoPart::fromJson(value); });
    attempt([&] { (void)MessageRecordsPage::fromData(value); });
    // The reader takes two JSON arguments but an input yields one value, so both receive the same
    // one.
    attempt([&] { (void)EmojiData::fromJson(value, value); });
    attempt([&] { (void)UpdateRelease::fromJson(value); });
    attempt([&] { (void)UpdateManifest::fromJson(value); });
    attempt([&] { (void)DownloadTask::fromMap(value); });
    attempt([&] { (void)DownloadPartTask::fromMap(value); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // fromRawData wraps the fuzzer's buffer without copying it; the bytes stay valid for the whole
    // call, which covers the parse.
    const std::optional<Json> parsed =
        JsonText::parse(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    // Bytes that do not parse leave nothing for the readers, and this is an ordinary outcome, not
    // a finding.
    if (!parsed)
        return 0;
    readAll(*parsed);
    // A scalar has been covered by the call above; only containers hold further values to try.
    if (parsed->is_array() || parsed->is_object()) {
        // Goes one level down and no further. [{"id":1},{"id":2}] makes three readAll calls, one
        // for the array and one for each object; {"items":[{"id":1}]} makes two, and the innermost
        // object is met only by readers that descend to it themselves.
        for (const Json &element : *parsed)
            readAll(element);
    }
    return 0;
}
