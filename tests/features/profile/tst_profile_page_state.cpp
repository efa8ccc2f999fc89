/*
 * Checks the profile tab's state in two ways. The static rules for ranks, the level card and the
 * grid's columns are fed tables of values and need no controller or service. The other tests
 * attach a ProfilePageState to a fixture's controller and read back its entries and header texts,
 * or count the requests that reach the fake service. There the order of setController() and
 * initialize() or signIn() matters, because it decides whether the state meets a finished session
 * or watches one arrive.
 */
#include "features/profile/profile_page_state.h"

#include "app/controller/controller_fixture.h"

#include <QSignalSpy>

using namespace ControllerTest;

namespace {

const QString historyPath = QStringLiteral("/v1/history/get");
const QString foldersPath = QStringLiteral("/v1/favorite/get_favorite_list");
const QString submissionsPath = QStringLiteral("/v1/contribute/list");

using Level = std::optional<qint64>;

// Level and experience are independently optional, so a row can leave out either one or both; the
// other fields are fixed because the card's expected values don't vary with them.
UserSession member(Level level, Level exp)
{
    UserSession session;
    session.accessToken = QStringLiteral("t");
    session.userId = 7;
    session.name = QStringLiteral("会员");
    session.levelId = level;
    session.exp = exp;
    return session;
}

// Builds sections with ids counted from 1, so id and position agree: {0, 100, 300, 600} puts level
// 1 at 0 and level 3 at 300. sectionsAreReadByPosition() builds its own list to break that
// agreement.
QList<LevelSection> sections(const QList<qint64> &experiences)
{
    QList<LevelSection> list;
    for (qsizetype i = 0; i < experiences.size(); ++i)
        list.append(LevelSection(i + 1, experiences.at(i)));
    return list;
}

// Flattens the sections in order, so a comparison catches a missing, extra or reordered entry but
// not one that moved across a section boundary.
QStringList keysOf(const QList<ProfilePageState::Section> &body)
{
    QStringList keys;
    for (const ProfilePageState::Section &section : body) {
        for (const ProfilePageState::Entry &entry : section.entries)
            keys.append(entry.key);
    }
    return keys;
}

// The three statistics' requests: history, folders, and submissions (one for articles, one for videos).
QList<int> statRequests()
{
    // These are running totals, not differences. One full load adds {1, 1, 2}, so a second brings
    // them to {2, 2, 4}.
    return {KelvuTest::api().requestCount(historyPath), KelvuTest::api().requestCount(foldersPath),
            KelvuTest::api().requestCount(submissionsPath)};
}

// An unknown member yields a default-constructed account instead of a failure, which is why
// callers check the session's user id after switching.
StoredAccount accountOf(const AppController &controller, qint64 member)
{
    for (const StoredAccount &account : controller.savedAccounts()) {
        if (account.userId == member)
            return account;
    }
    return {};
}

} // namespace

// Test columns of this type go through Qt's meta-type system. The macro specialises a Qt template,
// so it has to stay outside the anonymous namespace and ahead of the first addColumn<Level>().
Q_DECLARE_METATYPE(Level)

