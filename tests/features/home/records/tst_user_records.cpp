/*
 * Feeds hand-written JSON straight to the static readers of UserProfile, BackpackItem,
 * LevelSection and HomeRepository and checks the typed values that come out, so no service is
 * involved. Qt Test runs a slot once per row of the matching slot ending in _data, and values
 * travel through columns fetched by name and exact type. The only state shared between tests is
 * the ServiceConfig set once at the start, which decides how relative addresses are completed.
 */
#include "core/network/service_config.h"
#include "features/home/records/backpack_item.h"
#include "features/home/records/level_section.h"
#include "features/home/records/user_profile.h"
#include "features/home/repository/home_repository.h"
#include "gadget_properties.h"
#include "support/json_fixtures.h"
#include "support/test_main.h"

using GadgetProperties::parsed;

namespace {
// Used both as the configured base and in the expected addresses. It has no trailing slash, so a
// joined address needs one from the path or from the reader.
const QString cdn = QStringLiteral("https://cdn.example.test");
// Level and experience of each section, in order.
using Levels = QList<QPair<qint64, qint64>>;
}

class TestUserRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once, before the first row of the first test. Without it the address rows
    // of profile() would be completed with another base.
    void initTestCase()
    {
        // Starts from the current settings and changes only the base, so the other settings keep
        // their values.
        ServiceConfig config = ServiceConfig::current();
        config.cdnBase = cdn;
        ServiceConfig::setCurrent(config);
    }

    // A row lists only the properties it is about; the "defaults" row is the one that spells out
    // the full set for an empty object.
    void profile_data()
    {
        QTest::addColumn<Json>("item");
        QTest::addColumn<QVariantMap>("expected");
        // An invalid QVariant stands for an empty optional. Level and experience can be unknown,
        // while the counts fall back to 0.
        const QVariant none;
        QTest::newRow("defaults")
            << parsed("{}")
            << QVariantMap{{"id", 0}, {"name", "Kelvu 用户"}, {"avatar", ""}, {"avatarFrame", ""}, {"banner", ""},
                           {"bio", "暂无简介"}, {"gender", ""}, {"levelId", none}, {"exp", none}, {"fans", 0},
                           {"follows", 0}, {"totalLikes", 0}};
        // A filled user object replaces the outer item instead of being merged with it: id 9 is
        // ignored, and fans reads 0 although the outer item says 5.
        QTest::newRow("user wrapper replaces the item")
            << parsed("{'user': {'id': 3, 'name': 'a'}, 'id': 9, 'fans': 5}")
            << QVariantMap{{"id", 3}, {"name", "a"}, {"fans", 0}};
        // An empty user object does not count as a wrapper, so the outer id 9 is still read.
        QTest::newRow("empty user wrapper") << parsed("{'user': {}, 'id': 9}") << QVariantMap{{"id", 9}};
        // Null counts as absent, which lets username step in, and a number written as text is
        // accepted as an id.
        QTest::newRow("user_id and username")
            << parsed("{'user_id': '4', 'name': null, 'username': 'u'}") << QVariantMap{{"id", 4}, {"name", "u"}};
        // An empty name is a present value and gets no default, unlike an empty bio, which gets
        // the placeholder text.
        QTest::newRow("empty name kept") << parsed("{'name': ''}") << QVariantMap{{"name", ""}};
        QTest::newRow("numeric name as text") << parsed("{'name': 42}") << QVariantMap{{"name", "42"}};
        // Three forms are completed differently: a path from the root is appended to the base, a
        // leading double slash only gains "https:", and a bare relative path also gains the
        // missing slash.
        QTest::newRow("addresses")
            << parsed("{'face': '/f.png', 'banner': '//h/b.jpg', 'avatar_frame': {'image': 'static/fr.png'}}")
            << QVariantMap{{"avatar", cdn + "/f.png"}, {"banner", "https://h/b.jpg"},
                           {"avatarFrame", cdn + "/static/fr.png"}};
        QTest::newRow("banner_image first")
            << parsed("{'banner_image': '/a.jpg', 'banner': '/b.jpg'}") << QVariantMap{{"banner", cdn + "/a.jpg"}};
        QTest::newRow("avatar frame without an image")
            << parsed("{'avatar_frame': {'id': 3}}") << QVariantMap{{"avatarFrame", ""}};
        QTest::newRow("avatar frame as a path")
            << parsed("{'avatar_frame': '/frame.png'}") << QVariantMap{{"avatarFrame", cdn + "/frame.png"}};
        QTest::newRow("bio as html") << parsed("{'bio': '<p>hi<br>there</p>'}") << QVariantMap{{"bio", "hi\nthere"}};
        QTest::newRow("signature") << parsed("{'bio': null, 'signature': 's'}") << QVariantMap{{"bio", "s"}};
        // The info key has two shapes. As text it is a fallback for bio; as an object it is a
        // fallback source for other fields, and bio then gets its placeholder.
        QTest::newRow("info text as bio") << parsed("{'info': '来自 info'}") << QVariantMap{{"bio", "来自 info"}};
        QTest::newRow("bio before info text") << parsed("{'bio': 'b', 'info': 'i'}") << QVariantMap{{"bio", "b"}};
        QTest::newRow("empty bio") << parsed("{'bio': ''}") << QVariantMap{{"bio", "暂无简介"}};
        QTest::newRow("fields of an info object")
            << parsed("{'info': {'gender': '女', 'level_id': 4, 'exp': '120', 'fans': 7, 'follows': 8, "
                      "'total_likes_count': 9}}")
            << QVariantMap{{"bio", "暂无简介"}, {"gender", "女"}, {"levelId", 4}, {"exp", 120}, {"fans", 7},
                           {"follows", 8}, {"totalLikes", 9}};
        // A field of the item itself wins even under its other spelling: experience 30 beats the
        // exp 7 inside info, and fans_count 3 beats fans 8.
        QTest::newRow("own fields before info")
            << parsed("{'gender': 1, 'level_id': 2, 'experience': 30, 'fans_count': 3, 'following': 4, "
                      "'total_likes_count': 5, 'info': {'gender': '女', 'level_id': 6, 'exp': 7, 'fans': 8, "
                      "'follows': 9, 'total_likes_count': 10}}")
            << QVariantMap{{"gender", "1"}, {"levelId", 2}, {"exp", 30}, {"fans", 3}, {"follows", 4},
                           {"totalLikes", 5}};
        // Badges are tried in order and the first usable number becomes the level: 12 is out of
        // range, so the text '3' is taken and 5 is never reached. The next rows show the limits,
        // with 10 accepted and 0 and 11 passed over.
        QTest::newRow("level from badges")
            << parsed("{'badges': [{'badge_id': 12}, {'id': '3'}, 5]}") << QVariantMap{{"levelId", 3}};
        QTest::newRow("bare badge numbers") << parsed("{'badges': ['x', 0, 10]}") << QVariantMap{{"levelId", 10}};
        QTest::newRow("no badge in range") << parsed("{'badges': [0, 11]}") << QVariantMap{{"levelId", none}};
        // The choice of key is made per badge. A present badge_id of 20 rules the first badge out
        // without trying its id 2, while a null badge_id lets id 6 be read.
        QTest::newRow("badge_id before id")
            << parsed("{'badges': [{'badge_id': 20, 'id': 2}, {'badge_id': null, 'id': 6}]}")
            << QVariantMap{{"levelId", 6}};
        QTest::newRow("unreadable level falls back to badges")
            << parsed("{'level_id': 'x', 'badges': [7]}") << QVariantMap{{"levelId", 7}};
        QTest::newRow("badges not a list") << parsed("{'badges': {'id': 3}}") << QVariantMap{{"levelId", none}};
        // The badge range does not apply to level_id, so 12 is kept here.
        QTest::newRow("level field before badges")
            << parsed("{'level_id': 12, 'badges': [3]}") << QVariantMap{{"levelId", 12}};
    }
    void profile()
    {
        QFETCH(Json, item);
        QFETCH(QVariantMap, expected);
        GadgetProperties::compare(UserProfile::fromJson(item), expected);
    }

    // The arguments are fans, then follows. Both are given new values so that swapping them would
    // show up.
    void copyWithReplacesOnlyTheCounts()
    {
        const UserProfile profile = UserProfile::fromJson(
            parsed("{'id': 3, 'name': 'a', 'bio': 'b', 'level_id': 2, 'exp': 5, 'fans': 1, 'follows': 2, "
                   "'total_likes_count': 9}"));
        const UserProfile copy = profile.copyWith(40, 50);
        QCOMPARE(copy.fans(), 40);
        QCOMPARE(copy.follows(), 50);
        QCOMPARE(copy.id(), 3);
        QCOMPARE(copy.name(), QStringLiteral("a"));
        QCOMPARE(copy.bio(), QStringLiteral("b"));
        QCOMPARE(copy.levelId(), std::optional<qint64>(2));
        QCOMPARE(copy.exp(), std::optional<qint64>(5));
        QCOMPARE(copy.totalLikes(), 9);
        // The copy is a separate value; the profile it was made from keeps its own count.
        QCOMPARE(profile.fans(), 1);
    }

    // Covers the loose types of one item: an id as text, a numeric tag, a null description and a
    // count written as 3.0.
    void backpackItem()
    {
        GadgetProperties::compare(
            BackpackItem::fromJson(parsed("{'id': '2', 'name': '改名卡', 'tag': 7, 'description': null, 'count': 3.0}")),
            QVariantMap{{"id", 2}, {"name", "改名卡"}, {"tag", "7"}, {"description", ""}, {"count", 3}});
        // Something that is not an object yields an item with defaults, not an error.
        GadgetProperties::compare(BackpackItem::fromJson(parsed("'x'")), QVariantMap{{"id", 0}, {"count", 0}});
    }

    void levelSections_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<Levels>("expected");
        QTest::newRow("sorted; level 0 dropped")
            << parsed("[{'level_id': 2, 'experience': 200}, {'level_id': 1, 'experience': 0}, {'level_id': 0}]")
            << Levels{{1, 0}, {2, 200}};
        // The first two entries both mean level 3, one of them through id as text, and the later
        // 300 replaces 100. An unreadable experience becomes 0 and does not cost the section its
        // place.
        QTest::newRow("the last section of a level wins")
            << parsed("{'list': [{'level_id': 3, 'experience': 100}, {'id': '3', 'experience': 300}, "
                      "{'level_id': 1, 'experience': 'x'}]}")
            << Levels{{1, 0}, {3, 300}};
        QTest::newRow("negative levels and non-objects dropped")
            << parsed("[{'level_id': -1, 'experience': 5}, 4, {'level_id': 10, 'experience': 9000}]")
            << Levels{{10, 9000}};
        QTest::newRow("not a list") << parsed("{'list': {'level_id': 1}}") << Levels{};
    }
    void levelSections()
    {
        QFETCH(Json, data);
        QFETCH(Levels, expected);
        // Kept as a list of pairs, so the comparison covers the ascending order by level as well
        // as the values.
        Levels read;
        for (const LevelSection &section : LevelSection::listFromJson(data))
            read.append({section.levelId(), section.experience()});
        QCOMPARE(read, expected);
    }

    void blacklistUserIds_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("bare number, own key and user object")
            << parsed("[5, {'black_user_id': '7'}, {'user': {'id': 9}}]") << QList<qint64>{5, 7, 9};
        // Here the keys are the members and the values say whether they are listed: true and 1
        // count, false and 0 do not, and a key that is not a number is skipped.
        QTest::newRow("map keyed by identifier")
            << parsed("{'list': {'1': true, '2': 1, '3': false, '4': 0, 'x': true}}") << QList<qint64>{1, 2};
        QTest::newRow("no member in zero, negative or words")
            << parsed("[0, -4, 'abc', '', null, true]") << QList<qint64>{};
        QTest::newRow("entry id when nothing else names the member") << parsed("[{'id': 4}]") << QList<qint64>{4};
        QTest::newRow("member key before the entry id") << parsed("[{'id': 4, 'uid': 6}]") << QList<qint64>{6};
        QTest::newRow("user object keeps the entry id out")
            << parsed("[{'id': 4, 'user': {'user_id': 8}}]") << QList<qint64>{8};
        // The presence of a user object decides, not whether its id is usable. The entry yields
        // nobody, because id 4 identifies the entry and not a member.
        QTest::newRow("an unusable user id still keeps the entry id out")
            << parsed("[{'id': 4, 'user': {'id': 0}}]") << QList<qint64>{};
        // One member key is taken by fixed priority, not by position: blocked_user_id comes last
        // in the text and still wins.
        QTest::newRow("key order of the member keys")
            << parsed("[{'user_id': 1, 'uid': 2, 'black_uid': 3, 'target_user_id': 4, 'blocked_user_id': 5}]")
            << QList<qint64>{5};
        // The user object is read before the member key, so 9 precedes 7 although it is written
        // second.
        QTest::newRow("user object and member key both count")
            << parsed("[{'black_user_id': 7, 'user': {'id': 9}}]") << QList<qint64>{9, 7};
        // Nested objects of an entry that names its member are not members.
        QTest::newRow("avatar frame of a listed member")
            << parsed("[{'black_user_id': 7, 'user': {'id': 9, 'avatar_frame': {'id': 3}}}]") << QList<qint64>{9, 7};
        QTest::newRow("embedded profile with badges")
            << parsed("{'list': [{'id': 1, 'black_user_id': 10015, 'black_user_info': {'id': 10015, "
                      "'badges': [{'id': 2}], 'avatar_frame': {'id': 3}}, 'tags': [44]}]}")
            << QList<qint64>{10015};
        // With no member key or user object the entry is read as a map keyed by identifier, giving
        // 12. Its nested values are not descended into.
        QTest::newRow("numbers nested in an entry are not members")
            << parsed("[{'note': [44, 45], 'extra': {'id': 46}, '12': true}]") << QList<qint64>{12};
        QTest::newRow("nested lists are not member lists") << parsed("[[44], 5]") << QList<qint64>{5};
        // Known container keys are followed to depth and members are collected in reading order,
        // so 12 and 13 from the inner users list come after 11.
        QTest::newRow("containers of containers")
            << parsed("{'data': {'blacklist': [{'uid': 11}, {'users': [12, {'user': {'id': 13}}]}]}}")
            << QList<qint64>{11, 12, 13};
        QTest::newRow("first present container only")
            << parsed("{'list': [1], 'users': [2]}") << QList<qint64>{1};
        // Repeats are found by value, whatever form they were written in: 3 returns through a user
        // object and 2 as text.
        QTest::newRow("repeats kept once, first place")
            << parsed("[3, {'black_user_id': 2}, {'user': {'id': 3}}, '2']") << QList<qint64>{3, 2};
        QTest::newRow("a bare number as the whole reply") << parsed("5") << QList<qint64>{};
        QTest::newRow("text identifiers") << parsed("['12', ' 13 ']") << QList<qint64>{12, 13};
    }
    void blacklistUserIds()
    {
        QFETCH(Json, data);
        QFETCH(QList<qint64>, ids);
        QCOMPARE(HomeRepository::blacklistUserIds(data), ids);
    }

    void blacklistProfiles()
    {
        // Entry 2 shows an empty profile object being skipped for the next one, and entry 3 a
        // profile inside a user wrapper. Entry 4 is left out because its profile has no id, even
        // though black_user_id is 4. The nested list repeats id 1, and the later profile replaces
        // the earlier one.
        const QHash<qint64, UserProfile> profiles = HomeRepository::blacklistProfiles(
            parsed("{'list': [{'black_user_id': 1, 'black_user_info': {'id': 1, 'name': 'a'}}, "
                   "{'black_user_id': 2, 'black_user_info': {}, 'blocked_user_info': {'id': 2, 'name': 'b'}}, "
                   "{'black_user_id': 3, 'target_user_info': {'user': {'id': 3, 'name': 'c'}}}, "
                   "{'black_user_id': 4, 'black_user_info': {'name': 'no id'}}, "
                   "{'users': [{'black_user_info': {'id': 1, 'name': 'later'}}]}]}"));
        QCOMPARE(profiles.size(), 3);
        QCOMPARE(profiles.value(1).name(), QStringLiteral("later"));
        QCOMPARE(profiles.value(2).name(), QStringLiteral("b"));
        QCOMPARE(profiles.value(3).name(), QStringLiteral("c"));
    }
};

// Supplies the program's entry point. The .moc include has to follow the class, because Q_OBJECT
// is used in a .cpp file and the generated code needs the full definition.
KELVU_TEST_MAIN(TestUserRecords)
#include "tst_user_records.moc"
