/*
 * Tests the theme sheet's logic without its QML: reading and writing hex colours, marking
 * swatches, changing the mode, and picking, replacing and clearing the background image. The Sheet
 * helper joins the sheet's state to a real app state and background holder, with a scripted or
 * held file selector in the platform registry. Requests run from the sheet through the holder to
 * the app state, which stores them and signals the new value back to the holder. A pick runs as a
 * coroutine: the chosen file is copied into the background folder, the copy is applied, and the
 * earlier copy is deleted. init() empties the folders and the notice history, so exact counts of
 * files and notices hold for each test.
 */
#include "app/shell/app_background_scope.h"
#include "app/shell/kelvu_app_state.h"
#include "app/shell/notice_host.h"
#include "core/common/app_paths.h"
#include "core/config/preference_store.h"
#include "core/platform/platform_registry.h"
#include "core/theme/theme.h"
#include "core/theme/theme_settings.h"
#include "features/profile/theme_sheet_state.h"
#include "support/await_task.h"
#include "support/fakes/recording_file_selector.h"
#include "support/test_main.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <memory>

// Lets test data columns and QFETCH carry an optional colour, where an empty one means that the
// text must be refused. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QColor>)

namespace {

QString backgroundsFolder()
{
    return QDir(AppPaths::supportDir()).filePath(QStringLiteral("theme_backgrounds"));
}

QStringList copies()
{
    // File names without their folder. A folder that does not exist yet gives an empty list, so
    // the checks for "no copies" also hold before any pick.
    return QDir(backgroundsFolder()).entryList(QDir::Files, QDir::Name);
}

// A picker whose answer the test gives when it likes: the pick waits until answer() or fail().
class HeldFileSelector final : public FileSelector
{
    Q_OBJECT

public:
    using FileSelector::FileSelector;

    // The sheet picks through pickImage(), so these two merely answer as if the user had
    // cancelled.
    QCoro::Task<std::optional<PickedFile>> openFile(QList<TypeFilter>) override { co_return std::nullopt; }
    QCoro::Task<QList<PickedFile>> openFiles(QList<TypeFilter>) override { co_return {}; }
    QCoro::Task<std::optional<PickedFile>> pickImage(ImageLimits) override
    {
        // Counted before the wait, so a test can see that the picker was reached while its answer
        // is still open.
        ++picks;
        // The coroutine sleeps here until the signal comes. A signal sent earlier is not
        // remembered, so answer() and fail() must follow the start of the pick.
        co_await qCoro(this, &HeldFileSelector::answered);
        if (m_failure)
            throw FileSelectorError(QStringLiteral("相册不可用"));
        co_return m_answer;
    }

    void answer(const QString &path)
    {
        // Set before the signal, because the waiting coroutine may run on inside the emit and read
        // it there. An empty path stands for a cancelled pick.
        m_answer = path.isEmpty() ? std::nullopt : std::optional<PickedFile>({path, QFileInfo(path).fileName()});
        Q_EMIT answered();
    }
    void fail()
    {
        // Stays set, so later picks from the same selector would fail too.
        m_failure = true;
        Q_EMIT answered();
    }

    int picks = 0;

Q_SIGNALS:
    void answered();

private:
    std::optional<PickedFile> m_answer;
    bool m_failure = false;
};

// The sheet's state over the root view's theme state and a background holder wired as the root view wires
// them, with the real storage in the test folders.
struct Sheet
{
    // Members are destroyed in reverse order: the state goes first, while the holder and the app
    // state it points to still exist, and the theme goes last.
    Theme theme{nullptr};
    KelvuAppState appState;
    AppBackgroundScope scope;
    // Held by pointer so that a test can destroy the sheet's state alone while a pick is still
    // waiting.
    std::unique_ptr<ThemeSheetState> state = std::make_unique<ThemeSheetState>();

