#include "core/navigation/navigator.h"
#include "core/network/content_preview.h"
#include "features/video/player/kelvu_video_player_state.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QImage>
#include <QQuickItem>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

bool holds(const QQuickItem *ancestor, const QQuickItem *item)
{
    return ancestor && item && (ancestor == item || ancestor->isAncestorOf(item));
}

std::function<bool(QQuickItem *)> named(const QString &objectName)
{
    return [objectName](QQuickItem *item) { return item->objectName() == objectName; };
}

double luminance(const QColor &colour)
{
    const auto channel = [](double value) { return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor &one, const QColor &other)
{
    const double lighter = std::max(luminance(one), luminance(other));
    const double darker = std::min(luminance(one), luminance(other));
    return (lighter + 0.05) / (darker + 0.05);
}

// The outlines the ring is drawn with, its own and those of what it holds: colour and width.
QList<std::pair<QColor, qreal>> bandsOf(const QQuickItem *ring)
{
    QList<std::pair<QColor, qreal>> bands;
    QList<const QQuickItem *> pending{ring};
    while (!pending.isEmpty()) {
        const QQuickItem *item = pending.takeFirst();
        if (const QObject *border = item->property("border").value<QObject *>())
            bands.append({border->property("color").value<QColor>(), border->property("width").toReal()});
        for (const QQuickItem *child : item->childItems())
            pending.append(child);
    }
    return bands;
}

} // namespace

// The keyboard alone, on the real root view: Esc and the mouse's Back button, Tab to what a list scrolled
// away, and a walk through the home tab, the video page, the settings page and a dialog.
class TestKeyboardView : public QObject
{
    Q_OBJECT
    PageFixture app;

    // The popup in front, by its object name.
    bool popupShown(const QString &objectName) const
    {
        const QQuickItem *front = app.frontLayer();
        return front && front->parent() && front->parent()->objectName() == objectName;
    }

    bool playerReady() const
    {
        QObject *page = Navigator::instance()->topPage();
        auto *player = page ? page->findChild<KelvuVideoPlayerState *>(QStringLiteral("videoPlayerState")) : nullptr;
        return player && player->surface() == KelvuVideoPlayerState::Surface::Ready;
    }

