/*
 * Checks PreferenceStore against real files in a temporary folder: what typed reads give for a
 * stored JSON value, what writes leave on disk, and what happens when a file is broken or cannot
 * be written. The helpers write and read files directly, so results are held against the bytes on
 * disk and not just the store's own view of them. Tests that need existing content put it in place
 * before they create the store. A second writer, hooked into QSettings, watches a save while it is
 * under way.
 */
#include "core/config/preference_store.h"
#include "core/common/json.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

// Spares the C++ literals from escaped quotes. Each apostrophe becomes a double quote, so the
// resulting JSON text cannot contain an apostrophe of its own.
QByteArray quoted(QByteArray text)
{
    return text.replace('\'', '"');
}

// Writes the file as another program would; the fresh time stamp makes every reader see the change.
void writeRaw(const QString &path, const QByteArray &content)
{
    // Counts up over the whole run and moves the stamp further ahead of the clock with each call,
    // so two writes in quick succession still get different times.
    static int generation = 0;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.flush(); // the time stamp must come after the bytes
    file.setFileTime(QDateTime::currentDateTime().addSecs(++generation), QFileDevice::FileModificationTime);
}

// A file that is missing or cannot be opened gives an empty array, the same as an empty file.
QByteArray readRaw(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Looks at the file without going through the store. Content that does not parse gives a null
// Json.
Json storedJson(const QString &path)
{
    return JsonText::parse(readRaw(path)).value_or(Json());
}

// What every typed read gives for one stored value; an invalid QVariant stands for none.
struct Reads
{
    // Five readers are asked about one stored value, so a test can show that readers of the wrong
    // type give none.
    QVariant asBool, asInt, asDouble, asString, asStringList;
};

// Two invalid QVariants compare equal, so an expected none goes through the same comparison as a
// value.
template<typename T>
QVariant orInvalid(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

Reads readAll(const PreferenceStore &store, const QString &key)
{
    // The braces fill Reads by position, so this order has to follow the order of its members.
    return {orInvalid(store.readBool(key)), orInvalid(store.readInt(key)), orInvalid(store.readDouble(key)),
            orInvalid(store.readString(key)), orInvalid(store.readStringList(key))};
}

// The device QSettings hands to the writer, and what the target file holds meanwhile.
struct WriteProbe
{
    // The state is static because QSettings takes a plain function pointer as its writer, which
    // cannot carry an object. target has to be set before a write, and the recorded fields
    // describe the latest one.
    static inline QString target;
    static inline bool sawSaveFile = false;
    static inline QByteArray onDiskDuringWrite;
    static inline bool failHalfway = false;

    static bool write(QIODevice &device, const QSettings::SettingsMap &map)
    {
        sawSaveFile = qobject_cast<QSaveFile *>(&device) != nullptr;
        // Has to be read before the first byte goes to the device, to catch what another program
        // would find in the file at this moment.
        onDiskDuringWrite = readRaw(target);
        if (!failHalfway)
            return PreferenceStore::writeJson(device, map);
        // Leaves half an object in the device and reports failure, so QSettings must not put these
        // bytes in place of the old file.
        device.write("{\"half");
        return false;
    }
};

} // namespace

class TestPreferenceStore : public QObject
{
    Q_OBJECT

private:
    // The folder lasts as long as the test object and is deleted with it, so files from one test
    // are still there for the next unless init removes them.
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("prefs.json")); }

