/*
 * Drives a ProfileEditPageState against the fake web interface and checks three things after each
 * action: which requests went out and in what order, which notice was shown, and what the state
 * holds. Page builds the usual starting point, a signed-in member with a loaded profile, and
 * editsSent() and notices() read back the results. The fake interface, the notice history and the
 * file selector are shared by the tests, so init() clears them before each one. A test sets its
 * replies before it awaits save() or changeAvatar(), since the whole exchange runs inside that
 * await.
 */
#include "app/controller/controller_fixture.h"
#include "app/shell/notice_host.h"
#include "core/platform/platform_registry.h"
#include "features/settings/profile_edit_page_state.h"
#include "support/fakes/recording_file_selector.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ControllerTest;

namespace {

const QString profilePath = QStringLiteral("/v1/user/get_user");
const QString countPath = QStringLiteral("/v1/follow/count");
const QString namePath = QStringLiteral("/v1/user/set_name");
const QString genderPath = QStringLiteral("/v1/user/set_gender");
const QString bioPath = QStringLiteral("/v1/user/set_bio");
const QString uploadPath = QStringLiteral("/v1/media/upload_image");
const QString avatarPath = QStringLiteral("/v1/user/set_avatar");
constexpr qint64 member = 42;

// The gender is passed as Json, not as a C++ enum or number, so a test can reply with a word such
// as "male" or with a digit string such as "2".
FakeReply profileReply(const char *bio, const Json &gender)
{
    Json data = Json::object();
    data["id"] = member;
    data["name"] = "会员42";
    data["bio"] = bio;
    data["gender"] = gender;
    return FakeReply::envelope(data);
}

// Gives the whole history, not just the last notice. Comparing it with a list of one therefore
// also proves that no second notice was shown, which holds only because init() clears the history.
QStringList notices()
{
    return NoticeHost::instance()->history();
}

// The paths the save and the avatar sent to, in order.
QStringList editsSent()
{
    QStringList paths;
    // The prefix covers the name, gender, bio and avatar calls. The upload and the session read
    // are matched by their own paths. The profile and count reads of a loading page are left out,
    // so they can't disturb the expected lists.
    for (const FakeRequest &request : KelvuTest::api().requests()) {
        if (request.path.startsWith(QStringLiteral("/v1/user/set_")) || request.path == uploadPath
            || request.path == userInfoPath)
            paths.append(request.path);
    }
    return paths;
}

// A signed-in member 42 ("会员42") whose profile says bio "老朋友", gender "male"; the page state started.
struct Page
{
    // Must stay above the state: members are destroyed in reverse order, so the page state goes
    // before the controller it was given a pointer to.
    Fixture fixture;
    std::unique_ptr<ProfileEditPageState> state = std::make_unique<ProfileEditPageState>();
    // Built from state.get(), so it has to be declared after the state.
    QSignalSpy saved{state.get(), &ProfileEditPageState::saved};

    explicit Page(FakeReply profile = profileReply("老朋友", "male"))
    {
        // Both replies are in place before signing in and starting, so the reads find their answer
        // whenever they are sent.
        KelvuTest::api().setReply(profilePath, profile);
        KelvuTest::api().setReply(countPath, FakeReply::envelope(Json::object()));
        fixture.signIn(QStringLiteral("T"), member);
        // Drops what was sent up to sign-in. editsSent() counts session reads too, and one left
        // over from here would show up in a test's list.
        KelvuTest::api().clearRequests();
        state->setController(fixture.controller.get());
        state->start();
    }
    // Gender and bio come with the profile reply, so tests that read or change them wait here
    // first. It also comes true when the profile request fails, as aFailedProfileCountsAsUnset()
    // relies on.
    bool loaded() { return KelvuTest::waitUntil([&] { return state->genderLoaded(); }); }
};

} // namespace

