/*
 * Tests the logic of the player's settings panel on its state object alone, without showing any
 * interface. A test sets the panel's inputs, such as volume, speed or quality options, and reads
 * back the texts, chips and flags derived from them. Chips arrive as a list of maps with text and
 * selected entries, and the helper selected() reduces them to the texts of the chosen ones. Panel
 * height and colours come from static functions, so they are checked without a panel.
 */
#include "core/widgets/player_more_overlay.h"
#include "support/test_main.h"

#include <QVariantMap>

namespace {

// Returns the texts of the selected chips in their order. A chip without a selected entry counts
// as not selected, because an invalid QVariant converts to false.
QStringList selected(const QVariantList &chips)
{
    QStringList texts;
    for (const QVariant &chip : chips) {
        if (chip.toMap().value(QStringLiteral("selected")).toBool())
            texts.append(chip.toMap().value(QStringLiteral("text")).toString());
    }
    return texts;
}

} // namespace

// The settings panel's own logic: the mute memory across rebuilds, the volume row's texts and icon, which
// chips are selected, which sections show, the bottom panel's height and the side colours.
class TestPlayerMoreOverlay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each step: the caller rebuilds with a volume (>= 0) or the mute button is pressed (-1), asking for the
    // value in the last column.
    void theMuteButtonRemembersTheLastAudibleVolume_data()
    {
        QTest::addColumn<QList<double>>("steps");
        QTest::addColumn<double>("asked");
        // No audible volume has been seen yet, so there is nothing to go back to and the panel
        // asks for 0.7.
        QTest::newRow("opened muted unmutes to 0.7") << QList<double>{0.0, -1} << 0.7;
        // Pressed while the volume is audible, the button mutes, so it asks for 0 and not for the
        // remembered value.
        QTest::newRow("mute asks for 0") << QList<double>{0.4, -1} << 0.0;
        QTest::newRow("unmute after 0.4 asks for 0.4") << QList<double>{0.4, 0.0, -1} << 0.4;
        // Each audible volume replaces the one remembered before, so 0.9 displaces 0.4. The 0.0
        // that follows is not audible and must leave the memory alone.
        QTest::newRow("the last audible rebuild counts") << QList<double>{0.4, 0.9, 0.0, -1} << 0.9;
        QTest::newRow("opened at full volume") << QList<double>{1.0, 0.0, -1} << 1.0;
    }
    void theMuteButtonRemembersTheLastAudibleVolume()
    {
        QFETCH(QList<double>, steps);
        QFETCH(double, asked);
        PlayerMoreOverlayState panel;
        // -1 is not a volume, so a row whose steps never pressed the button would fail instead of
        // passing by chance.
        double target = -1;
        for (double step : steps) {
            if (step >= 0)
                panel.setVolume(step);
            else
                target = panel.muteTarget();
        }
        QCOMPARE(target, asked);
    }

    void theVolumeRow_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("percent");
        // The loud icon starts at exactly 0.5, and 0.49 still gets the soft one. The tooltip names
        // what a press would do, so it changes only at 0.
        QTest::newRow("0.5 is loud") << 0.5 << QStringLiteral("volume_up") << QStringLiteral("静音") << QStringLiteral("50%");
        QTest::newRow("0.49 is soft") << 0.49 << QStringLiteral("volume_down") << QStringLiteral("静音")
                                      << QStringLiteral("49%");
        QTest::newRow("0 is muted") << 0.0 << QStringLiteral("volume_off") << QStringLiteral("取消静音")
                                    << QStringLiteral("0%");
        // 0.125 is exact in binary, so 12.5 percent is a true tie, and it has to round up to 13.
        QTest::newRow("0.125 rounds up") << 0.125 << QStringLiteral("volume_down") << QStringLiteral("静音")
                                         << QStringLiteral("13%");
        QTest::newRow("0.7") << 0.7 << QStringLiteral("volume_up") << QStringLiteral("静音") << QStringLiteral("70%");
    }
    void theVolumeRow()
    {
        QFETCH(double, volume);
        PlayerMoreOverlayState panel;
        // An audible volume goes in first, so each row is tested as a change to a panel already in
        // use and not as its opening value.
        panel.setVolume(0.3);
        panel.setVolume(volume);
        // QTEST compares with the data column named by its second argument, which is why the
        // expected values are not fetched.
        QTEST(panel.volumeIcon(), "icon");
        QTEST(panel.muteToolTip(), "tip");
        QTEST(panel.volumeText(), "percent");
    }

    void onlyAnOfferedSpeedIsSelected_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<QStringList>("chips");
        QTest::newRow("1") << 1.0 << QStringList{QStringLiteral("1x")};
        QTest::newRow("0.75") << 0.75 << QStringList{QStringLiteral("0.75x")};
        QTest::newRow("2") << 2.0 << QStringList{QStringLiteral("2x")};
        // A speed that is not on offer selects nothing, rather than the nearest chip.
        QTest::newRow("1.1 is not offered") << 1.1 << QStringList{};
    }
    void onlyAnOfferedSpeedIsSelected()
    {
        QFETCH(double, speed);
        PlayerMoreOverlayState panel;
        panel.setSpeed(speed);
        QTEST(selected(panel.speedChips()), "chips");
        QStringList texts;
        // The row of chips stays the same whatever the speed. Even at 1.1 all six appear in rising
        // order, and only the selection differs.
        for (const QVariant &chip : panel.speedChips())
            texts.append(chip.toMap().value(QStringLiteral("text")).toString());
        QCOMPARE(texts, (QStringList{QStringLiteral("0.5x"), QStringLiteral("0.75x"), QStringLiteral("1x"),
                                     QStringLiteral("1.25x"), QStringLiteral("1.5x"), QStringLiteral("2x")}));
    }

    void theSectionsShowWhatIsOffered_data()
    {
        QTest::addColumn<QStringList>("options");
        // A QVariant because there are three cases: invalid means that autoplay is not offered,
        // while true and false are both offered settings. The row must therefore show for false
        // too.
        QTest::addColumn<QVariant>("autoPlay");
        QTest::addColumn<bool>("preferences");
        QTest::addColumn<bool>("qualities");
        QTest::addColumn<bool>("autoPlayRow");
        const QStringList options{QStringLiteral("1080P"), QStringLiteral("720P")};
        // The preferences section appears as soon as either of its two parts does, so it is hidden
        // only when both are missing.
        QTest::newRow("neither") << QStringList{} << QVariant() << false << false << false;
        QTest::newRow("qualities only") << options << QVariant() << true << true << false;
        QTest::newRow("autoplay only") << QStringList{} << QVariant(false) << true << false << true;
        QTest::newRow("both") << options << QVariant(true) << true << true << true;
    }
    void theSectionsShowWhatIsOffered()
    {
        QFETCH(QStringList, options);
        QFETCH(QVariant, autoPlay);
        PlayerMoreOverlayState panel;
        panel.setQualityOptions(options);
        panel.setAutoPlay(autoPlay);
        QTEST(panel.showsPreferences(), "preferences");
        QTEST(panel.showsQualities(), "qualities");
        QTEST(panel.showsAutoPlay(), "autoPlayRow");
    }

    void theDefaultQualityChip_data()
    {
        QTest::addColumn<QString>("defaultQuality");
        QTest::addColumn<QStringList>("chips");
        // An empty default quality stands for the automatic choice.
        QTest::newRow("automatic") << QString() << QStringList{QStringLiteral("自动")};
        QTest::newRow("offered") << QStringLiteral("720P") << QStringList{QStringLiteral("720P")};
        // A stored quality that this video lacks leaves every chip unselected. It must not look as
        // if automatic had been chosen.
        QTest::newRow("not offered") << QStringLiteral("4K") << QStringList{};
    }
    void theDefaultQualityChip()
    {
        QFETCH(QString, defaultQuality);
        PlayerMoreOverlayState panel;
        panel.setQualityOptions({QStringLiteral("1080P"), QStringLiteral("720P")});
        panel.setDefaultQuality(defaultQuality);
        QTEST(selected(panel.qualityChips()), "chips");
        // The two options are preceded by the automatic chip, which makes three. Its value is the
        // empty string, the same one that selects it.
        QCOMPARE(panel.qualityChips().size(), 3);
        QCOMPARE(panel.qualityChips().at(0).toMap().value(QStringLiteral("value")).toString(), QString());
    }

    void theBottomPanelFollowsTheScreen_data()
    {
        QTest::addColumn<double>("screen");
        QTest::addColumn<double>("height");
        QTest::newRow("400") << 400.0 << 360.0;
        // 432 is 72 percent of 600. The same share would give 288 for a screen of 400 and 720 for
        // one of 1000, but the panel is expected to be 360 and 680 high there.
        QTest::newRow("600") << 600.0 << 432.0;
        QTest::newRow("1000") << 1000.0 << 680.0;
    }
    void theBottomPanelFollowsTheScreen()
    {
        QFETCH(double, screen);
        QTEST(PlayerMoreOverlayState::bottomHeight(screen), "height");
    }

    // Over the player the colours are fixed whatever the theme; in the sheet they are the theme's.
    void theColoursFollowThePresentation()
    {
        // Each role gets a colour of its own, so a mix-up between two of them fails the
        // comparison.
        AppColorScheme light;
        light.surface = QColor(Qt::white);
        light.onSurface = QColor(Qt::black);
        light.onSurfaceVariant = QColor(0x44, 0x44, 0x44);
        light.outlineVariant = QColor(0xcc, 0xcc, 0xcc);
        const PlayerMoreColors side = PlayerMoreColors::resolve(PlayerMorePresentation::Side, light);
        QCOMPARE(side.text, QColor(Qt::white));
        // 179 is 70 percent of the full alpha of 255, which is 178.5, rounded up.
        QCOMPARE(side.secondaryText.alpha(), 179);
        // The scheme passed in is a light one, so a dark background shows that the side panel
        // ignores it. The card only has to be lighter than the background to stand out from it.
        QVERIFY(side.background.lightness() < 40);
        QVERIFY(side.card.lightness() > side.background.lightness());
        const PlayerMoreColors bottom = PlayerMoreColors::resolve(PlayerMorePresentation::Bottom, light);
        QCOMPARE(bottom.background, light.surface);
        QCOMPARE(bottom.text, light.onSurface);
        QCOMPARE(bottom.secondaryText, light.onSurfaceVariant);
        QCOMPARE(bottom.divider, light.outlineVariant);
        PlayerMoreOverlayState panel;
        // Read before any presentation is set, so this is the title a new panel starts with.
        QCOMPARE(panel.title(), QStringLiteral("更多设置"));
        panel.setPresentation(PlayerMorePresentation::Bottom);
        QCOMPARE(panel.title(), QStringLiteral("播放设置"));
    }
};

KELVU_TEST_MAIN(TestPlayerMoreOverlay)
#include "tst_player_more_overlay.moc"