private Q_SLOTS:
    // QtTest runs this before each test function and each data row. The .broken copy goes too, or
    // one from an earlier test could pass for the result of the current one.
    void init()
    {
        QFile::remove(path());
        QFile::remove(path() + QStringLiteral(".broken"));
    }

    void typedReads_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QVariant>("asBool");
        QTest::addColumn<QVariant>("asInt");
        QTest::addColumn<QVariant>("asDouble");
        QTest::addColumn<QVariant>("asString");
        QTest::addColumn<QVariant>("asStringList");
        // Readers do not convert between types, with one exception: an integer also reads as a
        // double. A real does not read as an integer, and the text 'true' does not read as a
        // boolean.
        const QVariant none;
        QTest::newRow("boolean") << QByteArray("true") << QVariant(true) << none << none << none << none;
        QTest::newRow("integer") << QByteArray("5") << none << QVariant(qint64(5)) << QVariant(5.0) << none
                                 << none;
        QTest::newRow("negative 64-bit") << QByteArray("-9223372036854775808") << none
                                         << QVariant(std::numeric_limits<qint64>::min())
                                         << QVariant(-9223372036854775808.0) << none << none;
        // The stored number is 2^64 - 1, with all 64 bits set, which read as a signed number is
        // -1. The double reader gives the unsigned value, rounded to the nearest double.
        QTest::newRow("beyond signed 64-bit keeps the low bits")
            << QByteArray("18446744073709551615") << none << QVariant(qint64(-1))
            << QVariant(18446744073709551615.0) << none << none;
        QTest::newRow("real") << QByteArray("0.3333333333333333") << none << none
                              << QVariant(0.3333333333333333) << none << none;
        QTest::newRow("text") << quoted("'true'") << none << none << none << QVariant(QStringLiteral("true"))
                              << none;
        QTest::newRow("texts") << quoted("['1-2','3-4']") << none << none << none << none
                               << QVariant(QStringList{QStringLiteral("1-2"), QStringLiteral("3-4")});
        QTest::newRow("empty list") << QByteArray("[]") << none << none << none << none
                                    << QVariant(QStringList());
        // One entry of another type makes the whole list unreadable; the valid '1-2' is not
        // returned on its own.
        QTest::newRow("list with a number") << quoted("['1-2',3]") << none << none << none << none << none;
        QTest::newRow("null") << QByteArray("null") << none << none << none << none << none;
        QTest::newRow("object") << quoted("{'a':1}") << none << none << none << none << none;
    }
    void typedReads()
    {
        QFETCH(QByteArray, stored);
        writeRaw(path(), "{\"k\":" + stored + "}");
        const Reads reads = readAll(PreferenceStore(path()), QStringLiteral("k"));
        // QTEST compares with the column of that name. All five are checked in each row, so an
        // answer from a reader that should give none fails as well.
        QTEST(reads.asBool, "asBool");
        QTEST(reads.asInt, "asInt");
        QTEST(reads.asDouble, "asDouble");
        QTEST(reads.asString, "asString");
        QTEST(reads.asStringList, "asStringList");
    }

    void writesSurviveTheFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("value");
        // The exact JSON text is checked besides the value, because a value can survive the trip
        // in a form that changes its type for other readers.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("boolean") << "bool" << QVariant(false) << QByteArray("false");
        // 0xFF5094B2 is 4283471026, above the 32-bit signed limit of 2147483647. Passing it
        // through an int on the way would turn it negative.
        QTest::newRow("seed above 31 bits") << "int" << QVariant(qint64(0xFF5094B2)) << QByteArray("4283471026");
        QTest::newRow("64-bit integer") << "int" << QVariant(qint64(-4611686018427387904))
                                        << QByteArray("-4611686018427387904");
        QTest::newRow("a third") << "double" << QVariant(1.0 / 3.0) << QByteArray("0.3333333333333333");
        // Written as a bare 40 it would be an integer in the file, and readInt would then accept
        // it too.
        QTest::newRow("whole real stays real") << "double" << QVariant(40.0) << QByteArray("40.0");
        // Quotes and the backslash are escaped, while the slash and the Chinese characters are
        // written as they are.
        QTest::newRow("text with quotes and Chinese")
            << "string" << QVariant(QStringLiteral("\"加速\" \\ /")) << quoted("'\\'加速\\' \\\\ /'");
        QTest::newRow("texts") << "list" << QVariant(QStringList{QStringLiteral("0-1"), QStringLiteral("1-2")})
                               << quoted("['0-1','1-2']");
    }
    void writesSurviveTheFile()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, json);
        const QString key = QStringLiteral("pref.k");
        PreferenceStore store(path());
        bool written = false;
        if (kind == u"bool")
            written = store.writeBool(key, value.toBool());
        else if (kind == u"int")
            written = store.writeInt(key, value.toLongLong());
        else if (kind == u"double")
            written = store.writeDouble(key, value.toDouble());
        else if (kind == u"string")
            written = store.writeString(key, value.toString());
        else
            written = store.writeStringList(key, value.toStringList());
        QVERIFY(written);
        // The dotted key is a single member of the root object, not a k nested inside pref.
        QCOMPARE(QByteArray(storedJson(path())["pref.k"].dump().c_str()), json);

        // A second store on the same file reads the file, not what the first one kept.
        const PreferenceStore other(path());
        const Reads reads = readAll(other, key);
        const QVariant read = kind == u"bool"     ? reads.asBool
                              : kind == u"int"    ? reads.asInt
                              : kind == u"double" ? reads.asDouble
                              : kind == u"string" ? reads.asString
                                                  : reads.asStringList;
        QCOMPARE(read, value);
    }

    void otherKeysSurviveAWrite()
    {
        // These entries are hard to carry through a rewrite: a nested null, and 2^64 - 1, which
        // would change if it passed through a signed integer or a double.
        writeRaw(path(), quoted("{'pref.download_max_concurrent':3,'x.deep':[1,{'a':null,'b':'c'}],'x.big':"
                                "18446744073709551615}"));
        PreferenceStore store(path());
        QVERIFY(store.writeBool(QStringLiteral("pref.autoplay"), false));
        // Removing a key that is not there counts as success.
        QVERIFY(store.remove(QStringLiteral("pref.nothing")));
        const Json root = storedJson(path());
        QCOMPARE(root["pref.download_max_concurrent"].get<int>(), 3);
        QCOMPARE(root["x.deep"].dump(), std::string("[1,{\"a\":null,\"b\":\"c\"}]"));
        QCOMPARE(root["x.big"].get<quint64>(), std::numeric_limits<quint64>::max());
        QCOMPARE(root["pref.autoplay"].get<bool>(), false);
    }

    void removeDropsTheKey()
    {
        PreferenceStore store(path());
        QVERIFY(store.writeString(QStringLiteral("app_background_image"), QStringLiteral("/a.png")));
        QVERIFY(store.contains(QStringLiteral("app_background_image")));
        QVERIFY(store.remove(QStringLiteral("app_background_image")));
        // The store and the file are asked separately, so a removal that stayed in memory would
        // not pass.
        QVERIFY(!store.contains(QStringLiteral("app_background_image")));
        QVERIFY(!storedJson(path()).contains("app_background_image"));
    }

    void anUnreadableFileIsKeptAside()
    {
        // The closing brace is missing, so the file fails to parse as a whole, and even the
        // complete pref.autoplay entry reads as none.
        const QByteArray broken = quoted("{'pref.autoplay':false,");
        writeRaw(path(), broken);
        PreferenceStore store(path());
        // readBool returns an optional, so the ! asks whether a value is present. A stored false
        // would fail this check.
        QVERIFY(!store.readBool(QStringLiteral("pref.autoplay")));

        QVERIFY(store.writeBool(QStringLiteral("pref.danmaku_on"), false));
        // After the write the old bytes lie unchanged beside the file. The new file starts from an
        // empty object, which is why it has exactly one key.
        QCOMPARE(readRaw(path() + QStringLiteral(".broken")), broken);
        const Json root = storedJson(path());
        QCOMPARE(root.size(), size_t(1));
        QCOMPARE(root["pref.danmaku_on"].get<bool>(), false);
    }

    void aFileThatIsNoObjectReadsEmpty_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("array") << QByteArray("[true]");
        // A valid object follows the three bytes of the mark, yet the file still reads as empty.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"k\":true}");
        QTest::newRow("not UTF-8") << QByteArray("{\"k\":\"\xFF\"}");
        QTest::newRow("truncated") << QByteArray("{\"k\":tr");
    }
    void aFileThatIsNoObjectReadsEmpty()
    {
        QFETCH(QByteArray, content);
        writeRaw(path(), content);
        const PreferenceStore store(path());
        QVERIFY(!store.contains(QStringLiteral("k")));
        QVERIFY(!store.readBool(QStringLiteral("k")));
        QVERIFY(!store.readString(QStringLiteral("k")));
    }

    // QSettings writes through QSaveFile: until the rename the old file stays whole, so a crash mid-write
    // leaves it as it was. The probe uses the store's own encoding under a format of its own.
    void writesReplaceTheFileAtomically()
    {
        // Shares the reader with the store and differs in the writer alone, which passes the map
        // on to the store's own writer unless told to fail.
        const QSettings::Format probe =
            QSettings::registerFormat(QStringLiteral("json"), &PreferenceStore::readJson, &WriteProbe::write);
        // A file of its own: a failed write stays pending in QSettings' cache of that file.
        const QString file = m_dir.filePath(QStringLiteral("probe.json"));
        const QByteArray before = quoted("{'pref.autoplay':true}");
        writeRaw(file, before);
        WriteProbe::target = file;

        WriteProbe::failHalfway = false;
        {
            QSettings settings(file, probe);
            settings.setValue(QStringLiteral("pref.autoplay"), false);
            // Forces the write now, while the object still exists and its status can be asked.
            settings.sync();
            QCOMPARE(settings.status(), QSettings::NoError);
        }
        QVERIFY(WriteProbe::sawSaveFile);
        // The target held its old content while the writer was at work, so the new bytes were
        // going somewhere else.
        QCOMPARE(WriteProbe::onDiskDuringWrite, before);
        QCOMPARE(storedJson(file)["pref.autoplay"].get<bool>(), false);

        // Taken after the good write, so the failed one is measured against the file with
        // pref.autoplay set to false.
        const QByteArray committed = readRaw(file);
        WriteProbe::failHalfway = true;
        {
            QSettings settings(file, probe);
            settings.setValue(QStringLiteral("pref.autoplay"), true);
            settings.sync();
            QVERIFY(settings.status() != QSettings::NoError);
        }
        QCOMPARE(readRaw(file), committed);
        // Temporary and lock files take their names from the target, so this pattern would also
        // list one that a write had left behind.
        const QStringList leftovers = QDir(m_dir.path()).entryList({QStringLiteral("probe*")}, QDir::Files);
        QCOMPARE(leftovers, QStringList{QStringLiteral("probe.json")});
    }

    void aStoreThatCannotBeWrittenReportsIt()
    {
        // A file where the folder should be: nothing can be created below it.
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        writeRaw(blocker, "x");
        PreferenceStore store(QDir(blocker).filePath(QStringLiteral("prefs.json")));
        QVERIFY(!store.writeBool(QStringLiteral("pref.autoplay"), false));
        // The refused value is not served from memory either: the key goes on reading as none.
        QVERIFY(!store.readBool(QStringLiteral("pref.autoplay")));
    }

    void sharedStoreLivesInTheSupportFolder()
    {
        // Compares the last folder and the file name only, because the folders above them depend
        // on the platform and the user.
        QCOMPARE(QFileInfo(PreferenceStore::shared().filePath()).dir().dirName(), QStringLiteral("kelvu_client"));
        QCOMPARE(QFileInfo(PreferenceStore::shared().filePath()).fileName(), QStringLiteral("kelvu_preferences.json"));
    }
};

KELVU_TEST_MAIN(TestPreferenceStore)
#include "tst_preference_store.moc"