// The profile editor's save and avatar against the fake web interface.
class TestProfileEditPageState : public QObject
{
    Q_OBJECT
    RecordingFileSelector *selector = nullptr;

private Q_SLOTS:
    // Runs once for the whole class. The selector is a child of the test object, and the registry
    // gets the same pointer, so the tests can script its answers and read its picks.
    void initTestCase()
    {
        installTokenCheck(KelvuTest::api());
        selector = new RecordingFileSelector(this);
        PlatformRegistry::registerService(FileSelector::serviceName(), selector);
    }
    void init()
    {
        resetServices();
        NoticeHost::instance()->clearHistory();
        selector->answers.clear();
        selector->picks.clear();
    }

    // The nickname is compared before waiting for the profile, the gender and bio only after it:
    // the name is there as soon as the page has started.
    void startsFromTheSessionAndTheProfile()
    {
        Page page;
        QCOMPARE(page.state->nickname(), QStringLiteral("会员42"));
        QVERIFY(page.loaded());
        QCOMPARE(page.state->gender(), 1);
        QCOMPARE(page.state->description(), QStringLiteral("老朋友"));
    }

    // The bio "暂无简介" stands for no bio and reads as an empty description. Empty is then also the
    // value a save compares with, so an untouched form has no change to send.
    void theBioPlaceholderIsEmptyAndNotSent()
    {
        Page page(profileReply("暂无简介", "2"));
        QVERIFY(page.loaded());
        QCOMPARE(page.state->description(), QString());
        QCOMPARE(page.state->gender(), 2);
        KELVU_AWAIT(page.state->save());
        QCOMPARE(notices(), QStringList{QStringLiteral("没有需要保存的修改")});
        QVERIFY(editsSent().isEmpty());
    }

    // The form checks, and what is sent for each kind of change, in order.
    void whatASaveSends_data()
    {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<int>("gender");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("notice");
        const QStringList none;
        QTest::newRow("nothing") << "会员42" << 1 << "老朋友" << none << "没有需要保存的修改";
        // Name and bio are compared without their outer spaces: "  会员42 " becomes "会员42" and "
        // 老朋友" becomes "老朋友", so neither counts as a change.
        QTest::newRow("spaces around the old name") << "  会员42 " << 1 << " 老朋友" << none << "没有需要保存的修改";
        // Three spaces trim down to nothing, and that stops the whole save. The gender (1 to 2)
        // and the bio have changed as well, yet neither is sent.
        QTest::newRow("cleared nickname") << "   " << 2 << "新简介" << none << "昵称不能为空";
        QTest::newRow("gender only") << "会员42" << 3 << "老朋友" << QStringList{genderPath} << "资料已更新";
        // A new name is followed at once by a read of the session, before the gender and the bio
        // go out. Gender 0 is a value like the others here: it differs from the loaded 1, so it is
        // sent.
        QTest::newRow("everything") << " 新名字 " << 0 << "新简介" << QStringList{namePath, userInfoPath, genderPath, bioPath}
                                    << "资料已更新";
        // Unlike the nickname, the bio may be emptied, and clearing it is a change that gets sent.
        QTest::newRow("bio only") << "会员42" << 1 << "" << QStringList{bioPath} << "资料已更新";
    }
    void whatASaveSends()
    {
        QFETCH(QString, nickname);
        QFETCH(int, gender);
        QFETCH(QString, description);
        QFETCH(QStringList, sent);
        QFETCH(QString, notice);
        Page page;
        QVERIFY(page.loaded());
        KelvuTest::api().setReply(namePath, FakeReply::envelope(nullptr));
        KelvuTest::api().setReply(genderPath, FakeReply::envelope(nullptr));
        KelvuTest::api().setReply(bioPath, FakeReply::envelope(nullptr));
        page.state->setNickname(nickname);
        page.state->setGender(gender);
        page.state->setDescription(description);
        KELVU_AWAIT(page.state->save());
        QCOMPARE(editsSent(), sent);
        QCOMPARE(notices(), QStringList{notice});
        // The signal belongs to the success notice alone. A save with no changes and one stopped
        // by the form check both leave the count at 0.
        QCOMPARE(page.saved.count(), notice == QStringLiteral("资料已更新") ? 1 : 0);
        // Only the row that renames has a body to look at. It typed " 新名字 " with spaces, so this
        // shows that the trimmed name is what goes over the wire.
        if (sent.contains(namePath)) {
            const std::optional<Json> body = KelvuTest::api().requestsTo(namePath).at(0).jsonBody();
            QCOMPARE(asText(pick(*body, {"name"})), QStringLiteral("新名字"));
        }
    }

