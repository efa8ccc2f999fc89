/*
 * Checks how user and theme preferences are turned into JSON in the store's file and back. Table
 * rows pair a key with an Access, a load and a save that speak QVariant, so a single test body can
 * run over booleans, reals, texts, lists, enums and colours. Saves are checked in the file itself
 * through storedText(), and loads are checked after writeRaw() has put JSON there behind the
 * store's back. The tests share one store and one file on disk, so they rely on init() running
 * before each row and on writeRaw() giving each write a new time stamp.
 */
#include "core/common/json.h"
#include "core/config/preference_store.h"
#include "core/config/user_preferences.h"
#include "core/theme/theme_settings.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace {

// Lets a row write JSON without escaped quotes: quoted("['1-2',3]") becomes ["1-2",3]. Each
// apostrophe is replaced, so a value that itself contains one can't be written this way.
QByteArray quoted(QByteArray text)
{
    return text.replace('\'', '"');
}

// Asks the shared store for its path, so the helpers read and write the very file that the
// preference functions use.
QString storePath()
{
    return PreferenceStore::shared().filePath();
}

// Writes the store's file as another program would; the fresh time stamp makes the store see the change.
void writeRaw(const QByteArray &content)
{
    // Counts through the whole run and is not reset between tests. The first write is stamped one
    // second ahead, the second two, so two writes within the same clock tick still get different,
    // rising time stamps.
    static int generation = 0;
    // QFile creates the file but not its folder, which may not exist when nothing has been saved
    // yet.
    QDir().mkpath(QFileInfo(storePath()).absolutePath());
    QFile file(storePath());
    // QVERIFY returns from writeRaw() alone: the failure is recorded, but the calling test runs on
    // with the old file content.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.flush(); // the time stamp must come after the bytes
    file.setFileTime(QDateTime::currentDateTime().addSecs(++generation), QFileDevice::FileModificationTime);
}

// The key's value in the file as JSON text; "absent" when the file has no such key.
QByteArray storedText(const QString &key)
{
    // Reads the disk and not the store, so a row passes only if the save had reached the file by
    // the time it returned.
    QFile file(storePath());
    if (!file.open(QIODevice::ReadOnly))
        return "absent";
    // A file that can't be parsed counts as an empty object, so it too ends in "absent" and not in
    // an error of its own.
    const Json root = JsonText::parse(file.readAll()).value_or(Json::object());
    const std::string name = JsonText::toStd(key);
    if (!root.contains(name))
        return "absent";
    // dump() writes no blanks and keeps a real number's fraction, so expected texts must read
    // ["1-20","0-7"] and 40.0, not 40.
    return QByteArray::fromStdString(root[name].dump());
}

// One key's load and save, with the values seen as QVariants.
struct Access
{
    // Both sides use QVariant whatever the preference's real type is; the helpers below do the
    // conversion, so the test bodies need no case for each type.
    std::function<QVariant()> load;
    std::function<void(const QVariant &)> save;
};

// Takes plain function pointers, so static members such as P::loadAutoPlay can be named in a row
// directly. The lambdas copy the pointers and stay valid after this function has returned.
Access boolean(bool (*load)(), void (*save)(bool))
{
    return {[load] { return QVariant(load()); }, [save](const QVariant &v) { save(v.toBool()); }};
}

// Rows have to hand over real values: QVariant(1.0), not QVariant(1), keeps both sides of a
// comparison of the same type.
Access real(double (*load)(), void (*save)(double))
{
    return {[load] { return QVariant(load()); }, [save](const QVariant &v) { save(v.toDouble()); }};
}

// The string goes through unchanged, so trimming seen in a test comes from the preference
// functions and not from here.
Access text(QString (*load)(), void (*save)(const QString &))
{
    return {[load] { return QVariant(load()); }, [save](const QVariant &v) { save(v.toString()); }};
}

// Has its own lambdas because no other key holds a list of strings.
Access markedIds()
{
    return {[] { return QVariant(UserPreferences::loadLatestMarkedIds()); },
            [](const QVariant &v) { UserPreferences::saveLatestMarkedIds(v.toStringList()); }};
}