    explicit Sheet(FileSelector *selector)
    {
        theme.setAnimationDuration(0);
        appState.setTheme(&theme);
        appState.start();
        // The holder's request signals do not carry out a change themselves. The app state does
        // that, and its change signals below bring the accepted value back to the holder.
        QObject::connect(&scope, &AppBackgroundScope::imageChangeRequested, &appState,
                         &KelvuAppState::setBackgroundImage);
        QObject::connect(&scope, &AppBackgroundScope::opacityChangeRequested, &appState,
                         &KelvuAppState::setBackgroundOpacity);
        QObject::connect(&appState, &KelvuAppState::backgroundImageChanged, &scope,
                         [this] { scope.setImagePath(appState.backgroundImage()); });
        QObject::connect(&appState, &KelvuAppState::backgroundOpacityChanged, &scope,
                         [this] { scope.setImageOpacity(appState.backgroundOpacity()); });
        // start() ran before the connections were made, so the values it left are handed over once
        // by hand.
        scope.setImagePath(appState.backgroundImage());
        scope.setImageOpacity(appState.backgroundOpacity());
        // The selector belongs to the test and is declared before the Sheet there, so it outlives
        // it. Registering under the same name again puts another selector in its place.
        PlatformRegistry::registerService(FileSelector::serviceName(), selector);
        state->setAppState(&appState);
        state->setScope(&scope);
        state->setSeed(appState.seed());
    }
    // Empties the registry, which would otherwise keep a pointer to a selector on the stack of a
    // finished test.
    ~Sheet() { PlatformRegistry::unregisterAll(); }

    // Runs a pick to its end before returning. Tests that need one still open use
    // startPickBackground() instead.
    void pick() { KelvuTest::await(state->pickBackground()); }
};

} // namespace

// The theme sheet's state: the custom colour's reading and writing, the swatches and modes, and the pick of a
// background image with its copies in the background folder.
class TestThemeSheetState : public QObject
{
    Q_OBJECT
    QTemporaryDir pictures;
    // The originals lie outside the background folder; picking or clearing must leave them
    // untouched.
    QString firstPicture;
    QString secondPicture;

