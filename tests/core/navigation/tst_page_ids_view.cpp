#include "core/navigation/navigator.h"
#include "fake_service/fake_service.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QSet>

namespace {

// The keys under which a request names a member, a resource or a comment.
const QSet<QString> idKeys{QStringLiteral("id"),     QStringLiteral("uid"),         QStringLiteral("user_id"),
                           QStringLiteral("to_uid"), QStringLiteral("resource_id"), QStringLiteral("video_id"),
                           QStringLiteral("comment_id"), QStringLiteral("contribute_id")};

// The ids a request names, from its query, its form and its JSON body.
QStringList idsNamed(const FakeRequest &request)
{
    QStringList ids;
    QList<QPair<QString, QString>> pairs = request.query;
    pairs.append(request.formFields());
    for (const auto &[key, value] : pairs) {
        if (idKeys.contains(key))
            ids.append(value);
    }
    if (const std::optional<Json> body = request.jsonBody(); body && body->is_object()) {
        for (auto it = body->begin(); it != body->end(); ++it) {
            if (idKeys.contains(QString::fromStdString(it.key())))
                ids.append(it->is_string() ? JsonText::toQString(it->get<std::string>()) : JsonText::dump(*it));
        }
    }
    return ids;
}

// What the ids given to the pages turn into when read as a 64-bit integer would read them: 0, the sign kept,
// the digits cut at the limit or at the point.
bool namesNobodyOrSomeoneElse(const QString &id)
{
    return id == u"0" || id.startsWith(u'-') || id == u"9223372036854775807" || id == u"12";
}

} // namespace

// A page handed an id that names nobody (past 64 bits, negative, 0, a fraction, other text) says so with its
// failure text, and asks, sends and changes nothing: no request reaches the endpoints it would ask about
// that member or item, and no request of the whole run names 0, a negative id or a cut one.
class TestPageIdsView : public QObject
{
    Q_OBJECT
    PageFixture app;