// The profile tab's rules: ranks, the level card, the grid's columns, the entries of either form, and the
// statistics loaded once per signed-in member.
class TestProfilePageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so the exact request counts
    // below don't depend on what ran earlier.
    void init() { resetServices(); installTokenCheck(KelvuTest::api()); }

    void ranks_data()
    {
        QTest::addColumn<Level>("level");
        QTest::addColumn<QString>("label");
        QTest::addColumn<uint>("colour");
        // Indexed by level - 1, so level 3 reads "C". A rank and its plus form share a colour,
        // written as 0xAARRGGBB to match rgba().
        const QList<std::pair<QString, uint>> table = {
            {"D", 0xFF8A9096}, {"D+", 0xFF8A9096}, {"C", 0xFF4FA36C}, {"C+", 0xFF4FA36C}, {"B", 0xFF4F7FE0},
            {"B+", 0xFF4F7FE0}, {"A", 0xFFE04F4F}, {"A+", 0xFFE04F4F}, {"S", 0xFFE6A23C}, {"S+", 0xFFE6A23C}};
        for (int level = 1; level <= 10; ++level) {
            QTest::addRow("%d", level) << Level(level) << table.at(level - 1).first << table.at(level - 1).second;
        }
        // Outside 1 to 10 the label falls back to the bare number and the colour to that of rank
        // D; an absent level has the same colour but no label.
        QTest::newRow("0") << Level(0) << "Lv.0" << 0xFF8A9096u;
        QTest::newRow("12") << Level(12) << "Lv.12" << 0xFF8A9096u;
        QTest::newRow("absent") << Level() << "" << 0xFF8A9096u;
    }
    void ranks()
    {
        QFETCH(Level, level);
        QFETCH(QString, label);
        QFETCH(uint, colour);
        QCOMPARE(ProfilePageState::levelRankLabel(level), label);
        QCOMPARE(ProfilePageState::levelRankColor(level).rgba(), colour);
    }

    void levelCard_data()
    {
        QTest::addColumn<Level>("level");
        QTest::addColumn<Level>("exp");
        QTest::addColumn<QList<qint64>>("experiences");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("levelText");
        QTest::addColumn<QString>("expText");
        const QList<qint64> four{0, 100, 300, 600};
        QList<qint64> ten;
        for (int i = 0; i < 10; ++i)
            ten.append(i * 1000);
        // Level 3 starts at 300 and level 4 at 600, so 450 experience is 150 / 300 = 0.5 of the
        // way, with 600 - 450 = 150 left.
        QTest::newRow("halfway to the next rank")
            << Level(3) << Level(450) << four << true << "等级 C" << 0.5 << "距 C+ 还差 150 经验" << "Lv.3"
            << "经验 450";
        // Level 10 is the last of ten sections, so there is no next threshold: the bar is full
        // whatever the experience.
        QTest::newRow("the top of ten") << Level(10) << Level(9500) << ten << true << "等级 S+" << 1.0
                                        << "已达最高等级" << "Lv.10" << "经验 9500";
        // With four sections, level 12 has no threshold of its own. That is not the same as being
        // at the top: the bar stays empty and there is no hint.
        QTest::newRow("beyond the sections") << Level(12) << Level(700) << four << true << "等级 Lv.12" << 0.0
                                             << "" << "Lv.12" << "经验 700";
        // Either value alone is enough to show the card; only when both are absent is it hidden.
        QTest::newRow("experience without a level")
            << Level() << Level(50) << four << true << "等级" << 0.0 << "" << "" << "经验 50";
        QTest::newRow("neither") << Level() << Level() << four << false << "" << 0.0 << "" << "" << "";
        QTest::newRow("level without experience")
            << Level(2) << Level() << four << true << "等级 D+" << 0.0 << "" << "Lv.2" << "";
        // Levels 2 and 3 both start at 100, leaving a span of 0 that can't be divided by; the card
        // treats this as the highest level.
        QTest::newRow("a next threshold not above the level's") << Level(2) << Level(120)
                                                                << QList<qint64>{0, 100, 100} << true << "等级 D+"
                                                                << 1.0 << "已达最高等级" << "Lv.2" << "经验 120";
        // A level the service has not raised yet: the bar is full and nothing remains.
        QTest::newRow("experience past the next threshold")
            << Level(2) << Level(350) << four << true << "等级 D+" << 1.0 << "距 C 还差 0 经验" << "Lv.2"
            << "经验 350";
        // Level 0 falls before the first section, so it gets the same empty bar and hint as a
        // level beyond the last one.
        QTest::newRow("level 0") << Level(0) << Level(10) << four << true << "等级 Lv.0" << 0.0 << "" << "Lv.0"
                                 << "经验 10";
    }
    void levelCard()
    {
        QFETCH(Level, level);
        QFETCH(Level, exp);
        QFETCH(QList<qint64>, experiences);
        const LevelCard card = ProfilePageState::levelCardOf(member(level, exp), sections(experiences));
        QTEST(card.shown, "shown");
        QTEST(card.pillText, "pill");
        QTEST(card.progress, "progress");
        QTEST(card.hint, "hint");
        QTEST(card.levelText, "levelText");
        QTEST(card.expText, "expText");
        // The colour has no column of its own; it must agree with the rank's colour, and is left
        // unchecked for a hidden card.
        if (card.shown)
            QCOMPARE(card.color, ProfilePageState::levelRankColor(level));
    }
    void noSessionHasNoCard()
    {
        QVERIFY(!ProfilePageState::levelCardOf(std::nullopt, sections({0, 100})).shown);
    }
    // The sections are read by position, whatever ids they carry.
    void sectionsAreReadByPosition()
    {
        // No id here equals 2, so a lookup by id would find nothing. By position, level 2 runs
        // from 100 to 300, and 200 experience gives 100 / 200 = 0.5 with 100 left.
        const QList<LevelSection> shifted{LevelSection(5, 0), LevelSection(9, 100), LevelSection(11, 300)};
        const LevelCard card = ProfilePageState::levelCardOf(member(2, 200), shifted);
        QCOMPARE(card.progress, 0.5);
        QCOMPARE(card.hint, QStringLiteral("距 C 还差 100 经验"));
    }

    void columns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        // The pairs 840/839 and 560/559 pin each breakpoint as inclusive: the width itself already
        // gets the extra column.
        QTest::newRow("840") << 840.0 << 4;
        QTest::newRow("839") << 839.0 << 3;
        QTest::newRow("560") << 560.0 << 3;
        QTest::newRow("559") << 559.0 << 2;
        QTest::newRow("narrow") << 200.0 << 2;
    }
    void columns()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(ProfilePageState::columnsFor(width), columns);
        // Gaps of 10 lie only between cards, one fewer than the columns: at 840 that is (840 - 30)
        // / 4 = 202.5.
        QCOMPARE(ProfilePageState::cardWidthFor(width), (width - (columns - 1) * 10) / columns);
    }

    void visitorEntriesFollowTheSavedAccounts()
    {
        Fixture f;
        f.initialize();
        ProfilePageState state;
        state.setController(f.controller.get());
        QVERIFY(!state.signedIn());
        const QStringList five{QStringLiteral("history-login"), QStringLiteral("favorites-login"),
                               QStringLiteral("downloads"), QStringLiteral("theme"), QStringLiteral("settings")};
        QCOMPARE(keysOf(state.bodySections()), five);
        QCOMPARE(state.bodySections().at(0).entries.at(0).badge, QStringLiteral("需登录"));

        // A saved account whose token the service refuses is kept, and nobody is signed in.
        Fixture withAccount;
        // Accounts are seeded before initialize(), so they are already stored when the controller
        // starts.
        withAccount.seedAccounts({savedAccount(QStringLiteral("gone"), 5, at(14))});
        withAccount.initialize();
        // Created after the first controller was attached, so the single signal expected below
        // belongs to the change of controller alone.
        QSignalSpy sections(&state, &ProfilePageState::sectionsChanged);
        state.setController(withAccount.controller.get());
        QVERIFY(!state.signedIn());
        QCOMPARE(withAccount.controller->savedAccounts().size(), 1);
        QCOMPARE(keysOf(state.bodySections()), five + QStringList{QStringLiteral("switch-account")});
        QCOMPARE(sections.count(), 1);
        QCOMPARE(state.sections().size(), 2);
    }

    void memberHeaderAndEntries()
    {
        Fixture f;
        // Signed in before the state exists, so setController() has to pick up the current session
        // without any change being announced.
        f.signIn(QStringLiteral("A"), 1);
        ProfilePageState state;
        state.setController(f.controller.get());
        QVERIFY(state.signedIn());
        QCOMPARE(state.idLine(), QStringLiteral("UID 1"));
        QVERIFY(state.canOpenOwnProfile());
        QCOMPARE(keysOf(state.bodySections()),
                 (QStringList{"submissions", "sign", "assets", "downloads", "theme", "settings", "accounts"}));
        QCOMPARE(state.bodySections().at(0).title, QStringLiteral("常用功能"));
        QCOMPARE(state.bodySections().at(1).title, QStringLiteral("偏好与账号"));
        // Unknown until the history reports its total.
        QCOMPARE(state.historyCountText(), QStringLiteral("…"));
        QCOMPARE(state.submissionCountText(), QStringLiteral("0"));
    }

    // Once per member: not again on other notifications, again after a switch and a switch back.
    void statisticsLoadOncePerMember()
    {
        // The state is attached while nobody is signed in, so the first load has to be triggered
        // by the session that initialize() brings.
        Fixture f;
        f.seedTwoMembers();
        ProfilePageState state;
        state.setController(f.controller.get());
        f.initialize();
        QTRY_COMPARE_WITH_TIMEOUT(statRequests(), (QList<int>{1, 1, 2}), KelvuTest::defaultTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!f.controller->historyLoading(), KelvuTest::defaultTimeoutMs);

        // An unrelated controller update; events are then processed so that a repeated load queued
        // by it would show in the counts.
        KELVU_AWAIT(f.controller->loadLevelSections());
        QCoreApplication::processEvents();
        QCOMPARE(statRequests(), (QList<int>{1, 1, 2}));

        KELVU_AWAIT(f.controller->switchToAccount(accountOf(*f.controller, 2)));
        QCOMPARE(f.controller->session()->userId.value_or(0), qint64(2));
        QTRY_COMPARE_WITH_TIMEOUT(statRequests(), (QList<int>{2, 2, 4}), KelvuTest::defaultTimeoutMs);
        // Member 1 was loaded before, yet the totals rise again by {1, 1, 2}: having been loaded
        // earlier doesn't exempt a member after a switch.
        KELVU_AWAIT(f.controller->switchToAccount(accountOf(*f.controller, 1)));
        QCOMPARE(f.controller->session()->userId.value_or(0), qint64(1));
        QTRY_COMPARE_WITH_TIMEOUT(statRequests(), (QList<int>{3, 3, 6}), KelvuTest::defaultTimeoutMs);
    }

    void visitorLoadsNoStatistics()
    {
        Fixture f;
        ProfilePageState state;
        state.setController(f.controller.get());
        f.initialize();
        // Absent requests can't be waited for, so pending events are run first to give a wrongly
        // queued load the chance to appear.
        QCoreApplication::processEvents();
        QCOMPARE(statRequests(), (QList<int>{0, 0, 0}));
    }
};

KELVU_TEST_MAIN(TestProfilePageState)
#include "tst_profile_page_state.moc"
