#include "app/shell/home_shell_state.h"
#include "app/shell/keyboard_navigation.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/config/user_preferences.h"
#include "core/navigation/navigator.h"
#include "core/navigation/page_registry.h"
#include "core/network/service_config.h"
#include "fake_service/fake_service.h"
#include "features/settings/star_map_items.h"
#include "features/video/player/kelvu_video_player_state.h"
#include "support/item_tree.h"
#include "support/json_fixtures.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QColor>
#include <QMetaProperty>
#include <QPointer>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <cmath>
#include <functional>
#include <optional>

namespace {

// A body with a block of every kind a screen reader reads.
Json articleReply()
{
    const QString body = QStringLiteral("# 一级标题\n\n第一段正文，带**粗体**。\n\n- 第一项\n- 第二项\n\n"
                                        "```\nint main()\n{\n    return 0;\n}\n```\n\n![风景](%1)\n\n最后一段。\n")
                             .arg(PageFixture::cdn(QStringLiteral("/static/picture/view-1.png")));
    return Json{{"article", {{"id", 901}, {"title", "一篇用来读的文章"}, {"content", JsonText::toStd(body)},
                             {"created_at", "2024-03-05 09:07:00"}, {"comment_area_id", 70901}}},
                {"user", {{"id", 106}, {"name", "晚风与猫"}}}};
}

bool holds(const QQuickItem *ancestor, const QQuickItem *item)
{
    return ancestor && item && (ancestor == item || ancestor->isAncestorOf(item));
}

// The showing nodes whose items lie inside the item.
QStringList showingInside(const PageFixture &app, const QQuickItem *inside)
{
    QStringList found;
    for (QAccessibleInterface *node : app.accessibleNodes()) {
        const auto *item = qobject_cast<const QQuickItem *>(node->object());
        if (item && item != inside && holds(inside, item) && PageFixture::accessibleShowing(node))
            found.append(PageFixture::describe(node));
    }
    return found;
}

// Where the manifest request arrives when the fake itself is the accelerator.
QString manifestPath()
{
    return u'/' + ServiceConfig::current().updateManifestUrl;
}

double luminance(const QColor &colour)
{
    const auto channel = [](double value) { return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// How far apart two colours read, from 1 (the same) to 21 (black on white); ink with alpha is laid over the ground.
double contrast(const QColor &ink, const QColor &ground)
{
    const double alpha = ink.alphaF();
    const QColor laid = QColor::fromRgbF(float(ink.redF() * alpha + ground.redF() * (1 - alpha)),
                                         float(ink.greenF() * alpha + ground.greenF() * (1 - alpha)),
                                         float(ink.blueF() * alpha + ground.blueF() * (1 - alpha)));
    const double lighter = std::max(luminance(laid), luminance(ground));
    const double darker = std::min(luminance(laid), luminance(ground));
    return (lighter + 0.05) / (darker + 0.05);
}

// The filled rectangle drawn under the item's centre, up to the layer: one painted before the item beside
// it on the way up (a control's background, a row's fill), or a filled ancestor.
std::optional<QColor> groundUnder(const QQuickItem *item, const QQuickItem *layer)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const auto filled = [&](const QQuickItem *candidate) {
        if (!candidate->inherits("QQuickRectangle") || !candidate->isVisible() || candidate->opacity() <= 0)
            return false;
        const QColor fill = candidate->property("color").value<QColor>();
        return fill.alphaF() >= 0.5
               && candidate->mapRectToScene(QRectF(0, 0, candidate->width(), candidate->height())).contains(centre);
    };
    for (const QQuickItem *child = item; child != layer && child->parentItem(); child = child->parentItem()) {
        const QQuickItem *parent = child->parentItem();
        const QList<QQuickItem *> siblings = parent->childItems();
        const qsizetype at = siblings.indexOf(const_cast<QQuickItem *>(child));
        const QQuickItem *below = nullptr;
        for (qsizetype i = 0; i < siblings.size(); ++i) {
            const QQuickItem *sibling = siblings.at(i);
            const bool paintedBefore = sibling->z() < child->z() || (sibling->z() == child->z() && i < at);
            if (sibling != child && paintedBefore && filled(sibling) && (!below || below->z() <= sibling->z()))
                below = sibling;
        }
        if (below)
            return below->property("color").value<QColor>();
        if (filled(parent))
            return parent->property("color").value<QColor>();
    }
    return std::nullopt;
}

// The item draws the check or choice mark of a button: it lies inside the button's indicator.
bool inIndicator(const QQuickItem *item)
{
    for (const QQuickItem *level = item; level; level = level->parentItem()) {
        const QQuickItem *owner = level->parentItem();
        if (owner && owner->inherits("QQuickAbstractButton") && owner->property("indicator").value<QQuickItem *>() == level)
            return true;
    }
    return false;
}

} // namespace

// What a screen reader finds of every page, sheet and dialog: each opened from the page registry over the
// demo service, its tree walked as a screen reader walks it and its focus chain by Tab; the dialogs' buttons
// pressed through the reader as a click presses them; the text it reads; what it must not find.
class TestAccessibilityView : public QObject
{
    Q_OBJECT
    PageFixture app;