    QStringList notices() const { return NoticeHost::instance()->history(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(pictures.isValid());
        firstPicture = pictures.filePath(QStringLiteral("sea.png"));
        secondPicture = pictures.filePath(QStringLiteral("hills.jpg"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(firstPicture));
        QVERIFY(image.save(secondPicture, "JPG"));
    }
    void init()
    {
        // Left-over copies or notices from an earlier test would break the exact counts and lists
        // below.
        KelvuTest::clearStandardFolders();
        NoticeHost::instance()->clearHistory();
    }

    void parseHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QColor>>("colour");
        const std::optional<QColor> seed = QColor::fromRgba(0xFF5094B2);
        QTest::newRow("with #") << "#5094b2" << seed;
        QTest::newRow("upper case") << "5094B2" << seed;
        QTest::newRow("blanks around") << "  #5094b2\t" << seed;
        QTest::newRow("blanks around, no #") << " 5094B2 " << seed;
        // Eight digits are read as alpha, red, green, blue, so 80 is the alpha here.
        QTest::newRow("alpha first") << "80FF0000" << std::optional<QColor>(QColor::fromRgba(0x80FF0000));
        // One # is dropped wherever it stands: "50#94b2" becomes "5094b2". A second one stays and
        // makes the text invalid, as the next row shows.
        QTest::newRow("# inside") << "50#94b2" << seed;
        QTest::newRow("a second #") << "##5094b2" << std::optional<QColor>();
        QTest::newRow("three digits") << "#FFF" << std::optional<QColor>();
        QTest::newRow("seven digits") << "5094B2F" << std::optional<QColor>();
        QTest::newRow("nine digits") << "805094B2F" << std::optional<QColor>();
        QTest::newRow("other letters") << "5094G2" << std::optional<QColor>();
        // Six characters long, so a check of the length alone would let it through; the sign has
        // to be refused as not being a hex digit.
        QTest::newRow("sign") << "+094B2" << std::optional<QColor>();
        QTest::newRow("empty") << "" << std::optional<QColor>();
    }
    void parseHex()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QColor>, colour);
        const std::optional<QColor> parsed = ThemeSheetState::parseHex(text);
        // Compared first, so that reading the parsed colour below cannot touch an empty optional.
        QCOMPARE(parsed.has_value(), colour.has_value());
        if (colour)
            QCOMPARE(parsed->rgba(), colour->rgba());
    }

    void hexOf_data()
    {
        QTest::addColumn<uint>("argb");
        QTest::addColumn<QString>("text");
        QTest::newRow("default seed") << 0xFF5094B2u << "#5094B2";
        // Writing and reading are not exact opposites: 0x80FF0000 is written as "#FF0000", which
        // is read back as the opaque 0xFFFF0000.
        QTest::newRow("alpha dropped") << 0x80FF0000u << "#FF0000";
        // Without padding the text would be "#A", which parseHex() refuses.
        QTest::newRow("zero-padded") << 0xFF00000Au << "#00000A";
        QTest::newRow("black") << 0xFF000000u << "#000000";
    }
    void hexOf()
    {
        QFETCH(uint, argb);
        QTEST(ThemeSheetState::hexOf(QColor::fromRgba(argb)), "text");
    }

    void percentText_data()
    {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QString>("text");
        QTest::newRow("stored") << 0.35 << "35%";
        QTest::newRow("end of the track") << 1.0 << "100%";
        QTest::newRow("start") << 0.0 << "0%";
        // Small values take no leading zero: 0.05 is shown as "5%".
        QTest::newRow("a step") << 0.05 << "5%";
    }
    void percentText()
    {
        QFETCH(double, opacity);
        QTEST(ThemeSheetState::percentText(opacity), "text");
    }

    void theSwatchesAndTheRing()
    {
        ThemeSheetState state;
        const QVariantList swatches = state.swatches();
        QCOMPARE(swatches.size(), 13);
        QCOMPARE(swatches.first().value<QColor>().rgba(), 0xFF5094B2u);
        QCOMPARE(swatches.at(1).value<QColor>().rgba(), 0xFF3F51B5u); // indigo
        QCOMPARE(swatches.last().value<QColor>().rgba(), 0xFF607D8Bu); // blue grey
        // A state that was given no seed starts from the default colour, which is the first
        // swatch.
        QCOMPARE(state.markedSwatch(), 0);
        QCOMPARE(state.hexText(), QStringLiteral("#5094B2"));
        state.setSeed(QColor::fromRgba(0xFFE91E63));
        // The index is part of the swatch's object name, so reordering the list also breaks the
        // checks on "swatch9" in tst_profile_view.cpp.
        QCOMPARE(state.markedSwatch(), 9);
        QCOMPARE(state.hexText(), QStringLiteral("#E91E63"));
        // The whole ARGB value counts.
        state.setSeed(QColor::fromRgba(0x80E91E63));
        // Same red, green and blue as swatch 9 but another alpha, so no swatch is marked, which -1
        // stands for.
        QCOMPARE(state.markedSwatch(), -1);
    }

    void colourChoicesApplyAndClose()
    {
        RecordingFileSelector selector;
        Sheet sheet(&selector);
        QSignalSpy closes(sheet.state.get(), &ThemeSheetState::closeRequested);

        sheet.state->setHexText(QStringLiteral("#FFF"));
        sheet.state->applyCustom();
        QCOMPARE(notices(), QStringList{QStringLiteral("色号格式不正确，请输入 #RRGGBB 或 RRGGBB")});
        QCOMPARE(closes.count(), 0);
        // The refused text stays in the field to be corrected, the preview turns to a neutral
        // grey, and the applied seed is left alone.
        QCOMPARE(sheet.state->hexText(), QStringLiteral("#FFF"));
        QCOMPARE(sheet.state->customPreview().rgba(), 0xFFCCCCCCu);
        QCOMPARE(sheet.appState.seed().rgba(), 0xFF5094B2u);

        // Blanks are trimmed, and the alpha of an eight-digit text survives into both the app
        // state and the stored seed.
        sheet.state->setHexText(QStringLiteral(" 80ff0000 "));
        sheet.state->applyCustom();
        QCOMPARE(closes.count(), 1);
        QCOMPARE(sheet.appState.seed().rgba(), 0x80FF0000u);
        QCOMPARE(ThemeSettings::load().rgba(), 0x80FF0000u);

        sheet.state->chooseSwatch(QColor::fromRgba(0xFF009688));
        QCOMPARE(closes.count(), 2);
        QCOMPARE(sheet.appState.seed().rgba(), 0xFF009688u);
    }

    void aModeChangeAppliesOnceAndStaysOpen()
    {
        RecordingFileSelector selector;
        Sheet sheet(&selector);
        QSignalSpy closes(sheet.state.get(), &ThemeSheetState::closeRequested);
        QSignalSpy modes(&sheet.appState, &KelvuAppState::modeChanged);
        // Tells the sheet which segment to show. The single change counted below includes this
        // call, so it must not alter the app's mode.
        sheet.state->setOpenedMode(AppThemeMode::Dark);
        QCOMPARE(sheet.state->selectedMode(), AppThemeMode::Dark);

        sheet.state->chooseMode(AppThemeMode::Light);
        QCOMPARE(sheet.state->selectedMode(), AppThemeMode::Light);
        QCOMPARE(sheet.appState.mode(), AppThemeMode::Light);
        QCOMPARE(modes.count(), 1);
        // The segment already shown does nothing.
        sheet.state->chooseMode(AppThemeMode::Light);
        QCOMPARE(modes.count(), 1);
        QCOMPARE(closes.count(), 0);
    }

    void aPickAsksForTheLimitsAndAppliesItsCopy()
    {
        RecordingFileSelector selector;
        selector.answers = {{{firstPicture, QStringLiteral("sea.png")}}};
        Sheet sheet(&selector);
        sheet.pick();
        QCOMPARE(selector.picks.size(), 1);
        QCOMPARE(selector.picks.first().kind, RecordingFileSelector::Kind::image);
        // value_or(0) makes a limit that was not passed fail as 0 instead of reading an empty
        // optional.
        QCOMPARE(selector.picks.first().limits.maxWidth.value_or(0), 4096);
        QCOMPARE(selector.picks.first().limits.maxHeight.value_or(0), 4096);
        QCOMPARE(selector.picks.first().limits.quality.value_or(0), 92);
        QCOMPARE(copies().size(), 1);
        const QString copy = sheet.appState.backgroundImage();
        // The applied path must point into the background folder. If it were the picked file
        // itself, moving or deleting that would lose the background.
        QCOMPARE(QFileInfo(copy).absolutePath(), QFileInfo(backgroundsFolder()).absoluteFilePath());
        QVERIFY(sheet.state->hasImage());
        QCOMPARE(sheet.state->imagePath(), copy);
        QCOMPARE(ThemeSettings::loadBackgroundImage(), copy);
        QCOMPARE(notices(), QStringList{QStringLiteral("应用背景已更新")});
        QVERIFY(!sheet.state->picking());
        QVERIFY(QFileInfo::exists(firstPicture));
    }

    void aCancelledPickChangesNothing()
    {
        RecordingFileSelector selector;
        // No answer is queued in the selector, which counts as a cancelled pick: the picker is
        // asked once, and no copy, notice or change follows.
        Sheet sheet(&selector);
        sheet.pick();
        QCOMPARE(selector.picks.size(), 1);
        QVERIFY(copies().isEmpty());
        QVERIFY(notices().isEmpty());
        QCOMPARE(sheet.appState.backgroundImage(), QString());
        QVERIFY(!sheet.state->picking());
    }

    // A second image, or the same one again: the new copy is applied, then the older one deleted.
    void aNewPickReplacesTheOldCopy_data()
    {
        QTest::addColumn<bool>("sameFile");
        QTest::newRow("another image") << false;
        QTest::newRow("the same image") << true;
    }
    void aNewPickReplacesTheOldCopy()
    {
        QFETCH(bool, sameFile);
        RecordingFileSelector selector;
        selector.answers = {{{firstPicture, {}}}, {{sameFile ? firstPicture : secondPicture, {}}}};
        Sheet sheet(&selector);
        sheet.pick();
        const QString first = sheet.appState.backgroundImage();
        QStringList applied;
        QStringList folderWhenApplied;
        // Connected after the first pick, so it records the second change alone. The folder is
        // listed inside the signal because the old copy is gone by the time pick() returns.
        QObject::connect(&sheet.appState, &KelvuAppState::backgroundImageChanged, [&] {
            applied.append(sheet.appState.backgroundImage());
            folderWhenApplied = copies();
        });
        sheet.pick();
        QCOMPARE(applied.size(), 1);
        // Even the same source file must get a new name; with an equal path nothing would tell the
        // views that the image had changed.
        QVERIFY(applied.first() != first);
        // Deleting the old copy first would leave the shown background without its file for a
        // moment, and for good if the new one could not be applied.
        QCOMPARE(folderWhenApplied.size(), 2); // still there when the new one applied
        QCOMPARE(copies(), QStringList{QFileInfo(applied.first()).fileName()});
        QVERIFY(!QFileInfo::exists(first));
    }

    void aFailingPickShowsItsNotice()
    {
        RecordingFileSelector selector;
        selector.failPicks = true;
        Sheet sheet(&selector);
        sheet.pick();
        // The notice joins a fixed beginning with the message of the selector's error.
        QCOMPARE(notices(), QStringList{QStringLiteral("选择背景失败：文件选择不可用")});
        QVERIFY(!sheet.state->picking());
        QVERIFY(copies().isEmpty());
    }

    void aPickOfAMissingFileShowsItsNotice()
    {
        RecordingFileSelector selector;
        selector.answers = {{{pictures.filePath(QStringLiteral("gone.png")), {}}}};
        Sheet sheet(&selector);
        sheet.pick();
        QCOMPARE(notices().size(), 1);
        // Here the copying fails and not the picker, so just the beginning of the notice is fixed
        // by the test.
        QVERIFY(notices().first().startsWith(QStringLiteral("选择背景失败：")));
        QVERIFY(!sheet.state->picking());
        QCOMPARE(sheet.appState.backgroundImage(), QString());
    }

    void aSecondPickWhileOneRunsIsIgnored()
    {
        HeldFileSelector selector;
        Sheet sheet(&selector);
        // Returns while the picker is still open, with picking() already true. That flag is what
        // turns the second call away before it reaches the selector.
        sheet.state->startPickBackground();
        QVERIFY(sheet.state->picking());
        sheet.state->startPickBackground();
        QCOMPARE(selector.picks, 1);
        selector.answer(firstPicture);
        // The pick ends through the event loop, so the check is repeated until the flag falls.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.state->picking(), KelvuTest::defaultTimeoutMs);
        QCOMPARE(copies().size(), 1);
    }

    // Closed or gone while the picker is open: the copy is deleted and the background stays as it was.
    void aPickEndingAfterTheSheetLeavesNothing_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("closing") << false;
        QTest::newRow("destroyed") << true;
    }
    void aPickEndingAfterTheSheetLeavesNothing()
    {
        QFETCH(bool, destroyed);
        RecordingFileSelector first;
        first.answers = {{{firstPicture, {}}}};
        HeldFileSelector held;
        Sheet sheet(&first);
        sheet.pick();
        const QString before = sheet.appState.backgroundImage();
        // Drops the first pick's success notice, so the empty list at the end speaks for the
        // second pick alone.
        NoticeHost::instance()->clearHistory();
        PlatformRegistry::registerService(FileSelector::serviceName(), &held);

        sheet.state->startPickBackground();
        QVERIFY(sheet.state->picking());
        // Both ends come before the answer. When the state is destroyed, the resumed coroutine
        // must not touch it; when it is merely closing, it still exists but must no longer apply
        // anything.
        if (destroyed)
            sheet.state.reset();
        else
            sheet.state->sheetClosing();
        held.answer(secondPicture);
        QCoreApplication::processEvents();
        QCOMPARE(sheet.appState.backgroundImage(), before);
        // The folder holds the first pick's copy and nothing else, so no orphaned file is left
        // behind by the late answer.
        QCOMPARE(copies(), QStringList{QFileInfo(before).fileName()});
        QVERIFY(notices().isEmpty());
    }

    void aFailureAfterTheSheetWentShowsNothing()
    {
        HeldFileSelector held;
        Sheet sheet(&held);
        sheet.state->startPickBackground();
        sheet.state.reset();
        // The selector's exception arrives when the state no longer exists; it has to be swallowed
        // without a notice for a sheet the user has left.
        held.fail();
        QCoreApplication::processEvents();
        QVERIFY(notices().isEmpty());
    }

    void clearingRemovesTheKeyAndTheFile()
    {
        RecordingFileSelector selector;
        selector.answers = {{{firstPicture, {}}}};
        Sheet sheet(&selector);
        sheet.pick();
        const QString copy = sheet.appState.backgroundImage();
        // Makes sure the key was there, or its absence after clearing would prove nothing.
        QVERIFY(PreferenceStore::shared().contains(QStringLiteral("app_background_image")));
        NoticeHost::instance()->clearHistory();

        sheet.state->clearBackground();
        QCOMPARE(sheet.appState.backgroundImage(), QString());
        // The key is removed, not stored as an empty text.
        QVERIFY(!PreferenceStore::shared().contains(QStringLiteral("app_background_image")));
        // The copy belongs to the app and goes with the setting; the picture it was made from
        // stays.
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(!sheet.state->hasImage());
        QVERIFY(notices().isEmpty());
        QVERIFY(QFileInfo::exists(firstPicture));
    }

    void anImageDeletedOutsideShowsNone()
    {
        RecordingFileSelector selector;
        selector.answers = {{{firstPicture, {}}}};
        Sheet sheet(&selector);
        sheet.pick();
        QVERIFY(QFile::remove(sheet.appState.backgroundImage()));
        // Nothing signals the removal and the app state keeps the path, so hasImage() has to look
        // at the file when asked.
        QVERIFY(!sheet.state->hasImage());
        QCOMPARE(sheet.state->imageSource(), QUrl());
    }

    void opacityGoesThroughTheHolder()
    {
        RecordingFileSelector selector;
        Sheet sheet(&selector);
        QCOMPARE(sheet.state->opacityText(), QStringLiteral("35%"));
        sheet.state->changeOpacity(1.0);
        // The value has gone the full round: the holder asks, the app state stores it and signals
        // the change, and the holder takes it over. A missing link in Sheet's wiring would leave
        // 0.35 here.
        QCOMPARE(sheet.scope.imageOpacity(), 1.0);
        QCOMPARE(sheet.state->opacityText(), QStringLiteral("100%"));
        QCOMPARE(ThemeSettings::loadBackgroundOpacity(), 1.0);
    }
};

// The included .moc covers HeldFileSelector as well, whose signal the waiting pick depends on.
KELVU_GUI_TEST_MAIN(TestThemeSheetState)
#include "tst_theme_sheet_state.moc"
