// The page harness over the page registry: every entry opened with the demo service's data, and what a
// screen reader and the keyboard find amiss on what shows.
#include "support/page_fixture.h"

#include "app/shell/sight.h"
#include "core/navigation/navigation_route.h"
#include "core/navigation/navigator.h"
#include "core/navigation/page_registry.h"
#include "core/network/content_preview.h"
#include "fake_service/fake_service.h"
#include "features/home/records/favorite_folder.h"
#include "features/settings/star_map_items.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>

namespace {

// One row for ChoiceSheet's "choices" list, which takes maps with a "text" key rather than bare
// strings.
QVariantMap textChoice(const QString &text)
{
    return {{QStringLiteral("text"), text}};
}

// The seeded data each entry is built from, by the names its file declares.
const QHash<QString, QVariantMap> &seededArguments()
{
    // The lambda runs once, on the first call, and every later call returns a reference to the
    // same table. A caller that wants to add to an entry must work on a copy.
    static const QHash<QString, QVariantMap> arguments = [] {
        // The same card opens both ContentDetailPage and VideoDetailPage, so a change to its id or
        // title reaches both.
        const QVariant video = PageFixture::contentCard(1001, 1, QStringLiteral("【4K】夏日祭烟花大会全程记录"));
        // A class of the app's own goes into a QVariant through fromValue; the one folder serves
        // FavoriteFolderSheet inside a list and FavoriteItemsPage by itself.
        const QVariant folder = QVariant::fromValue(FavoriteFolder(1, QStringLiteral("默认收藏夹"), QString(), 3));
        // The outer keys are registry names and the inner ones property names, both plain strings
        // that the compiler cannot check. A renamed property has to be renamed here by hand.
        return QHash<QString, QVariantMap>{
            {QStringLiteral("ContentDetailPage"), {{QStringLiteral("preview"), video}}},
            {QStringLiteral("VideoDetailPage"), {{QStringLiteral("preview"), video}}},
            {QStringLiteral("ArticleDetailPage"), {{QStringLiteral("preview"), PageFixture::contentCard(2001, 0, QStringLiteral("我的年度书单"))}}},
            {QStringLiteral("FeedDetailPage"), {{QStringLiteral("feedId"), 20009}}},
            {QStringLiteral("ImagePreviewPage"),
             {{QStringLiteral("uri"), PageFixture::cdn(QStringLiteral("/static/cover/gallery-1.png"))},
              {QStringLiteral("title"), QStringLiteral("图片")},
              {QStringLiteral("uris"), QStringList{PageFixture::cdn(QStringLiteral("/static/cover/gallery-1.png")),
                                                    PageFixture::cdn(QStringLiteral("/static/cover/gallery-2.png"))}}}},
            {QStringLiteral("ArticleTextCopyPage"), {{QStringLiteral("text"), QStringLiteral("标题\n\n• 第一项\n• 第二项")}}},
            {QStringLiteral("FavoriteFolderSheet"), {{QStringLiteral("folders"), QVariantList{folder}}}},
            {QStringLiteral("ContentMoreSheet"),
             {{QStringLiteral("items"), QStringList{QStringLiteral("forward"), QStringLiteral("export_article"),
                                                     QStringLiteral("copy"), QStringLiteral("delete")}}}},
            {QStringLiteral("ExportArticleDialog"), {{QStringLiteral("commentAreaId"), 60001}}},
            {QStringLiteral("FavoriteItemsPage"), {{QStringLiteral("folder"), folder}}},
            {QStringLiteral("TagArticlesPage"), {{QStringLiteral("tag"), QStringLiteral("教程")}}},
            {QStringLiteral("LocalVideoPlayer"),
             {{QStringLiteral("title"), QStringLiteral("城市夜景")},
              {QStringLiteral("files"),
               QVariantList{QVariantMap{{QStringLiteral("part"), 1},
                                        {QStringLiteral("path"), QStringLiteral("/downloads/城市夜景/P1.mp4")}}}},
              {QStringLiteral("initialPart"), 1}}},
            {QStringLiteral("UserProfilePage"), {{QStringLiteral("userId"), 10011}}},
            {QStringLiteral("FollowListPage"), {{QStringLiteral("uid"), 10011}, {QStringLiteral("type"), QStringLiteral("follow")}}},
            {QStringLiteral("MessageDetailPage"),
             {{QStringLiteral("userId"), 10004}, {QStringLiteral("userName"), QStringLiteral("老周修相机")}}},
            {QStringLiteral("SubmissionDetailPage"), {{QStringLiteral("submissionId"), 45001}, {QStringLiteral("type"), 0}}},
            {QStringLiteral("SubmissionEditorPage"), {{QStringLiteral("type"), 0}, {QStringLiteral("submissionId"), 45001}}},
            {QStringLiteral("SubmissionPartTitleDialog"),
             {{QStringLiteral("title"), QStringLiteral("分P标题")}, {QStringLiteral("text"), QStringLiteral("第一集")}}},
            {QStringLiteral("ConfirmDialog"),
             {{QStringLiteral("title"), QStringLiteral("删除这条动态？")},
              {QStringLiteral("message"), QStringLiteral("删除后无法恢复。")},
              {QStringLiteral("confirmText"), QStringLiteral("删除")},
              {QStringLiteral("destructive"), true}}},
            {QStringLiteral("ChoiceSheet"),
             {{QStringLiteral("title"), QStringLiteral("排序")},
              {QStringLiteral("choices"), QVariantList{textChoice(QStringLiteral("最新")), textChoice(QStringLiteral("最热"))}}}},
            {QStringLiteral("DefaultQualitySheet"), {{QStringLiteral("current"), QStringLiteral("720p")}}},
            {QStringLiteral("ExportPartPickerSheet"),
             {{QStringLiteral("parts"),
               QVariantList{QVariantMap{{QStringLiteral("part"), 1}, {QStringLiteral("title"), QStringLiteral("P1")}}}}}},
        };
    }();
    return arguments;
}

// Whether the entry's file declares the app controller among its properties.
bool takesController(const QString &name, const QVariantMap &properties)
{
    // The lookup goes through resolve() with the properties as well as the name, so the file
    // examined is that of the entry these arguments lead to.
    const PageRegistry &pages = PageRegistry::app();
    const std::optional<PageRegistry::Entry> entry = pages.find(pages.resolve(name, properties));
    // A resource URL such as qrc:/a/B.qml has the path /a/B.qml, and the colon in front makes it
    // the name QFile reads resources by, :/a/B.qml. With no entry the name stays empty, the open
    // fails and the answer is false.
    QFile file(entry ? u':' + entry->url.path() : QString());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A search of the source text, not of a loaded component: "required property var controller"
    // matches, "property var controllerName" does not, because of the closing word boundary. A
    // type written with angle brackets would not match \w+, and a declaration inside a comment
    // would.
    static const QRegularExpression declared(QStringLiteral(R"(\bproperty\s+\w+\s+controller\b)"));
    return declared.match(QString::fromUtf8(file.readAll())).hasMatch();
}

// The roles of what a user acts on; each must say what it does. A scroll bar's role says it all.
bool interactive(QAccessible::Role role)
{
    // Both fault checks use this list: a role that falls to the default may show without a name
    // and need not be reachable by Tab.
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::Dial:
    case QAccessible::Link:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::ListItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

// An item counts as holding itself, and a null on either side gives false, so callers can pass a
// missing layer or a lost item without testing first.
bool holds(const QQuickItem *ancestor, const QQuickItem *item)
{
    return ancestor && item && (ancestor == item || ancestor->isAncestorOf(item));
}

// Scene coordinates make boxes of items with different parents comparable, as focusRingAround()
// needs for the ring and its control.
QRectF sceneBox(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// For fault messages only. The class name still tells something when the object name is empty,
// which leaves just a trailing space.
QString whereIs(const QQuickItem *item)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(item->metaObject()->className()), item->objectName());
}

} // namespace