    QVariantMap arguments(const QString &page, const QString &id)
    {
        QVariantMap properties{{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())}};
        if (page == u"MessageDetailPage") {
            properties.insert(QStringLiteral("userId"), id);
            properties.insert(QStringLiteral("userName"), QStringLiteral("对方"));
        } else if (page == u"UserProfilePage") {
            properties.insert(QStringLiteral("userId"), id);
        } else if (page == u"FollowListPage") {
            properties.insert(QStringLiteral("uid"), id);
            properties.insert(QStringLiteral("type"), QStringLiteral("follow"));
        } else if (page == u"FeedDetailPage") {
            properties.insert(QStringLiteral("feedId"), id);
        } else if (page == u"SubmissionDetailPage" || page == u"SubmissionEditorPage") {
            properties.insert(QStringLiteral("submissionId"), id);
        } else {
            // A content page is pushed with a card, whose id is a number: only 0 and negative ids reach it.
            properties.insert(QStringLiteral("preview"), PageFixture::contentCard(id.toLongLong(),
                                                                                  page == u"video" ? 1 : 0,
                                                                                  QStringLiteral("无人之作")));
        }
        return properties;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(app.start()); }
    void cleanup() { app.finishTest(); }

    void aPageHandedAnIdThatNamesNobodySaysSo_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("paths");
        const QList<std::pair<const char *, const char *>> ids{
            {"past 64 bits", "9223372036854775808"}, {"below 64 bits", "-9223372036854775809"},
            {"negative", "-5"},                      {"0", "0"},
            {"fraction", "12.5"},                    {"text", "abc"}};
        const QStringList conversation{QStringLiteral("/v1/message/record"), QStringLiteral("/v1/user/get_user"),
                                       QStringLiteral("/v1/blacklist/get"), QStringLiteral("/v1/message/send")};
        const QStringList profile{QStringLiteral("/v1/user/get_user"),   QStringLiteral("/v1/follow/count"),
                                  QStringLiteral("/v1/blacklist/get"),   QStringLiteral("/v1/follow/status"),
                                  QStringLiteral("/v1/feeds/list"),      QStringLiteral("/v1/video/user_list"),
                                  QStringLiteral("/v1/article/user_list")};
        const QStringList follows{QStringLiteral("/v1/follow/list")};
        const QStringList feed{QStringLiteral("/v1/feeds/get"), QStringLiteral("/v1/comment/list")};
        const QStringList video{QStringLiteral("/v1/video/get"),      QStringLiteral("/v1/video/getPlayAddress"),
                                QStringLiteral("/v1/recommend/related"), QStringLiteral("/v1/like/status"),
                                QStringLiteral("/v1/favorite/is_favorite")};
        const QStringList article{QStringLiteral("/v1/article/get"), QStringLiteral("/v1/recommend/related"),
                                  QStringLiteral("/v1/like/status"), QStringLiteral("/v1/favorite/is_favorite")};
        const QStringList submission{QStringLiteral("/v1/contribute/get"),
                                     QStringLiteral("/v1/contribute/article/delete"),
                                     QStringLiteral("/v1/contribute/article/create"),
                                     QStringLiteral("/v1/contribute/article/update")};
        for (const auto &[idName, id] : ids) {
            const QLatin1String name(idName);
            const auto row = [name](const char *page) {
                return &QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(page), name)));
            };
            *row("conversation") << "MessageDetailPage" << id << "加载聊天记录失败：用户 ID 无效" << conversation;
            *row("profile") << "UserProfilePage" << id << "加载用户资料失败：用户 ID 无效" << profile;
            *row("follow list") << "FollowListPage" << id << "加载关注列表失败：用户 ID 无效" << follows;
            *row("feed") << "FeedDetailPage" << id << "动态加载失败：内容 ID 无效" << feed;
            *row("submission") << "SubmissionDetailPage" << id << "加载失败：投稿 ID 无效" << submission;
            *row("submission editor") << "SubmissionEditorPage" << id << "加载失败：投稿 ID 无效" << submission;
        }
        for (const char *id : {"0", "-5"}) {
            const QString name = QLatin1String(id) == u"0" ? QStringLiteral("0") : QStringLiteral("negative");
            QTest::newRow(qPrintable(QStringLiteral("video, ") + name)) << "video" << id << "加载失败：内容 ID 无效" << video;
            QTest::newRow(qPrintable(QStringLiteral("article, ") + name))
                << "article" << id << "文章加载失败：内容 ID 无效" << article;
        }
    }
    void aPageHandedAnIdThatNamesNobodySaysSo()
    {
        QFETCH(QString, page);
        QFETCH(QString, id);
        QFETCH(QString, error);
        QFETCH(QStringList, paths);
        // Signed in, so that the pages would also read the blacklist and the follow state.
        QVERIFY(app.signIn());
        KelvuTest::api().clearRequests();
        const QString pushed = page == u"video" || page == u"article" ? QStringLiteral("ContentDetailPage") : page;
        QVERIFY(Navigator::instance()->push(pushed, arguments(page, id)));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.waitForText(error));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        if (tag.endsWith(u", past 64 bits") || tag.startsWith(u"video") || tag.startsWith(u"article")) {
            QString name = tag;
            name.replace(QStringLiteral(", "), QStringLiteral("_")).replace(u' ', u'_');
            QVERIFY(app.screenshot(QStringLiteral("page_ids_") + name));
        }

        if (page == u"MessageDetailPage") {
            // Nobody to block, and what is typed stays when the send is refused.
            QVERIFY(!app.isShown(app.item(QStringLiteral("messageMore"))));
            QQuickItem *field = app.item(QStringLiteral("inlineEmojiField"));
            QVERIFY(app.typeInto(field, QStringLiteral("在吗")));
            QVERIFY(app.tap(QStringLiteral("messageSend")));
            QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("发送失败：用户 ID 无效")); }));
            QCOMPARE(field->property("text").toString(), QStringLiteral("在吗"));
        } else if (page == u"SubmissionDetailPage") {
            // No dialog for a submission that could not be read; "编辑" opens an editor of none, never a new one.
            QVERIFY(app.tap(QStringLiteral("submissionDetailDelete")));
            QVERIFY(app.settle());
            QVERIFY(!app.item(QStringLiteral("confirmButton")) || !app.isShown(app.item(QStringLiteral("confirmButton"))));
            QVERIFY(app.tap(QStringLiteral("submissionDetailEdit")));
            QVERIFY(app.waitForTransitions());
            QCOMPARE(app.topPageName(), QStringLiteral("SubmissionEditorPage"));
            QVERIFY(app.waitForText(QStringLiteral("编辑文章投稿")));
            QVERIFY(app.waitForText(error));
            QVERIFY(!app.item(QStringLiteral("submissionSave"))->isEnabled());
        } else if (page == u"SubmissionEditorPage") {
            // An editor of none, never a new submission: nothing to save, whatever is typed.
            QVERIFY(app.itemWithText(QStringLiteral("编辑文章投稿")));
            QVERIFY(app.typeInto(app.item(QStringLiteral("submissionTitleField")), QStringLiteral("标题")));
            QVERIFY(!app.item(QStringLiteral("submissionSave"))->isEnabled());
        } else if (page == u"UserProfilePage") {
            // Nothing to share or block: the menu only refreshes.
            QObject *state = app.window().contentItem()->findChild<QObject *>(QStringLiteral("userProfileState"));
            QVERIFY(state);
            QVariantList entries;
            QVERIFY(QMetaObject::invokeMethod(state, "moreEntries", Q_RETURN_ARG(QVariantList, entries)));
            QCOMPARE(entries.size(), 1);
            QCOMPARE(entries.first().toMap().value(QStringLiteral("value")).toString(), QStringLiteral("refresh"));
        }

        QVERIFY(app.settle());
        for (const QString &path : std::as_const(paths))
            QVERIFY2(KelvuTest::api().requestCount(path) == 0, qPrintable(path + QStringLiteral(" was asked")));
        for (const FakeRequest &request : KelvuTest::api().requests()) {
            for (const QString &named : idsNamed(request))
                QVERIFY2(!namesNobodyOrSomeoneElse(named),
                         qPrintable(request.path + QStringLiteral(" named ") + named));
        }
    }
};

KELVU_GUI_TEST_MAIN(TestPageIdsView)
#include "tst_page_ids_view.moc"