    // The name went through, the gender failed: the next save sends the gender and the bio, not the name.
    void aFailureKeepsWhatWentThrough()
    {
        Page page;
        QVERIFY(page.loaded());
        KelvuTest::api().setReply(namePath, FakeReply::envelope(nullptr));
        // The service's own message is expected in the notice, after the prefix "保存失败：".
        KelvuTest::api().setReply(genderPath, FakeReply::failure(0, QStringLiteral("性别参数错误")));
        page.state->setNickname(QStringLiteral("新名字"));
        page.state->setGender(2);
        page.state->setDescription(QStringLiteral("新简介"));
        KELVU_AWAIT(page.state->save());
        QCOMPARE(notices(), QStringList{QStringLiteral("保存失败：性别参数错误")});
        // Has to be false again after a failure, as the second half of this test saves once more
        // with the same state.
        QVERIFY(!page.state->saving());
        QCOMPARE(page.state->nickname(), QStringLiteral("新名字"));
        QCOMPARE(page.saved.count(), 0);

        // Forgets the first save's requests, so the list below holds only the second one's. A
        // missing namePath there means the accepted name has become the value to compare with.
        KelvuTest::api().clearRequests();
        KelvuTest::api().setReply(genderPath, FakeReply::envelope(nullptr));
        KelvuTest::api().setReply(bioPath, FakeReply::envelope(nullptr));
        KELVU_AWAIT(page.state->save());
        QCOMPARE(editsSent(), (QStringList{genderPath, bioPath}));
        QCOMPARE(page.saved.count(), 1);
    }

    void aNicknameIsCutAtSixteen()
    {
        Page page;
        // Eighteen characters go in and the last two are dropped. Each of them is a single UTF-16
        // unit, so size() counts them one by one.
        page.state->setNickname(QStringLiteral("一二三四五六七八九十一二三四五六七八"));
        QCOMPARE(page.state->nickname().size(), 16);
    }

    // With no session the save isn't stopped on the client: the request goes out and the service's
    // refusal is what the user sees. The nickname is set first because an empty one would end at
    // the form check.
    void withoutASessionTheServiceAnswers()
    {
        Fixture fixture;
        fixture.initialize();
        ProfileEditPageState state;
        state.setController(fixture.controller.get());
        state.start();
        QCOMPARE(state.nickname(), QString());
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(20);
        QVERIFY(!state.genderLoaded());
        KelvuTest::api().setReply(namePath, FakeReply::failure(0, QStringLiteral("请先登录")));
        state.setNickname(QStringLiteral("路人"));
        KELVU_AWAIT(state.save());
        QCOMPARE(notices(), QStringList{QStringLiteral("保存失败：请先登录")});
    }

    // A profile that can't be read still ends the loading, with gender 0 and an empty bio, so the
    // page isn't left waiting.
    void aFailedProfileCountsAsUnset()
    {
        Page page(FakeReply::failure(500, QStringLiteral("服务繁忙")));
        QVERIFY(page.loaded());
        QCOMPARE(page.state->gender(), 0);
        QCOMPARE(page.state->description(), QString());
    }