// ---- Every page of the registry ----

QVariant PageFixture::contentCard(qint64 id, int type, const QString &title)
{
    // Only these three fields are set; the others keep the defaults of Fields, so a page opened
    // with the card has to get the rest from the service.
    ContentPreview::Fields fields;
    fields.id = id;
    fields.type = type;
    fields.title = title;
    return QVariant::fromValue(ContentPreview(fields));
}

QString PageFixture::cdn(const QString &path)
{
    // The two parts are joined as they stand, so the path must bring its own leading slash, as
    // "/static/cover/gallery-1.png" does.
    return KelvuTest::api().baseUrl().toString() + path;
}

QVariantMap PageFixture::demoArguments(const QString &name) const
{
    // value() hands out a copy, or an empty map for a name not listed, so the controller added
    // below never gets into the shared table.
    QVariantMap properties = seededArguments().value(name);
    if (takesController(name, properties))
        properties.insert(QStringLiteral("controller"), QVariant::fromValue<QObject *>(m_controller.get()));
    return properties;
}

bool PageFixture::openDemo(const QString &name)
{
    // The arguments are computed before the push, while the controller they may carry is owned by
    // the fixture and not by the page.
    if (!Navigator::instance()->push(name, demoArguments(name))) {
        qWarning().noquote() << name << "did not open";
        return false;
    }
    // This fails only when a transition does not finish; a busy indicator that keeps turning does
    // not make the opening fail.
    if (!waitForLoads())
        return false;
    // The star map fades its close button in; the run's clock stands still until moved.
    QObject *top = Navigator::instance()->topRoute()->page();
    // A page without a timeline property yields a null pointer here and skips the block, so no
    // page name has to be tested.
    if (auto *timeline = top ? top->property("timeline").value<StarMapTimeline *>() : nullptr) {
        // The clock moves first and the timeline is advanced after it, in one jump of mainMs, so
        // the test does not wait for the animation in real time.
        m_clock.advance(StarMapTimeline::mainMs);
        timeline->advance();
    }
    return waitForTransitions();
}