    QVariant controller() { return QVariant::fromValue<QObject *>(&app.controller()); }

    QObject *topState(const char *name) const
    {
        QObject *page = Navigator::instance()->topPage();
        return page ? page->findChild<QObject *>(QLatin1StringView(name)) : nullptr;
    }

    bool openVideo()
    {
        return app.openDemo(QStringLiteral("VideoDetailPage")) && app.waitFor([&] {
            auto *player = qobject_cast<KelvuVideoPlayerState *>(topState("videoPlayerState"));
            return player && player->surface() == KelvuVideoPlayerState::Surface::Ready;
        }) && app.waitForTransitions();
    }

    // What a user finds: the top route, what an awaited sheet closed with, the notices, the addresses opened,
    // the update checks asked for, and what a screen reader reads in front (with the check states).
    QString outcome()
    {
        QStringList shows;
        const QQuickItem *front = app.frontLayer();
        for (QAccessibleInterface *node : app.accessibleNodes()) {
            const auto *item = qobject_cast<const QQuickItem *>(node->object());
            if (!PageFixture::accessibleShowing(node) || !holds(front, item))
                continue;
            const QAccessible::State state = node->state();
            const QString check = state.checkable ? (state.checked ? QStringLiteral("[x]") : QStringLiteral("[ ]")) : QString();
            shows.append(check + node->text(QAccessible::Name));
        }
        QStringList launched;
        for (const QUrl &url : std::as_const(app.platform().urlLauncher.launched))
            launched.append(url.toString());
        const QString answer = m_answered ? m_answer.toString() + u' ' + QString::fromLatin1(m_answer.typeName()) : QString();
        return QStringList{QStringLiteral("top: ") + app.topPageName(),
                           QStringLiteral("closed with: ") + answer,
                           QStringLiteral("notices: ") + app.notices().join(u'|'),
                           QStringLiteral("opened: ") + launched.join(u'|'),
                           QStringLiteral("update checks: ") + QString::number(KelvuTest::api().requestCount(manifestPath())),
                           QStringLiteral("shows: ") + shows.join(u'|')}
            .join(u'\n');
    }

    // Whether a state object of the top page or the front popup is still at work: one of its busy flags
    // (loading…, checking, sending…, loggingIn) is set, or a list has neither its first page nor an error.
    bool busy() const
    {
        QList<QObject *> states;
        for (const QQuickItem *layer : {app.topLayer(), app.frontLayer()}) {
            if (const QObject *owner = layer ? (layer->inherits("QQuickPopupItem") ? layer->parent() : layer) : nullptr)
                states.append(owner->findChildren<QObject *>());
        }
        return std::any_of(states.cbegin(), states.cend(), [](const QObject *state) {
            const QMetaObject *meta = state->metaObject();
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
                const QMetaProperty property = meta->property(i);
                const QLatin1StringView name(property.name());
                if (property.typeId() == QMetaType::Bool
                    && (name.startsWith(QLatin1StringView("loading")) || name.startsWith(QLatin1StringView("sending"))
                        || name == QLatin1StringView("checking") || name == QLatin1StringView("loggingIn"))
                    && property.read(state).toBool())
                    return true;
                if (property.typeId() == QMetaType::Bool && name == QLatin1StringView("loaded") && !property.read(state).toBool()
                    && !state->property("hasError").toBool())
                    return true;
            }
            return false;
        });
    }

    // After the dialog's button acted: what shows, once its work is done and it has stopped changing. A tab's
    // list may ask for its page only after the tab has moved, so the requests are awaited too.
    QString outcomeAfter(const QString &before)
    {
        QString last = before;
        const auto changedAndStill = [&] {
            const QString now = outcome();
            const bool settled = now == last && now != before && !busy();
            last = now;
            // A list lays out the rows of a page that came in at the next frame: unchanged once one is drawn.
            return settled && app.waitForTransitions() && frameDrawn() && outcome() == now;
        };
        for (int round = 0; round < 10; ++round) {
            app.waitFor(changedAndStill);
            const QString settled = last;
            if (!app.settle() || (!busy() && outcome() == settled))
                break;
        }
        return last;
    }

    // The frame is swapped on the render thread: heard here through the event loop, so that nothing of this
    // wait is touched from there (a spy's list, appended to there while read or freed here, was corrupted).
    bool frameDrawn()
    {
        bool drawn = false;
        QObject heard;
        QObject::connect(&app.window(), &QQuickWindow::frameSwapped, &heard, [&] { drawn = true; }, Qt::QueuedConnection);
        app.window().update();
        return app.waitFor([&] { return drawn; });
    }