    // The picked image goes up, becomes the avatar and the session is read again; or the failure shows.
    void changingTheAvatar_data()
    {
        QTest::addColumn<bool>("uploadFails");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("notice");
        QTest::newRow("applied") << false << QStringList{uploadPath, avatarPath, userInfoPath} << "头像已更新";
        // A refused upload ends the change: there is no path to set as the avatar, and the session
        // isn't read again.
        QTest::newRow("upload refused") << true << QStringList{uploadPath} << "头像上传失败：图片过大";
    }
    void changingTheAvatar()
    {
        QFETCH(bool, uploadFails);
        QFETCH(QStringList, sent);
        QFETCH(QString, notice);
        // Removes itself and the image when it goes out of scope, so it has to live until the
        // awaited upload is over.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("me.png"));
        QFile image(file);
        QVERIFY(image.open(QIODevice::WriteOnly));
        image.write("\x89PNG fake");
        // Closing flushes the bytes, so the file is complete on disk before the page is given its
        // path.
        image.close();
        Page page;
        QVERIFY(page.loaded());
        // One answer stands for one pick and is itself a list of files. With no answer queued, a
        // pick counts as cancelled, which aCancelledPickSendsNothing() uses.
        selector->answers.append({FileSelector::PickedFile{file, QStringLiteral("me.png")}});
        Json uploaded = Json::object();
        uploaded["file"] = Json::object({{"file_path", "/uploads/me.png"}});
        KelvuTest::api().setReply(uploadPath, uploadFails ? FakeReply::failure(0, QStringLiteral("图片过大"))
                                                          : FakeReply::envelope(uploaded));
        KelvuTest::api().setReply(avatarPath, FakeReply::envelope(nullptr));
        KELVU_AWAIT(page.state->changeAvatar());
        QCOMPARE(editsSent(), sent);
        QCOMPARE(notices(), QStringList{notice});
        QVERIFY(!page.state->uploading());
        QCOMPARE(selector->picks.size(), 1);
        QCOMPARE(selector->picks.at(0).limits.maxWidth, std::optional<int>(1024));
        QCOMPARE(selector->picks.at(0).limits.maxHeight, std::optional<int>(1024));
        QCOMPARE(selector->picks.at(0).limits.quality, std::optional<int>(90));
        // The avatar has to be the path the upload reply gave in file.file_path, not the local
        // path of the picked file.
        if (!uploadFails) {
            const std::optional<Json> body = KelvuTest::api().requestsTo(avatarPath).at(0).jsonBody();
            QCOMPARE(asText(pick(*body, {"avatar"})), QStringLiteral("/uploads/me.png"));
        }
    }

    void aCancelledPickSendsNothing()
    {
        Page page;
        QVERIFY(page.loaded());
        KELVU_AWAIT(page.state->changeAvatar());
        QVERIFY(editsSent().isEmpty());
        QVERIFY(notices().isEmpty());
    }

    // The page goes while the name is on its way: nothing more is sent and nothing shows.
    void aPageGoneMidSaveStops()
    {
        Page page;
        QVERIFY(page.loaded());
        KelvuTest::api().setReply(namePath, FakeReply::envelope(nullptr));
        // Held so that the save is caught between sending the name and getting its reply.
        KelvuTest::api().holdReplies(namePath);
        page.state->setNickname(QStringLiteral("新名字"));
        page.state->setGender(2);
        // Started without awaiting it: an await would wait for the held reply, and the page
        // couldn't be removed in between.
        page.state->startSave();
        // The request must have arrived before the page goes, or the test would only show that a
        // save which never began sends nothing.
        QVERIFY(KelvuTest::waitUntil([&] { return KelvuTest::api().requestCount(namePath) == 1; }));
        page.state.reset();
        KelvuTest::api().releaseAllHeld(namePath);
        // Nothing shows when the late reply has been taken; a change it made after this would only pass here.
        QTest::qWait(50);
        // The gender was changed to 2, so a save that went on after the name would have sent it.
        QCOMPARE(KelvuTest::api().requestCount(genderPath), 0);
        QVERIFY(notices().isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code is included
// below, after the definition.
KELVU_TEST_MAIN(TestProfileEditPageState)
#include "tst_profile_edit_page_state.moc"