QQuickItem *PageFixture::topLayer() const
{
    // Without a route the navigator is at the root, and its own top page stands in.
    const NavigationRoute *route = Navigator::instance()->topRoute();
    QObject *top = route ? route->page() : Navigator::instance()->topPage();
    if (auto *page = qobject_cast<QQuickItem *>(top))
        return page;
    // A sheet is a popup object, not an item, so the cast above fails for it. Its content item is
    // the way into the item tree, and the climb ends at the popup item that holds the background
    // and the content together. The class is matched by name because its header is private to Qt;
    // if no such ancestor exists the result is null.
    auto *content = top ? top->property("contentItem").value<QQuickItem *>() : nullptr;
    while (content && !content->inherits("QQuickPopupItem"))
        content = content->parentItem();
    return content;
}

QQuickItem *PageFixture::frontLayer() const
{
    QList<QQuickItem *> popups = Sight::shownPopups(&m_view);
    // A tooltip the pointer left behind is no layer of its own.
    popups.removeIf([](const QQuickItem *popup) { return popup->parent() && popup->parent()->inherits("QQuickToolTip"); });
    // The last popup in the list is taken as the topmost, after tooltips have been dropped, so a
    // tooltip over a sheet still gives the sheet.
    return popups.isEmpty() ? topLayer() : popups.constLast();
}

bool PageFixture::waitForLoads(int timeoutMs)
{
    // The slide or rise comes first, so that the indicators are looked for in a layer that has
    // arrived.
    if (!waitForTransitions())
        return false;
    // A page that keeps turning one (a player buffering) is checked as it stands.
    waitFor([this] {
        // Looked up again on each check, since loading can replace the layer's children or the
        // layer itself. With no layer the list is empty and none_of is true, which ends the wait.
        const QQuickItem *layer = topLayer();
        const QList<QQuickItem *> inside = layer ? layer->findChildren<QQuickItem *>() : QList<QQuickItem *>();
        // All three conditions must hold for an indicator to count: one that is stopped, or is
        // running but hidden, does not hold up the wait.
        return std::none_of(inside.cbegin(), inside.cend(), [this](const QQuickItem *item) {
            return item->inherits("QQuickBusyIndicator") && item->property("running").toBool() && isShown(item);
        });
    }, timeoutMs);
    // The result of the wait above is dropped on purpose, and only this one decides. It also
    // covers movement that the loaded content started.
    return waitForTransitions();
}

// ---- What a screen reader and the keyboard find amiss ----