    // Opens the sheet by name and keeps what it closes with.
    void ask(const QString &name, QVariantMap arguments)
    {
        m_answered = false;
        m_answer = QVariant();
        QPointer<TestAccessibilityView> self(this);
        startDetached([](QPointer<TestAccessibilityView> self, QString name, QVariantMap arguments) -> QCoro::Task<> {
            const QVariant answer = co_await Navigator::instance()->pushForResult(name, arguments);
            if (self) {
                self->m_answer = answer;
                self->m_answered = true;
            }
        }(self, name, std::move(arguments)));
    }

    bool openSettingsTile(const QString &tile)
    {
        if (!app.openDemo(QStringLiteral("SettingsPage")) || !app.waitForText(QStringLiteral("账号与界面")))
            return false;
        QQuickItem *row = app.item(tile);
        if (!row)
            return false;
        KeyboardNavigation::bringIntoView(row);
        return app.waitFor([&] { return app.isShown(row); }) && app.tap(row);
    }

    // Opens one of the dialogs of the button table.
    bool openDialog(const QString &dialog)
    {
        UserPreferences::saveAcceleratorBase(KelvuTest::api().baseUrl().toString() + u'/');
        if (dialog == QStringLiteral("下载加速配置"))
            return openSettingsTile(QStringLiteral("acceleratorTile")) && app.waitForText(QStringLiteral("GitHub 加速地址"));
        if (dialog == QStringLiteral("检查更新"))
            return openSettingsTile(QStringLiteral("checkUpdateTile")) && app.waitForText(QStringLiteral("发现新版本 v1.7.0"));
        if (dialog == QStringLiteral("检查更新：已是最新")) {
            KelvuTest::api().setReply(manifestPath(),
                                      FakeReply::raw(R"({"latest": {"version": "1.6.0", "name": "猎户座", "date": "2026-10-01"}})",
                                                     200, "application/json"));
            return openSettingsTile(QStringLiteral("checkUpdateTile")) && app.waitForText(QStringLiteral("已是最新版本"));
        }
        if (dialog == QStringLiteral("检查更新：失败")) {
            KelvuTest::api().setReply(manifestPath(), FakeReply::raw(QByteArray(), 304));
            return openSettingsTile(QStringLiteral("checkUpdateTile"))
                   && app.waitForText(QStringLiteral("检查更新失败：更新服务器返回 304"));
        }
        const QHash<QString, QString> sheets = {{QStringLiteral("关于"), QStringLiteral("AboutDialog")},
                                                {QStringLiteral("确认"), QStringLiteral("ConfirmDialog")},
                                                {QStringLiteral("选择"), QStringLiteral("ChoiceSheet")},
                                                {QStringLiteral("导出文章"), QStringLiteral("ExportArticleDialog")},
                                                {QStringLiteral("登录"), QStringLiteral("LoginSheet")},
                                                {QStringLiteral("登录：验证码"), QStringLiteral("LoginSheet")}};
        if (!sheets.contains(dialog))
            return false;
        ask(sheets.value(dialog), app.demoArguments(sheets.value(dialog)));
        if (!app.waitForLoads())
            return false;
        if (dialog != QStringLiteral("登录：验证码"))
            return true;
        return app.tap(QStringLiteral("smsMode")) && app.waitForItem(QStringLiteral("sms-send-code")) && sheetAtRest();
    }

    // The sheet fits its height to what it shows, and moves with it: until a drawn frame finds it where the
    // one before did.
    bool sheetAtRest()
    {
        const auto place = [&] {
            const QQuickItem *front = app.frontLayer();
            return front ? front->mapRectToScene(QRectF(0, 0, front->width(), front->height())) : QRectF();
        };
        for (int frame = 0; frame < 20; ++frame) {
            const QRectF before = place();
            if (!frameDrawn())
                return false;
            if (place() == before)
                return true;
        }
        return false;
    }

    // From the same start, the control clicked and pressed through the screen reader: both do something,
    // and end in the same outcome.
    void pressAndClickAgree(const std::function<bool()> &open, const QString &name)
    {
        QStringList outcomes;
        for (const bool press : {false, true}) {
            app.reset();
            QVERIFY(open());
            KelvuTest::api().clearRequests();
            NoticeHost::instance()->clearHistory();
            const QString before = outcome();
            QQuickItem *control = app.item(name);
            QVERIFY2(control && app.isShown(control), qPrintable(name));
            QVERIFY(press ? app.accessiblePress(control) : app.tap(control));
            outcomes.append(outcomeAfter(before));
            QVERIFY2(outcomes.constLast() != before,
                     qPrintable(QStringLiteral("nothing happened on the %1:\n").arg(press ? u"press" : u"click") + before));
        }
        // Whole, where QCOMPARE would cut the texts short.
        QVERIFY2(outcomes.at(1) == outcomes.at(0),
                 qPrintable(QStringLiteral("the click:\n%1\nthe press:\n%2").arg(outcomes.at(0), outcomes.at(1))));
    }