    // What the ring lies over, drawn without it: every pixel across the middle of each of its sides must
    // stand out 3:1 from one of the ring's bands that is 2 px wide or more, or the ring is lost there.
    QStringList ringFaults()
    {
        QQuickItem *ring = app.item(QStringLiteral("focusRing"));
        ring->setOpacity(0);
        const QImage ground = app.window().grabWindow();
        ring->setOpacity(1);
        QList<QColor> bands;
        qreal depth = 0;
        for (const auto &[colour, width] : bandsOf(ring)) {
            depth += width;
            if (width >= 2)
                bands.append(colour);
        }
        const qreal scale = ground.devicePixelRatio();
        const QRectF box = ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height()));
        const QPointF centre = box.center();
        const QList<std::pair<const char *, QPointF>> sides = {{"top", {centre.x(), box.top()}},
                                                               {"bottom", {centre.x(), box.bottom() - 1}},
                                                               {"left", {box.left(), centre.y()}},
                                                               {"right", {box.right() - 1, centre.y()}}};
        const QList<QPointF> inwards = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
        QStringList faults;
        for (qsizetype side = 0; side < sides.size(); ++side) {
            for (int step = 0; step < int(depth); ++step) {
                const QPoint pixel = ((sides.at(side).second + inwards.at(side) * step) * scale).toPoint();
                if (!ground.rect().contains(pixel))
                    continue;
                const QColor under = ground.pixelColor(pixel);
                const bool seen = std::any_of(bands.cbegin(), bands.cend(),
                                              [&](const QColor &band) { return contrast(band, under) >= 3; });
                if (!seen) {
                    QStringList ratios;
                    for (const auto &[colour, width] : bandsOf(ring)) {
                        const QString ratio = QString::number(contrast(colour, under), 'f', 2);
                        ratios.append(QStringLiteral("%1 px %2 at %3:1").arg(width).arg(colour.name(), ratio));
                    }
                    faults.append(QStringLiteral("%1 side over %2: %3")
                                      .arg(QLatin1StringView(sides.at(side).first), under.name(), ratios.join(u", ")));
                    break;
                }
            }
        }
        return faults;
    }

    // Tabs until the focus reaches what is wanted, every stop on the way with the ring around it, standing
    // out from what it lies over; false with the stops logged when it never does.
    bool tabTo(const std::function<bool(QQuickItem *)> &wanted, int most = 80)
    {
        QStringList stops;
        for (int stop = 0; stop < most; ++stop) {
            app.key(Qt::Key_Tab);
            QQuickItem *focus = app.window().activeFocusItem();
            if (!focus)
                break;
            stops.append(focus->objectName().isEmpty() ? QString::fromLatin1(focus->metaObject()->className())
                                                       : focus->objectName());
            if (focus->activeFocusOnTab() && !app.waitFor([&] { return app.focusRingAround(focus); })) {
                qWarning().noquote() << "No ring around" << focus << "after" << stops.join(u' ');
                return false;
            }
            if (const QStringList faint = focus->activeFocusOnTab() ? ringFaults() : QStringList(); !faint.isEmpty()) {
                qWarning().noquote() << "The ring around" << focus << "is lost on what it lies over:\n" << faint.join(u'\n');
                return false;
            }
            if (wanted(focus))
                return app.waitForTransitions();
        }
        qWarning().noquote() << "Tab never reached what was wanted:" << stops.join(u' ');
        return false;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(app.start()); }
    void cleanup() { app.finishTest(); }

    // Esc and the mouse's Back button close the topmost sheet, dialog or preview, else pop the top page, and
    // never leave the home shell; in a page's text field Esc first leaves the field, keeping what was typed.
    void escAndBackCloseThenPop_data()
    {
        QTest::addColumn<bool>("backButton");
        QTest::newRow("Esc") << false;
        QTest::newRow("the Back button") << true;
    }
    void escAndBackCloseThenPop()
    {
        QFETCH(bool, backButton);
        const auto back = [&] {
            if (backButton)
                QTest::mouseClick(&app.window(), Qt::BackButton, Qt::NoModifier, QPoint(400, 450));
            else
                app.key(Qt::Key_Escape);
            return app.waitForTransitions();
        };
        QVERIFY(app.openDemo(QStringLiteral("SettingsPage")));
        QVERIFY(app.openDemo(QStringLiteral("ChoiceSheet")));
        QVERIFY(back());
        QCOMPARE(app.topPageName(), QStringLiteral("SettingsPage"));

        // A dialog the page holds, with the focus left on the page under it, as a screen reader may leave it.
        QVERIFY(app.accessiblePress(QStringLiteral("acceleratorTile")));
        QVERIFY(app.waitForText(QStringLiteral("GitHub 加速地址")));
        app.item(QStringLiteral("backButton"))->forceActiveFocus();
        QVERIFY(back());
        QVERIFY(!popupShown(QStringLiteral("acceleratorDialog")));
        QCOMPARE(app.topPageName(), QStringLiteral("SettingsPage"));

        QVERIFY(app.openDemo(QStringLiteral("ImagePreviewPage")));
        QVERIFY(back());
        QCOMPARE(app.topPageName(), QStringLiteral("SettingsPage"));

        if (!backButton) {
            QVERIFY(app.openDemo(QStringLiteral("SearchPage")));
            QQuickItem *field = app.item(QStringLiteral("searchField"));
            QVERIFY(app.typeInto(field, QStringLiteral("烟花")));
            QVERIFY(back());
            QCOMPARE(app.topPageName(), QStringLiteral("SearchPage"));
            QVERIFY(!field->hasActiveFocus());
            QCOMPARE(field->property("text").toString(), QStringLiteral("烟花"));
            QVERIFY(back());
            QCOMPARE(app.topPageName(), QStringLiteral("SettingsPage"));
        }
        QVERIFY(back());
        QCOMPARE(app.topPageName(), QString());
        QVERIFY(back());
        QCOMPARE(Navigator::instance()->depth(), 1);
        QVERIFY(app.isShown(app.item(QStringLiteral("bottomNavigation"))));
    }

    // Esc folds the search page's filter panel before it pops the page, and in the chat composer, as in a
    // page's other fields, it first leaves the field with what was typed.
    void escFoldsTheFiltersAndLeavesTheComposer()
    {
        QVERIFY(app.openDemo(QStringLiteral("SearchPage")));
        QVERIFY(app.tap(QStringLiteral("filterToggle")));
        QQuickItem *filters = app.item(QStringLiteral("searchFilters"));
        QVERIFY(app.waitFor([&] { return app.isShown(filters); }));
        QVERIFY(tabTo(named(QStringLiteral("filterOption"))));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return !filters->isVisible(); }));
        QCOMPARE(app.topPageName(), QStringLiteral("SearchPage"));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return app.topPageName().isEmpty(); }) && app.waitForTransitions());

        QVERIFY(app.signIn());
        QVERIFY(app.openDemo(QStringLiteral("MessageDetailPage")));
        QQuickItem *field = app.item(QStringLiteral("inlineEmojiField"));
        QVERIFY(tabTo(named(QStringLiteral("inlineEmojiField"))));
        app.type(QStringLiteral("walk3 hi"));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return !field->hasActiveFocus(); }));
        QCOMPARE(app.topPageName(), QStringLiteral("MessageDetailPage"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("walk3 hi"));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return app.topPageName().isEmpty(); }));
    }

    // The login sheet opens with its account field taking what is typed, before the tabs.
    void theLoginSheetOpensOnItsAccountField()
    {
        QVERIFY(app.openDemo(QStringLiteral("LoginSheet")));
        QQuickItem *account = app.item(QStringLiteral("loginAccount"));
        QVERIFY(app.waitFor([&] { return account->hasActiveFocus(); }));
        app.type(QStringLiteral("linxiaoyu"));
        QCOMPARE(account->property("text").toString(), QStringLiteral("linxiaoyu"));
        app.key(Qt::Key_Tab);
        QCOMPARE(app.window().activeFocusItem(), app.item(QStringLiteral("loginPassword")));
    }

    // Enter does what a click does on the focused control, a tab as a button, in a sheet as on a page.
    void enterPressesTheFocusedControl_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("thenShown");
        QTest::addColumn<QString>("notice");
        QTest::newRow("a tab of a sheet") << "LoginSheet" << "smsMode" << "sms-login-phone" << "";
        QTest::newRow("a button of a sheet") << "LoginSheet" << "loginButton" << "" << "请输入账号";
        QTest::newRow("a tab of a page") << "DownloadPage" << "activeTab" << "activeList" << "";
    }
    void enterPressesTheFocusedControl()
    {
        QFETCH(QString, opened);
        QFETCH(QString, control);
        QFETCH(QString, thenShown);
        QFETCH(QString, notice);
        QVERIFY(app.openDemo(opened));
        QVERIFY(tabTo(named(control)));
        app.key(Qt::Key_Return);
        if (!thenShown.isEmpty())
            QVERIFY(app.waitFor([&] { return app.isShown(app.item(thenShown)); }));
        if (!notice.isEmpty())
            QVERIFY(app.waitFor([&] { return app.notices() == QStringList{notice}; }));
    }

    // The ring around a focused text field lies outside its edge, where the field's first letters begin: the
    // cover path of the submission editor, the chat composer and the comment composer's prompt, 780 px wide
    // in both themes.
    void theRingLeavesAFieldsFirstLettersInSight_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("dark");
        for (const bool dark : {false, true}) {
            const char *theme = dark ? "dark" : "light";
            QTest::addRow("the submission's cover, %s", theme)
                << "SubmissionEditorPage" << "submissionCoverField" << "/tmp/cover.png" << dark;
            QTest::addRow("the chat composer, %s", theme) << "MessageDetailPage" << "inlineEmojiField" << "walk3 hi" << dark;
            QTest::addRow("the comment prompt, %s", theme) << "FeedDetailPage" << "inlineEmojiField" << "" << dark;
        }
    }
    void theRingLeavesAFieldsFirstLettersInSight()
    {
        QFETCH(QString, opened);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, dark);
        QVERIFY(app.resize(QSize(780, 800)));
        app.setDarkTheme(dark);
        QVERIFY(app.signIn());
        QVERIFY(app.openDemo(opened));
        if (opened == u"FeedDetailPage") {
            // Opened, the composer hands its field the focus.
            QVERIFY(app.tap(QStringLiteral("comment-composer-send")));
            QQuickItem *composer = app.item(QStringLiteral("feedComposer"));
            QVERIFY(app.waitFor([&] { return composer->property("progress").toReal() == 1.0; }));
            QVERIFY(app.waitFor([&] { return app.window().activeFocusItem()->objectName() == field; }));
        }
        QQuickItem *input = nullptr;
        QVERIFY(app.waitFor([&] {
            const QList<QQuickItem *> found = app.items(field);
            const auto shown = std::find_if(found.cbegin(), found.cend(), [&](QQuickItem *item) { return app.isShown(item); });
            input = shown == found.cend() ? nullptr : *shown;
            return input != nullptr;
        }));
        // Reached by the keyboard, so the ring shows.
        input->forceActiveFocus(Qt::TabFocusReason);
        app.key(Qt::Key_Tab);
        app.key(Qt::Key_Backtab);
        QVERIFY(input->hasActiveFocus());
        if (!typed.isEmpty()) {
            app.key(Qt::Key_A, Qt::ControlModifier);
            app.type(typed);
        }
        QVERIFY(app.waitFor([&] { return app.focusRingAround(input); }));
        QVERIFY(app.waitForTransitions());

        QQuickItem *ring = app.item(QStringLiteral("focusRing"));
        qreal depth = 0;
        for (const auto &band : bandsOf(ring))
            depth += band.second;
        const QRectF inside = ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height()))
                                  .adjusted(depth, depth, -depth, -depth);
        const QRectF box = input->mapRectToScene(QRectF(0, 0, input->width(), input->height()));
        QVERIFY2(inside.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box),
                 qPrintable(QStringLiteral("ring inside %1,%2 %3x%4 over the field at %5,%6 %7x%8")
                                .arg(inside.x()).arg(inside.y()).arg(inside.width()).arg(inside.height())
                                .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
        QCOMPARE(input->property("text").toString(), typed);
        QVERIFY(app.screenshot(QStringLiteral("keyboard_field_%1_%2").arg(opened, dark ? QStringLiteral("dark") : QStringLiteral("light"))));
    }

    // A walk on the keyboard alone through the home tab, the video page, the settings page and a dialog, in
    // both themes: every stop carries the ring; Enter opens the focused card and the focused row; Esc closes
    // the dialog and then pops the page.
    void aKeyboardWalk_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void aKeyboardWalk()
    {
        QFETCH(bool, dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        app.setDarkTheme(dark);
        QVERIFY(app.waitForItem(QStringLiteral("contentCard")));

        QVERIFY(tabTo(named(QStringLiteral("refreshButton"))));
        QVERIFY(app.screenshot(QStringLiteral("keyboard_masthead_") + theme));
        QVERIFY(tabTo([](QQuickItem *item) {
            return item->objectName() == QStringLiteral("contentCard")
                   && item->property("preview").value<ContentPreview>().type() == 1;
        }));
        QVERIFY(app.screenshot(QStringLiteral("keyboard_home_card_") + theme));
        app.key(Qt::Key_Return);
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("VideoDetailPage"); }));
        QVERIFY(app.waitFor([&] { return playerReady(); }) && app.waitForTransitions());
        QVERIFY(tabTo(named(QStringLiteral("playerPlayPause"))));
        QVERIFY(app.screenshot(QStringLiteral("keyboard_video_player_") + theme));
        QVERIFY(tabTo([&](QQuickItem *item) { return !holds(app.item(QStringLiteral("playerControls")), item); }));
        QVERIFY(app.screenshot(QStringLiteral("keyboard_video_page_") + theme));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return app.topPageName().isEmpty(); }) && app.waitForTransitions());

        QVERIFY(app.openDemo(QStringLiteral("SettingsPage")));
        QVERIFY(tabTo(named(QStringLiteral("autoSignInTile"))));
        QVERIFY(app.screenshot(QStringLiteral("keyboard_settings_") + theme));
        QVERIFY(tabTo(named(QStringLiteral("acceleratorTile"))));
        QQuickItem *tile = app.item(QStringLiteral("acceleratorTile"));
        QQuickItem *list = app.item(QStringLiteral("settingsList"));
        QVERIFY(list->mapRectToScene(QRectF(0, 0, list->width(), list->height()))
                    .contains(tile->mapRectToScene(QRectF(0, 0, tile->width(), tile->height()))));
        QVERIFY(app.screenshot(QStringLiteral("keyboard_settings_scrolled_") + theme));
        app.key(Qt::Key_Return);
        QVERIFY(app.waitForText(QStringLiteral("GitHub 加速地址")));
        QVERIFY(tabTo(named(QStringLiteral("acceleratorSave"))));
        QVERIFY(app.screenshot(QStringLiteral("keyboard_dialog_") + theme));
        QVERIFY(tabTo(named(QStringLiteral("acceleratorField")), 4));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitForTransitions());
        QVERIFY(!popupShown(QStringLiteral("acceleratorDialog")));
        QCOMPARE(app.topPageName(), QStringLiteral("SettingsPage"));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return app.topPageName().isEmpty(); }));
    }

    // Tab to what a list has scrolled far away (the article's author, above the body the reader scrolled to)
    // scrolls it back into view.
    void tabScrollsToWhatIsScrolledAway()
    {
        QVERIFY(app.openDemo(QStringLiteral("ArticleDetailPage")));
        QQuickItem *list = app.item(QStringLiteral("articleList"));
        QVERIFY(app.waitFor([&] { return list->property("count").toInt() > 3; }));
        QVERIFY(app.scrollToEnd(list));
        QVERIFY(app.waitFor([&] { return !list->property("moving").toBool(); }));
        app.item(QStringLiteral("backButton"))->forceActiveFocus(Qt::TabFocusReason);
        QStringList path;
        bool leftTheBar = false;
        for (int stop = 0; stop < 12; ++stop) {
            app.key(Qt::Key_Tab);
            QQuickItem *focus = app.window().activeFocusItem();
            QVERIFY(focus);
            path.append(focus->objectName());
            leftTheBar = leftTheBar || holds(list, focus);
            QVERIFY2(app.isShown(focus), qPrintable(path.join(u' ')));
        }
        QVERIFY2(leftTheBar, qPrintable(path.join(u' ')));
    }
};

KELVU_GUI_TEST_MAIN(TestKeyboardView)
#include "tst_keyboard_view.moc"