QStringList PageFixture::accessibilityFaults() const
{
    QStringList faults;
    const QQuickItem *layer = topLayer();
    for (QAccessibleInterface *node : accessibleNodes()) {
        if (!accessibleShowing(node))
            continue;
        // Trimming makes a name of nothing but spaces count as missing.
        if (interactive(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty())
            faults.append(QStringLiteral("unnamed: ") + describe(node));
        // A screen reader's default action is the first one offered: the press, or the toggle of what toggles.
        const QStringList actions = node->actionInterface() ? node->actionInterface()->actionNames() : QStringList();
        // The contains() test comes first and also guarantees that constFirst() has an element.
        // Actions of toggle then press pass, while focus then press is reported, because a screen
        // reader would run the focus action by default.
        if (actions.contains(QAccessibleActionInterface::pressAction())
            && actions.constFirst() != QAccessibleActionInterface::pressAction()
            && actions.constFirst() != QAccessibleActionInterface::toggleAction())
            faults.append(QStringLiteral("press offered after ") + actions.constFirst() + QStringLiteral(": ")
                          + describe(node));
        const auto *item = qobject_cast<const QQuickItem *>(node->object());
        // Ancestors of the layer are let through because they show whenever it does. Nodes that
        // are not items, such as the window's own, fail the cast and are skipped.
        if (item && !holds(layer, item) && !holds(item, layer) && item->objectName() != QStringLiteral("notice"))
            faults.append(QStringLiteral("shows under the top: ") + describe(node));
    }
    return faults;
}

QStringList PageFixture::keyboardFaults()
{
    // The controls that show and act on a screen reader's press. Rows a list builds anew as it scrolls go
    // with their nodes: keep the items, weakly.
    QList<std::pair<QPointer<QQuickItem>, QString>> controls;
    // Gathered before the first Tab, since moving the focus can scroll lists and change what
    // shows. The description is taken now as text because the node may be gone when a fault is
    // written.
    for (QAccessibleInterface *node : accessibleNodes()) {
        QAccessibleActionInterface *actions = node->actionInterface();
        if (accessibleShowing(node) && interactive(node->role()) && !node->state().disabled && actions
            && actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
            controls.append({qobject_cast<QQuickItem *>(node->object()), describe(node)});
    }

    QStringList faults;
    // Fixed for the whole round, so a Tab that somehow changed the top layer would show up as
    // focus outside it.
    const QQuickItem *layer = topLayer();
    QList<QPointer<QQuickItem>> stops;
    QStringList path;
    // Round the chain once: it comes back to a stop it passed.
    QString end = QStringLiteral("200 stops without coming round");
    // The bound ends a chain that never repeats; the text set above then stands as the reason.
    for (int stop = 0; stop < 200; ++stop) {
        key(Qt::Key_Tab);
        QQuickItem *focus = m_view.activeFocusItem();
        // Any earlier stop ends the round, not only the first: with stops A, B, C and a fourth Tab
        // landing on B, the end is "back on" B. A stop destroyed meanwhile has become null and
        // cannot match.
        if (!focus || focus == m_view.contentItem() || stops.contains(focus)) {
            end = !focus || focus == m_view.contentItem() ? QStringLiteral("the focus left every item")
                                                          : QStringLiteral("back on ") + whereIs(focus);
            break;
        }
        stops.append(focus);
        path.append(whereIs(focus));
        // The branches exclude one another, so a stop adds at most one fault. The ring is awaited
        // only for items that take focus by Tab themselves, and only once the earlier checks have
        // passed.
        if (!holds(layer, focus))
            faults.append(QStringLiteral("focus outside the top: ") + whereIs(focus));
        else if (!focus->isVisible())
            continue; // it hid itself on being reached: a "加载更多" that starts loading
        else if (!isShown(focus))
            faults.append(QStringLiteral("focus on what does not show: ") + whereIs(focus));
        // The ring follows its control a frame later when the control moves on taking the focus.
        else if (focus->activeFocusOnTab() && !waitFor([&] { return focusRingAround(focus); }))
            faults.append(QStringLiteral("no focus ring on: ") + whereIs(focus));
    }
    const auto isControl = [&](const QQuickItem *item) {
        return std::any_of(controls.cbegin(), controls.cend(), [&](const auto &control) { return control.first == item; });
    };
    for (const auto &control : std::as_const(controls)) {
        const QQuickItem *item = control.first;
        // A stop on the control, in it (a field in a row), or on a control holding it (a row and its switch).
        const bool reached = !item || std::any_of(stops.cbegin(), stops.cend(), [&](const QPointer<QQuickItem> &stop) {
            // A stop that merely contains the control does not count unless it is a gathered
            // control too; otherwise a focused page would seem to reach everything in it. A
            // control destroyed during the round is treated as reached, since nothing is left to
            // judge.
            return stop && (stop == item || holds(item, stop) || (isControl(stop) && holds(stop, item)));
        });
        if (!reached) {
            // The suffix tells a control that was skipped from one that stopped showing as the
            // focus moved.
            faults.append(QStringLiteral("Tab never reaches: ") + control.second
                          + (isShown(item) ? QString() : QStringLiteral(" (not shown by the end)")));
        }
    }
    if (!faults.isEmpty()) {
        // Whole, where a failure's message would be cut short.
        qInfo().noquote() << "The Tab stops:" << path.join(u'\n') << "\n--- and then:" << end;
        // Added only when there are faults, so an empty list still means a pass; the list's size
        // is then one more than the number of faults.
        faults.append(QStringLiteral("--- the stops:\n") + path.join(u'\n') + QStringLiteral("\n--- and then: ") + end);
    }
    return faults;
}

bool PageFixture::focusRingAround(const QQuickItem *item) const
{
    // The this-> is needed because the parameter hides the method of the same name. The lookup
    // prefers a visible ring, so a hidden result means that none shows.
    const QQuickItem *ring = this->item(QStringLiteral("focusRing"));
    if (!ring || !item || !ring->isVisible() || ring->opacity() <= 0)
        return false;
    // Around a text field the ring lies outside its edge.
    const qreal outset = ring->property("outset").toReal();
    // The ring's box is shrunk by the outset on each side and must then equal the item's box. With
    // an outset of 2, a ring at (98, 48) sized 104 by 44 becomes (100, 50) sized 100 by 40. A ring
    // without the property reads as 0 and must match exactly as it is.
    return sceneBox(ring).adjusted(outset, outset, -outset, -outset) == sceneBox(item);
}