    QVariant m_answer;
    bool m_answered = false;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(app.start());
        StarMapTimeline::setDefaultClock(&app.clock());
    }
    void cleanupTestCase() { StarMapTimeline::setDefaultClock(nullptr); }
    void cleanup() { app.finishTest(); }

    // Every page and sheet, for a member: what shows is named and nothing under it shows, to a screen reader
    // or to Tab.
    void everyRegisteredPage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("homeTab");
        const QStringList tabs = {QStringLiteral("首页"), QStringLiteral("动态"), QStringLiteral("消息"), QStringLiteral("我的")};
        for (int tab = 0; tab < tabs.size(); ++tab)
            QTest::addRow("HomeShell %s", qPrintable(tabs.at(tab))) << QString() << tab;
        QStringList names = PageRegistry::app().names();
        names.sort();
        for (const QString &name : std::as_const(names))
            QTest::newRow(qPrintable(name)) << name << -1;
    }
    void everyRegisteredPage()
    {
        QFETCH(QString, name);
        QFETCH(int, homeTab);
        QVERIFY(app.signIn());
        if (homeTab >= 0)
            app.shell()->switchTab(homeTab);
        QVERIFY(homeTab >= 0 ? app.waitForLoads() : app.openDemo(name));
        const QStringList tree = app.accessibilityFaults();
        QVERIFY2(tree.isEmpty(), qPrintable(tree.join(u'\n') + QStringLiteral("\n--- the tree:\n") + app.accessibleTree()));
        const QStringList keys = app.keyboardFaults();
        QVERIFY2(keys.isEmpty(), qPrintable(keys.join(u'\n')));
    }

    // Every button of the dialogs and sheets, pressed through the screen reader, does what a click on it
    // does: from the same start, both end in the same outcome, and one unlike the start.
    void dialogButtonsActOnThePress_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("button");
        const QList<std::pair<const char *, QStringList>> table = {
            {"下载加速配置", {"acceleratorCancel", "acceleratorSave"}},
            {"检查更新", {"updateCancel", "updateReleasePage", "updateDownload"}},
            {"检查更新：已是最新", {"updateOk"}},
            {"检查更新：失败", {"updateErrorClose", "updateRetry"}},
            {"关于", {"aboutLicences", "aboutClose", "repositoryLink"}},
            {"确认", {"cancelButton", "confirmButton"}},
            {"选择", {"choice0", "choice1"}},
            {"导出文章", {"exportComments", "exportFooter", "formatMarkdown", "exportCancel", "exportConfirm"}},
            {"登录", {"smsMode", "togglePassword", "loginButton"}},
            {"登录：验证码", {"passwordMode", "sms-send-code", "loginButton"}},
        };
        for (const auto &[dialog, buttons] : table) {
            for (const QString &button : buttons)
                QTest::addRow("%s %s", dialog, qPrintable(button)) << QString::fromUtf8(dialog) << button;
        }
    }
    void dialogButtonsActOnThePress()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, button);
        pressAndClickAgree([&] { return openDialog(dialog); }, button);
    }

    // A tab a page builds itself switches on the screen reader's press as on a click.
    void aPagesTabsSwitchOnThePress_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("tab");
        QTest::newRow("a member's articles") << QStringLiteral("UserProfilePage") << QStringLiteral("profileTab_文章");
        QTest::newRow("the downloads under way") << QStringLiteral("DownloadPage") << QStringLiteral("activeTab");
    }
    void aPagesTabsSwitchOnThePress()
    {
        QFETCH(QString, page);
        QFETCH(QString, tab);
        pressAndClickAgree([&] { return app.openDemo(page); }, tab);
    }

    // Every dialog and sheet takes the theme of the page it opens over: its texts, and the outlines of its
    // boxes, stand out from what they are drawn on in both themes.
    void everyDialogReadsInBothThemes_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("shot");
        QTest::addColumn<bool>("dark");
        const QList<std::pair<const char *, const char *>> dialogs = {
            {"下载加速配置", "accelerator"}, {"检查更新", "update"}, {"关于", "about"}, {"确认", "confirm"},
            {"选择", "choice"}, {"导出文章", "export"}, {"登录", "login"}};
        for (const auto &[dialog, shot] : dialogs) {
            for (const bool dark : {false, true})
                QTest::addRow("%s %s", dialog, dark ? "dark" : "light") << QString::fromUtf8(dialog) << QString::fromLatin1(shot) << dark;
        }
    }
    void everyDialogReadsInBothThemes()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, shot);
        QFETCH(bool, dark);
        app.setDarkTheme(dark);
        QVERIFY(openDialog(dialog));
        QVERIFY(app.waitForTransitions());
        const QQuickItem *front = app.frontLayer();
        QVERIFY(front && front->inherits("QQuickPopupItem"));
        QStringList faint;
        for (QQuickItem *item : KelvuTest::itemsBelow(const_cast<QQuickItem *>(front))) {
            if (!item->isEnabled() || !app.isShown(item))
                continue;
            QColor ink;
            if (item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) {
                if (item->property("text").toString().trimmed().isEmpty())
                    continue;
                ink = item->property("color").value<QColor>();
            } else if (item->inherits("QQuickRectangle") && inIndicator(item)
                       && item->property("color").value<QColor>().alphaF() < 0.5) {
                // An outline drawn as the box of a check box or radio button; a pen never set is one pixel of
                // black that is not drawn.
                const QObject *border = item->property("border").value<QObject *>();
                const QColor pen = border ? border->property("color").value<QColor>() : QColor();
                const qreal width = border ? border->property("width").toReal() : 0;
                if (width <= 0 || (width == 1 && pen == QColor(Qt::black)))
                    continue;
                ink = pen;
            } else {
                continue;
            }
            const std::optional<QColor> ground = groundUnder(item, front);
            if (!ground)
                continue;
            // Three to one: what the eye needs of text this size and of a control's outline; a field's hint,
            // which goes with the first character typed, is drawn fainter by the style itself.
            const double ratio = contrast(ink, *ground);
            if (ratio < (item->inherits("QQuickPlaceholderText") ? 2.5 : 3))
                faint.append(QStringLiteral("%1 \"%2\": %3 on %4 (%5:1)")
                                 .arg(QString::fromLatin1(item->metaObject()->className()), item->property("text").toString(),
                                      ink.name(QColor::HexArgb), ground->name(), QString::number(ratio, 'f', 2)));
        }
        // The page under it is dimmed, never washed out: the dim is darker than the page it lies over.
        const QColor page = QQmlExpression(qmlContext(app.rootView()), app.rootView(), QStringLiteral("Theme.pageBackground"))
                                .evaluate()
                                .value<QColor>();
        QList<QColor> dims;
        for (QQuickItem *layerItem : front->parentItem()->childItems()) {
            if (layerItem != front && !layerItem->inherits("QQuickPopupItem") && layerItem->isVisible()
                && layerItem->inherits("QQuickRectangle"))
                dims.append(layerItem->property("color").value<QColor>());
        }
        QVERIFY2(!dims.isEmpty(), "no dim under the dialog");
        for (const QColor &dim : std::as_const(dims))
            QVERIFY2(luminance(dim) < luminance(page), qPrintable(QStringLiteral("the dim %1 over the page %2")
                                                                      .arg(dim.name(QColor::HexArgb), page.name())));
        QVERIFY(app.screenshot(QStringLiteral("dialog_theme_%1_%2").arg(shot, dark ? u"dark" : u"light")));
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(u'\n')));
    }

    // ---- What a screen reader reads ----

    // The blocks of a body read as what they are, with their text; a picture as its alternative text.
    void theArticleBodyIsRead()
    {
        KelvuTest::api().setReply(QStringLiteral("/v1/article/get"), FakeReply::envelope(articleReply()));
        Navigator::instance()->push(QStringLiteral("ArticleDetailPage"),
                                    {{QStringLiteral("controller"), controller()},
                                     {QStringLiteral("preview"), PageFixture::contentCard(901, 0, QStringLiteral("一篇用来读的文章"))}});
        // The detail, its body's conversion and the first rows: seconds on a busy machine.
        QVERIFY(app.waitFor([&] { return app.accessibleItem(QStringLiteral("第一段正文，带粗体。"), QAccessible::Paragraph); }));
        QVERIFY(app.accessibleItem(QStringLiteral("一级标题"), QAccessible::Heading));
        QVERIFY(app.accessibleItem(QStringLiteral("• 第一项"), QAccessible::ListItem));
        QVERIFY(app.accessibleItem(QStringLiteral("int main()\n{\n    return 0;\n}"), QAccessible::StaticText));
        QVERIFY(app.accessibleItem(QStringLiteral("风景"), QAccessible::Button));
    }

    // A message reads as its text, and the reader's press copies it, as a long press does.
    void aBubbleReadsAsItsMessage()
    {
        QVERIFY(app.signIn());
        QVERIFY(app.openDemo(QStringLiteral("MessageDetailPage")));
        QQuickItem *bubble = nullptr;
        QVERIFY(app.waitFor([&] { return (bubble = app.accessibleItem(QStringLiteral("期待！到时候第一个来三连"))) != nullptr; }));
        QCOMPARE(bubble->objectName(), QStringLiteral("bubbleCopy"));
        QVERIFY(app.accessiblePress(bubble));
        QVERIFY(app.waitFor([&] { return app.platform().clipboard.texts.contains(QStringLiteral("期待！到时候第一个来三连")); }));
    }

    // An avatar is named by its member, not by the letter or the icon it draws: a comment's by the author
    // named beside it, a message's by whoever sent it, the member the page is titled with or the one signed in.
    void anAvatarIsNamedByItsMember_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<QString>("beside");
        QTest::addColumn<QStringList>("members");
        QTest::newRow("a comment's") << QStringLiteral("VideoDetailPage") << QStringLiteral("commentAvatar")
                                     << QStringLiteral("commentAuthor") << QStringList();
        QTest::newRow("a message's") << QStringLiteral("MessageDetailPage") << QStringLiteral("bubbleAvatar") << QString()
                                     << QStringList{QStringLiteral("老周修相机"), QStringLiteral("林晓雨")};
    }
    void anAvatarIsNamedByItsMember()
    {
        QFETCH(QString, page);
        QFETCH(QString, avatar);
        QFETCH(QString, beside);
        QFETCH(QStringList, members);
        QVERIFY(app.signIn());
        if (page == QStringLiteral("VideoDetailPage")) {
            QVERIFY(openVideo());
            QVERIFY(app.tap(QStringLiteral("commentTab")));
        } else {
            QVERIFY(app.openDemo(page));
        }
        QVERIFY(app.waitForItem(avatar));
        QStringList named;
        for (QQuickItem *shown : app.items(avatar)) {
            if (!app.isShown(shown))
                continue;
            const QString name = app.accessibleName(shown);
            named.append(name);
            if (beside.isEmpty()) {
                QVERIFY2(members.contains(name), qPrintable(name));
                continue;
            }
            const QQuickItem *label = nullptr;
            for (QQuickItem *level = shown->parentItem(); level && !label; level = level->parentItem()) {
                const QList<QQuickItem *> found = KelvuTest::itemsNamed(level, beside);
                label = found.isEmpty() ? nullptr : found.constFirst();
            }
            QVERIFY(label);
            QCOMPARE(name, label->property("text").toString());
        }
        for (const QString &member : std::as_const(members))
            QVERIFY2(named.contains(member), qPrintable(named.join(u'|')));
    }

    // The players' controls fade out but stay in reach: a screen reader finds the way back and the others,
    // reaching one by the reader or by Tab shows them again, and the reader's press on the way back leaves.
    void thePlayerControlsStayInReach_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("back");
        QTest::addColumn<QString>("backName");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("controlsName");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("left");
        QTest::newRow("the video page") << QStringLiteral("VideoDetailPage") << QStringLiteral("返回")
                                        << QStringLiteral("playerBack") << QStringLiteral("全屏")
                                        << QStringLiteral("playerControls") << QStringLiteral("playerGestures") << QString();
        QTest::newRow("the local player") << QStringLiteral("LocalVideoPlayer") << QStringLiteral("退出")
                                          << QStringLiteral("playerExit") << QStringLiteral("退出全屏")
                                          << QStringLiteral("playerControls") << QStringLiteral("playerGestures") << QString();
        QTest::newRow("full screen") << QStringLiteral("FullscreenVideoOverlay") << QStringLiteral("退出全屏")
                                     << QStringLiteral("fullscreenBack") << QStringLiteral("退出全屏（Esc）")
                                     << QStringLiteral("fullscreenControls") << QStringLiteral("fullscreenGestures")
                                     << QStringLiteral("VideoDetailPage");
    }
    void thePlayerControlsStayInReach()
    {
        QFETCH(QString, page);
        QFETCH(QString, back);
        QFETCH(QString, backName);
        QFETCH(QString, other);
        QFETCH(QString, controlsName);
        QFETCH(QString, picture);
        QFETCH(QString, left);
        if (page == QStringLiteral("LocalVideoPlayer")) {
            QVERIFY(app.openDemo(page));
        } else {
            QVERIFY(openVideo());
            // Full screen as the video page opens it, over its own player.
            if (page == QStringLiteral("FullscreenVideoOverlay")) {
                QVERIFY(app.tap(QStringLiteral("playerFullscreen")));
                QVERIFY(app.waitFor([&] { return app.topPageName() == page; }) && app.waitForTransitions());
            }
        }
        QQuickItem *controls = app.item(controlsName);
        QVERIFY(controls);
        // Hidden as a user hides them, by a tap on the picture.
        const auto hide = [&] {
            if (!app.waitFor([&] { return app.isShown(controls); }))
                return false;
            return app.tap(picture) && app.waitFor([&] { return !app.isShown(controls); });
        };
        QVERIFY(hide());
        QQuickItem *backButton = app.accessibleItem(back, QAccessible::Button);
        QVERIFY(backButton);
        QCOMPARE(backButton->objectName(), backName);
        QVERIFY(app.accessibleItem(other, QAccessible::Button));
        QVERIFY(app.accessibleFocus(backButton));
        QVERIFY(app.waitFor([&] { return app.isShown(controls); }));
        QCOMPARE(app.window().activeFocusItem(), backButton);

        // Tab on from the way back, with the controls hidden again.
        QVERIFY(hide());
        app.key(Qt::Key_Tab);
        QVERIFY(holds(controls, app.window().activeFocusItem()));
        QVERIFY(app.waitFor([&] { return app.isShown(controls); }));

        QVERIFY(hide());
        QVERIFY(app.accessiblePress(app.accessibleItem(back, QAccessible::Button)));
        QVERIFY(app.waitFor([&] { return app.topPageName() == left; }));
    }

    // The editor's 编辑/预览 chips: one chosen at a time, switched by the reader's press as by a click.
    void theEditorChipsSwitchOnThePress()
    {
        QVERIFY(app.signIn());
        QVERIFY(app.openDemo(QStringLiteral("SubmissionEditorPage")));
        QQuickItem *edit = app.item(QStringLiteral("articleMode_编辑"));
        QQuickItem *preview = app.item(QStringLiteral("articleMode_预览"));
        QVERIFY(edit && preview);
        const auto checked = [&](QQuickItem *chip) { return QAccessible::queryAccessibleInterface(chip)->state().checked; };
        QVERIFY(checked(edit) && !checked(preview));
        for (int round = 0; round < 2; ++round) {
            QVERIFY(app.accessiblePress(preview));
            QVERIFY(app.waitForItem(QStringLiteral("articlePreview")));
            QVERIFY(!checked(edit) && checked(preview));
        }
        QVERIFY(app.accessiblePress(edit));
        QVERIFY(app.waitForItem(QStringLiteral("articleBodyField")));
        QVERIFY(checked(edit) && !checked(preview));
        QVERIFY(!app.isShown(app.item(QStringLiteral("articlePreview"))));
    }

    // A control says what it is whatever type it is built on: a tab, a radio button, a check box, and
    // whether it is chosen.
    void aControlSaysWhatItIs_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("checked");
        QTest::newRow("a section tab") << QString() << QStringLiteral("sectionTab") << int(QAccessible::PageTab) << true;
        QTest::newRow("a theme mode") << QStringLiteral("ThemeSheet") << QStringLiteral("modeSegment0")
                                      << int(QAccessible::RadioButton) << true;
        QTest::newRow("an export choice") << QStringLiteral("ExportArticleDialog") << QStringLiteral("exportComments")
                                          << int(QAccessible::CheckBox) << false;
        QTest::newRow("an export format") << QStringLiteral("ExportArticleDialog") << QStringLiteral("formatImage")
                                          << int(QAccessible::RadioButton) << true;
        QTest::newRow("the editor's mode") << QStringLiteral("SubmissionEditorPage") << QStringLiteral("articleMode_编辑")
                                           << int(QAccessible::RadioButton) << true;
        QTest::newRow("the repository link") << QStringLiteral("AboutDialog") << QStringLiteral("repositoryLink")
                                             << int(QAccessible::Link) << false;
        QTest::newRow("a switch row") << QStringLiteral("SettingsPage") << QStringLiteral("autoSignInTileSwitch")
                                      << int(QAccessible::CheckBox) << false;
    }
    void aControlSaysWhatItIs()
    {
        QFETCH(QString, page);
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(bool, checked);
        QVERIFY(app.signIn());
        QVERIFY(page.isEmpty() ? app.waitForLoads() : app.openDemo(page));
        QQuickItem *item = app.item(control);
        QVERIFY(item && app.isShown(item));
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(item);
        QCOMPARE(int(node->role()), role);
        QCOMPARE(node->state().checked, checked);
    }

    // The fields a screen reader reached without a name, and the check boxes it took for push buttons: each
    // says what it takes, and what it is.
    void aFieldSaysWhatItTakes_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::newRow("the login account") << QStringLiteral("LoginSheet") << QStringLiteral("loginAccount")
                                           << QStringLiteral("用户名 / ID / 邮箱 / 手机号") << int(QAccessible::EditableText);
        QTest::newRow("the login password") << QStringLiteral("LoginSheet") << QStringLiteral("loginPassword")
                                            << QStringLiteral("密码") << int(QAccessible::EditableText);
        QTest::newRow("a reply") << QStringLiteral("CommentReplyDialog") << QStringLiteral("inlineEmojiField")
                                 << QStringLiteral("友善交流，理性发言") << int(QAccessible::EditableText);
        QTest::newRow("a message") << QStringLiteral("MessageDetailPage") << QStringLiteral("inlineEmojiField")
                                   << QStringLiteral("说点什么…") << int(QAccessible::EditableText);
        QTest::newRow("the editor's category") << QStringLiteral("SubmissionEditorPage") << QStringLiteral("submissionCategory")
                                               << QStringLiteral("分类") << int(QAccessible::ComboBox);
        QTest::newRow("export with comments") << QStringLiteral("ExportArticleDialog") << QStringLiteral("exportComments")
                                              << QStringLiteral("带评论导出") << int(QAccessible::CheckBox);
        QTest::newRow("export with the footer") << QStringLiteral("ExportArticleDialog") << QStringLiteral("exportFooter")
                                                << QStringLiteral("在导出底部加入Kelvu Client开源项目说明")
                                                << int(QAccessible::CheckBox);
    }
    void aFieldSaysWhatItTakes()
    {
        QFETCH(QString, page);
        QFETCH(QString, field);
        QFETCH(QString, name);
        QFETCH(int, role);
        QVERIFY(app.signIn());
        QVERIFY(app.openDemo(page));
        QQuickItem *item = nullptr;
        QVERIFY(app.waitFor([&] {
            const QList<QQuickItem *> named = app.items(field);
            const auto shown = std::find_if(named.cbegin(), named.cend(), [&](QQuickItem *one) { return app.isShown(one); });
            item = shown == named.cend() ? nullptr : *shown;
            return item != nullptr;
        }));
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(item);
        QVERIFY(node && PageFixture::accessibleShowing(node));
        QCOMPARE(node->text(QAccessible::Name), name);
        QCOMPARE(int(node->role()), role);
    }

    // ---- What does not show ----

    // A collapsed composer shows its round send button alone; the field and the tools wait until it opens,
    // and then the field keeps its name while it holds text.
    void aCollapsedComposerShowsOnlyItsButton_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("video") << QStringLiteral("VideoDetailPage");
        QTest::newRow("article") << QStringLiteral("ArticleDetailPage");
        QTest::newRow("feed") << QStringLiteral("FeedDetailPage");
    }
    void aCollapsedComposerShowsOnlyItsButton()
    {
        QFETCH(QString, page);
        QVERIFY(app.signIn());
        QVERIFY(app.openDemo(page));
        if (page == QStringLiteral("VideoDetailPage"))
            QVERIFY(app.tap(QStringLiteral("commentTab")));
        // Each page names its composer.
        QQuickItem *composer = nullptr;
        QVERIFY(app.waitFor([&] {
            for (QQuickItem *item : KelvuTest::itemsBelow(app.topLayer())) {
                if (QByteArray(item->metaObject()->className()).startsWith("CommentComposerBar") && app.isShown(item))
                    composer = item;
            }
            return composer != nullptr;
        }));
        // The video page's tabs swipe over before its composer comes up.
        QStringList shown;
        app.waitFor([&] { return !(shown = showingInside(app, composer)).isEmpty(); });
        QVERIFY2(shown.size() == 1 && shown.constFirst().contains(QStringLiteral("comment-composer-send")),
                 qPrintable(shown.join(u'\n')));
        QStringList faults = app.accessibilityFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

        QVERIFY(app.accessiblePress(app.item(QStringLiteral("comment-composer-send"))));
        QQuickItem *field = nullptr;
        QVERIFY(app.waitFor([&] { return (field = app.accessibleItem(QStringLiteral("说点什么…"), QAccessible::EditableText)); }));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.typeInto(field, QStringLiteral("好看")));
        QCOMPARE(app.accessibleName(field), QStringLiteral("说点什么…"));
        faults = app.accessibilityFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The message center's sub-tab swiped away is not there for a screen reader or for Tab.
    void theSubTabSwipedAwayDoesNotShow()
    {
        QVERIFY(app.signIn());
        app.shell()->switchTab(HomeShellState::MessagesTab);
        QVERIFY(app.waitForItem(QStringLiteral("conversationList")));
        QVERIFY(app.tap(app.itemWithText(QStringLiteral("通知"))));
        QQuickItem *conversations = app.item(QStringLiteral("conversationList"));
        QVERIFY(app.waitFor([&] { return !app.isShown(conversations) && app.window().activeFocusItem(); }));
        QVERIFY(app.waitForTransitions());
        const QStringList shown = showingInside(app, conversations);
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'\n')));
        for (int stop = 0; stop < 60; ++stop) {
            app.key(Qt::Key_Tab);
            QVERIFY(!holds(conversations, app.window().activeFocusItem()));
        }
    }

    // The download picker stays open beneath the download page it opened, and beneath the local player that
    // page plays a file in: neither a screen reader nor Tab finds it there, and it is back when they go.
    void thePickerUnderTheDownloadPageDoesNotShow()
    {
        QVERIFY(app.signIn());
        QVERIFY(openVideo());
        QVERIFY(app.tap(QStringLiteral("downloadAction")));
        QVERIFY(app.waitForItem(QStringLiteral("openDownloads")));
        QVERIFY(app.tap(QStringLiteral("openDownloads")));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("DownloadPage"); }));
        QVERIFY(app.waitForLoads());
        const auto nothingBeneath = [&] {
            const QStringList faults = app.accessibilityFaults() + app.keyboardFaults();
            if (!faults.isEmpty())
                qWarning().noquote() << app.topPageName() << faults.join(u'\n');
            return faults.isEmpty();
        };
        QVERIFY(nothingBeneath());
        QVERIFY(app.openDemo(QStringLiteral("LocalVideoPlayer")));
        QVERIFY(nothingBeneath());
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("DownloadPage"); }));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("DownloadPickerSheet"); }));
        QVERIFY(app.waitForItem(QStringLiteral("openDownloads")));
    }
};

KELVU_GUI_TEST_MAIN(TestAccessibilityView)
#include "tst_accessibility_view.moc"