// The enum travels as an int, which QVariant can compare and print without registering the type.
// The cast back checks nothing, so a row should pass only values of real enumerators, such as card
// and list.
Access layout()
{
    return {[] { return QVariant(int(UserPreferences::loadProfileEntryLayout())); },
            [](const QVariant &v) { UserPreferences::saveProfileEntryLayout(ProfileEntryLayout(v.toInt())); }};
}

// The colour travels as one 32-bit number, 0xAARRGGBB. rgba() and fromRgba() keep the alpha byte;
// with rgb() and fromRgb() 0x805094B2 would come back opaque and the row about alpha would fail.
Access seed()
{
    return {[] { return QVariant(quint32(ThemeSettings::load().rgba())); },
            [](const QVariant &v) { ThemeSettings::save(QColor::fromRgba(v.toUInt())); }};
}

// Uses an int for the same reason as layout(). Numbers outside the enum are tested through raw
// file content, not through this save.
Access mode()
{
    return {[] { return QVariant(int(ThemeSettings::loadMode())); },
            [](const QVariant &v) { ThemeSettings::saveMode(AppThemeMode(v.toInt())); }};
}

// These hold ints because layout() and mode() load ints, and they are QVariants already because
// the table columns are of that type.
const QVariant card = int(ProfileEntryLayout::Card);
const QVariant list = int(ProfileEntryLayout::List);
const QVariant darkMode = int(AppThemeMode::Dark);
const QVariant lightMode = int(AppThemeMode::Light);
const QVariant systemMode = int(AppThemeMode::System);

// Builds the list for markedIds() rows; order and repeats are kept, since some rows test just
// those.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result.append(QString::fromUtf8(item));
    return result;
}

} // namespace

// Makes Access usable as a table column and in QFETCH. The macro must stand at global scope,
// outside the unnamed namespace, and before the first use of the type in the class below.
Q_DECLARE_METATYPE(Access)

class TestPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each row as well as before each plain test, so a value saved by
    // one row can't pass for the default in the next.
    void init() { KelvuTest::clearStandardFolders(); }

    // Every key of the store: its default on an empty store, a round trip through the file, and the default
    // again when the file holds a value of another type.
    void everyKey_data()
    {
        // The order of these columns is the order in which each row must stream its values. Types
        // must match exactly, hence the explicit QVariant and QByteArray; a bare literal is taken
        // as a QString, which suits only the key.
        QTest::addColumn<QString>("key");
        QTest::addColumn<Access>("access");
        QTest::addColumn<QVariant>("fallback");
        QTest::addColumn<QVariant>("saved");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("otherType");
        using P = UserPreferences;
        // Taken from the code under test, so this row follows a changed default. What the default
        // must look like is checked in theDefaultAcceleratorIsAnHttpsRoot().
        const QString accelerator = UserPreferences::defaultAcceleratorBase();

        // The stray value is the string "false" while the default is true: a lenient conversion to
        // bool would give false and fail the row. Other rows choose their stray value in the same
        // way, such as 0 where the default is true and 1 where it is false.
        QTest::newRow("autoplay") << "pref.autoplay" << boolean(P::loadAutoPlay, P::saveAutoPlay) << QVariant(true)
                                  << QVariant(false) << QByteArray("false") << quoted("'false'");
        QTest::newRow("default quality")
            << "pref.default_quality" << text(P::loadDefaultQuality, P::saveDefaultQuality) << QVariant(QString())
            << QVariant(QStringLiteral("1080p")) << quoted("'1080p'") << QByteArray("1080");
        QTest::newRow("accelerator base")
            << "pref.accelerator_base" << text(P::loadAcceleratorBase, P::saveAcceleratorBase)
            << QVariant(accelerator) << QVariant(QStringLiteral("https://mirror.example/"))
            << quoted("'https://mirror.example/'") << QByteArray("true");
        QTest::newRow("background notifications")
            << "pref.background_notifications"
            << boolean(P::loadBackgroundNotifications, P::saveBackgroundNotifications) << QVariant(true)
            << QVariant(false) << QByteArray("false") << QByteArray("0");
        QTest::newRow("auto sign-in") << "pref.auto_sign_in" << boolean(P::loadAutoSignIn, P::saveAutoSignIn)
                                      << QVariant(false) << QVariant(true) << QByteArray("true")
                                      << QByteArray("1");
        // The stray text "0.25" spells the saved number. Parsing it would give 0.25 and not the
        // expected third, so this shows that numbers in quotes are refused.
        QTest::newRow("landscape side ratio")
            << "pref.landscape_side_ratio" << real(P::loadLandscapeSideRatio, P::saveLandscapeSideRatio)
            << QVariant(1.0 / 3.0) << QVariant(0.25) << QByteArray("0.25") << quoted("'0.25'");
        QTest::newRow("background play")
            << "pref.background_play" << boolean(P::loadBackgroundPlay, P::saveBackgroundPlay) << QVariant(false)
            << QVariant(true) << QByteArray("true") << quoted("['true']");
        QTest::newRow("full comment input")
            << "pref.article_full_comment_input" << boolean(P::loadFullCommentInput, P::saveFullCommentInput)
            << QVariant(false) << QVariant(true) << QByteArray("true") << QByteArray("null");
        QTest::newRow("danmaku size") << "pref.danmaku_size" << real(P::loadDanmakuSize, P::saveDanmakuSize)
                                      << QVariant(20.0) << QVariant(40.0) << QByteArray("40.0")
                                      << quoted("'40'");
        QTest::newRow("danmaku opacity")
            << "pref.danmaku_opacity" << real(P::loadDanmakuOpacity, P::saveDanmakuOpacity) << QVariant(1.0)
            << QVariant(0.55) << QByteArray("0.55") << QByteArray("false");
        QTest::newRow("danmaku on") << "pref.danmaku_on" << boolean(P::loadDanmakuOn, P::saveDanmakuOn)
                                    << QVariant(true) << QVariant(false) << QByteArray("false")
                                    << quoted("{'on':false}");
        QTest::newRow("show dislike")
            << "pref.player_show_dislike" << boolean(P::loadShowDislike, P::saveShowDislike) << QVariant(false)
            << QVariant(true) << QByteArray("true") << quoted("'yes'");
        // 1.0 is a number and not a boolean, so it must not count as true.
        QTest::newRow("article scrollbar")
            << "pref.article_scrollbar" << boolean(P::loadArticleScrollbar, P::saveArticleScrollbar)
            << QVariant(false) << QVariant(true) << QByteArray("true") << QByteArray("1.0");
        QTest::newRow("profile entry layout") << "pref.profile_entry_layout" << layout() << list << card
                                              << quoted("'card'") << QByteArray("1");
        QTest::newRow("latest marked ids")
            << "pref.latest_marked_ids" << markedIds() << QVariant(QStringList())
            << QVariant(texts({"1-20", "0-7"})) << quoted("['1-20','0-7']") << quoted("'1-20'");

        // The seed is stored as an unsigned decimal number: 0xFF3F51B5 is 4282339765. The same
        // digits in quotes are of another type and lead back to the default 0xFF5094B2.
        QTest::newRow("theme seed") << "app_theme_seed" << seed() << QVariant(quint32(0xFF5094B2))
                                    << QVariant(quint32(0xFF3F51B5)) << QByteArray("4282339765")
                                    << quoted("'4282339765'");
        // Dark is stored as 2, yet 2.0 must load as System: a mode has to be an integer in the
        // file, even when the fraction is zero.
        QTest::newRow("theme mode") << "app_theme_mode" << mode() << systemMode << darkMode << QByteArray("2")
                                    << QByteArray("2.0");
        QTest::newRow("background image")
            << "app_background_image"
            << text(ThemeSettings::loadBackgroundImage, ThemeSettings::saveBackgroundImage) << QVariant(QString())
            << QVariant(QStringLiteral("/support/theme_backgrounds/background_1.png"))
            << quoted("'/support/theme_backgrounds/background_1.png'") << quoted("['/a.png']");
        QTest::newRow("background opacity")
            << "app_background_opacity"
            << real(ThemeSettings::loadBackgroundOpacity, ThemeSettings::saveBackgroundOpacity) << QVariant(0.35)
            << QVariant(0.8) << QByteArray("0.8") << quoted("'0.8'");
    }
    void everyKey()
    {
        QFETCH(QString, key);
        QFETCH(Access, access);
        QFETCH(QVariant, fallback);
        QFETCH(QVariant, saved);
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, otherType);

        // Must come before the first save, while the store still has nothing for the key.
        QCOMPARE(access.load(), fallback);

        // The saved value differs from the fallback in each row, so the load that follows can't
        // succeed by returning the default.
        access.save(saved);
        QCOMPARE(storedText(key), stored);
        QCOMPARE(access.load(), saved);

        // Replaces the whole file, leaving this key as its only content. The store has just served
        // the saved value, so the next load gives the fallback only if the store notices the
        // change and reads again.
        writeRaw("{\"" + key.toUtf8() + "\":" + otherType + "}");
        QCOMPARE(access.load(), fallback);
        // The next save overwrites the stray value.
        access.save(saved);
        QCOMPARE(access.load(), saved);
    }

    // Rows whose JSON has a usable type but a value that loading may have to wrap, clamp, trim or
    // reject. The value is written raw because a save could change it first.
    void storedValuesConvertOnLoad_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Access>("access");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QVariant>("loaded");
        using P = UserPreferences;
        const Access accelerator = text(P::loadAcceleratorBase, P::saveAcceleratorBase);
        const Access image = text(ThemeSettings::loadBackgroundImage, ThemeSettings::saveBackgroundImage);
        const Access opacity = real(ThemeSettings::loadBackgroundOpacity, ThemeSettings::saveBackgroundOpacity);

        // 8578438322 is 4294967296 + 4283471026, that is 2^32 plus 0xFF5094B2. Dropping the bits
        // above the low 32 leaves the colour.
        QTest::newRow("seed: only the low 32 bits") << "app_theme_seed" << seed() << QByteArray("8578438322")
                                                    << QVariant(quint32(0xFF5094B2));
        // The same colour read as a signed number: 4283471026 - 4294967296 = -11496270. Both forms
        // must load alike.
        QTest::newRow("seed: signed 32-bit form") << "app_theme_seed" << seed() << QByteArray("-11496270")
                                                  << QVariant(quint32(0xFF5094B2));
        // Zero is a real colour, fully transparent black, and must not be mistaken for a missing
        // seed.
        QTest::newRow("seed: transparent") << "app_theme_seed" << seed() << QByteArray("0")
                                           << QVariant(quint32(0));
        // Modes outside 0 to 2 wrap around by threes: 3 becomes 0 (System), 4 becomes 1 (Light)
        // and 5 becomes 2 (Dark). Negative ones wrap upwards, -1 to 2 and -2 to 1, which the plain
        // % of C++ would not do, since -1 % 3 is -1.
        QTest::newRow("mode 3") << "app_theme_mode" << mode() << QByteArray("3") << systemMode;
        QTest::newRow("mode 4") << "app_theme_mode" << mode() << QByteArray("4") << lightMode;
        QTest::newRow("mode 5") << "app_theme_mode" << mode() << QByteArray("5") << darkMode;
        QTest::newRow("mode -1") << "app_theme_mode" << mode() << QByteArray("-1") << darkMode;
        QTest::newRow("mode -2") << "app_theme_mode" << mode() << QByteArray("-2") << lightMode;
        // The background opacity is held within 0 to 1 on load, so a file edited by hand can't
        // push it out of range.
        QTest::newRow("opacity 1.7") << "app_background_opacity" << opacity << QByteArray("1.7") << QVariant(1.0);
        QTest::newRow("opacity -0.3") << "app_background_opacity" << opacity << QByteArray("-0.3")
                                      << QVariant(0.0);
        // A whole number without a fraction is accepted for a real preference, although a number
        // in quotes is not.
        QTest::newRow("opacity as integer") << "app_background_opacity" << opacity << QByteArray("1")
                                            << QVariant(1.0);
        // The doubled backslashes leave \t and \n as JSON escapes in the file; raw control
        // characters inside a JSON string would make it invalid.
        QTest::newRow("image trimmed") << "app_background_image" << image << quoted("' \\t/a/b.png\\n'")
                                       << QVariant(QStringLiteral("/a/b.png"));
        // U+3000, the ideographic space, counts as a blank as well, so the text trims down to
        // nothing and means no image.
        QTest::newRow("image blank") << "app_background_image" << image << quoted("'\\u3000 '")
                                     << QVariant(QString());
        QTest::newRow("accelerator trimmed") << "pref.accelerator_base" << accelerator
                                             << quoted("'  https://m.example/ '")
                                             << QVariant(QStringLiteral("https://m.example/"));
        // A blank base falls back to the default address, whereas a blank image stays empty.
        QTest::newRow("accelerator blank") << "pref.accelerator_base" << accelerator << quoted("'   '")
                                           << QVariant(P::defaultAcceleratorBase());
        QTest::newRow("layout card") << "pref.profile_entry_layout" << layout() << quoted("'card'") << card;
        // Names of layouts are matched exactly, with neither case folding nor trimming; whatever
        // is not "card" loads as the list.
        QTest::newRow("layout Card") << "pref.profile_entry_layout" << layout() << quoted("'Card'") << list;
        QTest::newRow("layout card with a blank") << "pref.profile_entry_layout" << layout() << quoted("'card '")
                                                  << list;
        QTest::newRow("layout unknown") << "pref.profile_entry_layout" << layout() << quoted("'grid'") << list;
        // The first of two equal ids keeps its place: 1-2, 0-9, 1-2 loads as 1-2, 0-9.
        QTest::newRow("marked ids: repeats dropped")
            << "pref.latest_marked_ids" << markedIds() << quoted("['1-2','0-9','1-2']")
            << QVariant(texts({"1-2", "0-9"}));
        // An element of the wrong type discards the whole list; the valid "1-2" is not kept.
        QTest::newRow("marked ids: one number spoils the list")
            << "pref.latest_marked_ids" << markedIds() << quoted("['1-2',3]") << QVariant(QStringList());
        // Unlike the background opacity, the two danmaku numbers are returned as stored, even far
        // outside the usual range. Code that uses them can't count on limits applied here.
        QTest::newRow("danmaku size not clamped")
            << "pref.danmaku_size" << real(P::loadDanmakuSize, P::saveDanmakuSize) << QByteArray("400.0")
            << QVariant(400.0);
        QTest::newRow("danmaku opacity not clamped")
            << "pref.danmaku_opacity" << real(P::loadDanmakuOpacity, P::saveDanmakuOpacity) << QByteArray("2.5")
            << QVariant(2.5);
    }
    void storedValuesConvertOnLoad()
    {
        QFETCH(QString, key);
        QFETCH(Access, access);
        QFETCH(QByteArray, stored);
        // The file is written before the first load of the row, so no save takes part in the
        // result.
        writeRaw("{\"" + key.toUtf8() + "\":" + stored + "}");
        QTEST(access.load(), "loaded");
    }

    // Rows where the text in the file differs from the value passed in, or where an edge value has
    // its own stored form. "stored" is what the file must hold and "loaded" what comes back from
    // it.
    void valuesConvertOnSave_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Access>("access");
        QTest::addColumn<QVariant>("saved");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QVariant>("loaded");
        using P = UserPreferences;
        const Access accelerator = text(P::loadAcceleratorBase, P::saveAcceleratorBase);
        const Access image = text(ThemeSettings::loadBackgroundImage, ThemeSettings::saveBackgroundImage);
        const Access opacity = real(ThemeSettings::loadBackgroundOpacity, ThemeSettings::saveBackgroundOpacity);

        QTest::newRow("accelerator with blanks") << "pref.accelerator_base" << accelerator
                                                 << QVariant(QStringLiteral("  https://m.example/\t"))
                                                 << quoted("'https://m.example/'")
                                                 << QVariant(QStringLiteral("https://m.example/"));
        // The key stays, with an empty string as its value, and loading turns that into the
        // default address.
        QTest::newRow("accelerator of blanks") << "pref.accelerator_base" << accelerator
                                               << QVariant(QStringLiteral("   ")) << quoted("''")
                                               << QVariant(P::defaultAcceleratorBase());
        QTest::newRow("image with blanks") << "app_background_image" << image
                                           << QVariant(QStringLiteral(" /a/b.png "))
                                           << quoted("'/a/b.png'") << QVariant(QStringLiteral("/a/b.png"));
        // Here the key itself goes, in contrast to the accelerator, which keeps an empty string.
        QTest::newRow("image of blanks removes the key")
            << "app_background_image" << image << QVariant(QStringLiteral("  ")) << QByteArray("absent")
            << QVariant(QString());
        // Clamping happens before the write: the file gets 0.0 for -0.3 and 1.0 for 1.7, not the
        // number passed in.
        QTest::newRow("opacity -0.3") << "app_background_opacity" << opacity << QVariant(-0.3)
                                      << QByteArray("0.0") << QVariant(0.0);
        QTest::newRow("opacity 1.7") << "app_background_opacity" << opacity << QVariant(1.7)
                                     << QByteArray("1.0") << QVariant(1.0);
        // The alpha byte 0x80 survives: 0x805094B2 is 2152764594 in the file.
        QTest::newRow("seed keeps its alpha") << "app_theme_seed" << seed() << QVariant(quint32(0x805094B2))
                                              << QByteArray("2152764594") << QVariant(quint32(0x805094B2));
        // The list is also the default, yet it is written out by name and the key is not left
        // away.
        QTest::newRow("layout list") << "pref.profile_entry_layout" << layout() << list << quoted("'list'")
                                     << list;
        QTest::newRow("marked ids in order, repeats dropped")
            << "pref.latest_marked_ids" << markedIds() << QVariant(texts({"3-1", "0-2", "3-1"}))
            << quoted("['3-1','0-2']") << QVariant(texts({"3-1", "0-2"}));
        // An empty list is stored as [] and doesn't remove the key.
        QTest::newRow("no marked ids") << "pref.latest_marked_ids" << markedIds() << QVariant(QStringList())
                                       << QByteArray("[]") << QVariant(QStringList());
    }
    void valuesConvertOnSave()
    {
        QFETCH(QString, key);
        QFETCH(Access, access);
        QFETCH(QVariant, saved);
        // A value already there, so that a removal shows.
        writeRaw("{\"" + key.toUtf8() + "\":\"before\"}");
        // For the seed, the opacity and the marked ids, "before" is a value of the wrong type, so
        // saving must also cope with replacing one of those.
        access.save(saved);
        QTEST(storedText(key), "stored");
        QTEST(access.load(), "loaded");
    }

    // The everyKey row compares the default with itself and would accept any text. This pins its
    // form: an https address that ends in a slash.
    void theDefaultAcceleratorIsAnHttpsRoot()
    {
        const QString base = UserPreferences::defaultAcceleratorBase();
        QVERIFY(base.startsWith(QStringLiteral("https://")));
        QVERIFY(base.endsWith(u'/'));
    }

    void aBrokenStoreGivesDefaultsAndTakesWrites()
    {
        // The text breaks off after a comma, so the file as a whole is invalid JSON although the
        // autoplay entry in it is complete.
        writeRaw("{\"pref.autoplay\": false, ");
        // The file says false, but nothing is salvaged from a broken file, so the default true is
        // expected.
        QCOMPARE(UserPreferences::loadAutoPlay(), true);
        QCOMPARE(ThemeSettings::loadBackgroundOpacity(), 0.35);
        // False is the opposite of the default, so the load that follows can only succeed if the
        // store took the write in spite of the broken file.
        UserPreferences::saveAutoPlay(false);
        QCOMPARE(UserPreferences::loadAutoPlay(), false);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output is included below, after the full
// class definition.
KELVU_TEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
