/*
 * Checks a navigator that turns page names into pages or sheets on an attached stack and gives
 * each waiting push one answer. A name goes through the registry to a URL and properties, the
 * stack opens it, and a route remembers the arguments as they were given. When the page or sheet
 * leaves, in whatever way, the waiting push completes with a value or an empty QVariant, and the
 * observer hears which page was covered or uncovered. A stack must be attached before anything can
 * be pushed. A recording stack stands in for QML; only the last test loads the real pages.
 */
#include "core/navigation/navigator.h"
#include "core/navigation/page_registry.h"
#include "core/navigation/route_observer.h"
#include "core/network/content_preview.h"
#include "support/await_task.h"
#include "support/fakes/recording_page_stack.h"
#include "support/test_main.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <limits>
#include <memory>

namespace {

const QUrl searchUrl(QStringLiteral("qrc:/test/SearchPage.qml"));
const QUrl folderSheetUrl(QStringLiteral("qrc:/test/FolderSheet.qml"));

// A registry with one of each kind: page, stub page, sheet and stub sheet. The stack is declared
// after the navigator and so is destroyed before it, which means the navigator must cope with its
// stack going first.
struct Fixture
{
    RouteObserver observer{nullptr};
    PageRegistry registry;
    Navigator navigator{&observer, &registry, nullptr};
    RecordingPageStack stack;

    Fixture()
    {
        registry.registerPage(QStringLiteral("SearchPage"), searchUrl);
        registry.registerStub(QStringLiteral("SettingsPage"), QStringLiteral("设置"));
        registry.registerSheet(QStringLiteral("FolderSheet"), folderSheetUrl);
        registry.registerSheetStub(QStringLiteral("LoginSheet"), QStringLiteral("登录 Kelvu"));
    }
    // Kept out of the constructor so that a test can look at the navigator without a stack or
    // register more pages first.
    void attach() { navigator.attach(&stack, &stack.root); }

    // What the observer hears from now on, in order.
    const QList<std::pair<QString, QObject *>> &observed()
    {
        QObject::connect(&observer, &RouteObserver::covered, &stack,
                         [this](QObject *page) { events.append({"covered", page}); });
        QObject::connect(&observer, &RouteObserver::uncovered, &stack,
                         [this](QObject *page) { events.append({"uncovered", page}); });
        return events;
    }
    QList<std::pair<QString, QObject *>> events;
};

// Name and properties are taken by value, so they live as long as the coroutine waits; the
// navigator is a reference and must outlive the task. The push itself has already happened when
// this returns.
QCoro::Task<QVariant> resultOf(Navigator &navigator, QString name, QVariantMap properties = {})
{
    auto pushed = navigator.pushForResult(name, properties);
    co_return co_await std::move(pushed);
}

} // namespace

class TestNavigator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingIsPushedUntilAStackAttaches()
    {
        Fixture f;
        QVERIFY(!f.navigator.ready());
        QCOMPARE(f.navigator.depth(), 0);
        // Without a stack a push returns null and a push for a result completes at once with an
        // empty value, so nobody is left waiting.
        QVERIFY(!f.navigator.push(QStringLiteral("SearchPage")));
        QCOMPARE(KELVU_AWAIT(f.navigator.pushForResult(QStringLiteral("SearchPage"), {})), QVariant());

        QSignalSpy ready(&f.navigator, &Navigator::readyChanged);
        f.attach();
        QCOMPARE(ready.size(), 1);
        QVERIFY(f.navigator.ready());
        // The root page counts, so the depth is one as soon as a stack is attached.
        QCOMPARE(f.navigator.depth(), 1);
        // The pushes refused before are not kept and made up for later.
        QVERIFY(f.stack.pushes.isEmpty());
    }

    void pagesGetTheirPropertiesAndStubsTheirTitle()
    {
        Fixture f;
        f.attach();
        const QVariantMap properties = {{QStringLiteral("keyword"), QStringLiteral("猫")}};

        QVERIFY(f.navigator.push(QStringLiteral("SearchPage"), properties));
        QCOMPARE(f.stack.pushes.at(0).url, searchUrl.toString());
        QCOMPARE(f.stack.pushes.at(0).properties, properties);

        // A stub has no page of its own, so the shared stub page opens instead. The caller's
        // properties move one level down into pageArguments, where they cannot clash with pageName
        // and pageTitle.
        QVERIFY(f.navigator.push(QStringLiteral("SettingsPage"), properties));
        const QVariantMap stub = f.stack.pushes.at(1).properties;
        QCOMPARE(f.stack.pushes.at(1).url, PageRegistry::moduleFile(QStringLiteral("core/navigation/StubPage.qml")).toString());
        QCOMPARE(stub.value(QStringLiteral("pageName")).toString(), QStringLiteral("SettingsPage"));
        QCOMPARE(stub.value(QStringLiteral("pageTitle")).toString(), QStringLiteral("设置"));
        QCOMPARE(stub.value(QStringLiteral("pageArguments")).toMap(), properties);
        QCOMPARE(f.navigator.depth(), 3);
    }

    // A page registered without a transition is pushed and popped at once; the others slide.
    void aPageWithoutTransitionComesAndGoesAtOnce()
    {
        Fixture f;
        f.registry.registerPage(QStringLiteral("FullscreenVideoOverlay"), searchUrl, PageRegistry::Transition::None);
        f.attach();
        QVERIFY(f.navigator.push(QStringLiteral("SearchPage")));
        QVERIFY(f.navigator.push(QStringLiteral("FullscreenVideoOverlay")));
        QCOMPARE(f.stack.pushes.at(0).immediate, false);
        QCOMPARE(f.stack.pushes.at(1).immediate, true);
        // The overlay lies on top and goes at once; the search page below it then leaves with the
        // usual transition. In the end pops is 2 and immediatePops still 1.
        f.navigator.pop();
        QCOMPARE(f.stack.immediatePops, 1);
        f.navigator.pop();
        QCOMPARE(f.stack.pops, 2);
        QCOMPARE(f.stack.immediatePops, 1);
    }

    // The stack hands properties to QML, where a number past 2^53 would round into another id: such a 64-bit
    // value goes as its text, a smaller one as it is; the route keeps them as given.
    void integersPastJsNumbersGoAsText_data()
    {
        QTest::addColumn<QVariant>("given");
        QTest::addColumn<QVariant>("handed");
        // 2^53 is 9007199254740992, the last value before the gaps begin, so it still goes as a
        // number. One more and it is sent as text.
        const qint64 exact = qint64(1) << 53;
        QTest::newRow("2^53") << QVariant(exact) << QVariant(exact);
        QTest::newRow("2^53 + 1") << QVariant(exact + 1) << QVariant(QStringLiteral("9007199254740993"));
        QTest::newRow("-2^53 - 1") << QVariant(-exact - 1) << QVariant(QStringLiteral("-9007199254740993"));
        // Its magnitude does not fit into a qint64, so a range check that negated the value would
        // overflow.
        QTest::newRow("the smallest") << QVariant(std::numeric_limits<qint64>::min())
                                      << QVariant(QStringLiteral("-9223372036854775808"));
        // Read as signed, this value would turn negative and give the wrong text, so unsigned
        // numbers need their own conversion.
        QTest::newRow("unsigned past 2^63") << QVariant(quint64(1) << 63)
                                            << QVariant(QStringLiteral("9223372036854775808"));
        QTest::newRow("an int") << QVariant(42) << QVariant(42);
    }
    void integersPastJsNumbersGoAsText()
    {
        QFETCH(QVariant, given);
        QFETCH(QVariant, handed);
        Fixture f;
        f.attach();
        const QVariantMap properties{{QStringLiteral("userId"), given}};
        NavigationRoute *route = f.navigator.push(QStringLiteral("SearchPage"), properties);
        QVERIFY(route);
        const QVariant sent = f.stack.pushes.at(0).properties.value(QStringLiteral("userId"));
        // Equality alone is too weak, because QVariant treats numbers of different types as equal
        // when their values are.
        QCOMPARE(sent.typeId(), handed.typeId());
        QCOMPARE(sent, handed);
        QCOMPARE(route->arguments(), properties);
    }

    // The content page stands for the video page (a video's card) or the article page (any other); the stack
    // and the route hold the page itself, with the properties as given.
    void theContentPageDispatchesByTheCardsType_data()
    {
        QTest::addColumn<QVariant>("preview");
        QTest::addColumn<QString>("page");
        // Builds a preview card of the given type; the id has no part in choosing the page.
        auto card = [](int type) {
            ContentPreview::Fields fields;
            fields.id = 42;
            fields.type = type;
            return QVariant::fromValue(ContentPreview(fields));
        };
        QTest::newRow("article") << card(0) << "ArticleDetailPage";
        QTest::newRow("video") << card(1) << "VideoDetailPage";
        QTest::newRow("feed") << card(3) << "ArticleDetailPage";
        QTest::newRow("another type") << card(7) << "ArticleDetailPage";
        // The preview can also come as a plain map, and its type is read in the same way.
        QTest::newRow("a map of a video") << QVariant(QVariantMap{{QStringLiteral("type"), 1}}) << "VideoDetailPage";
        // With no card to tell the type, the article page is the fallback.
        QTest::newRow("no card") << QVariant() << "ArticleDetailPage";
    }
    void theContentPageDispatchesByTheCardsType()
    {
        QFETCH(QVariant, preview);
        QFETCH(QString, page);
        RouteObserver observer(nullptr);
        // Uses the app's own registry, because the rule for the content page is part of it; the
        // fixture registers no such page.
        Navigator navigator(&observer, &PageRegistry::app(), nullptr);
        RecordingPageStack stack;
        navigator.attach(&stack, &stack.root);
        const QVariantMap properties = {{QStringLiteral("preview"), preview}};
        NavigationRoute *route = navigator.push(QStringLiteral("ContentDetailPage"), properties);
        QVERIFY(route);
        // The route carries the name of the page chosen, not the name that was pushed.
        QCOMPARE(route->name(), page);
        QCOMPARE(route->arguments(), properties);
        QCOMPARE(stack.pushes.at(0).url, PageRegistry::app().find(page)->url.toString());
    }

    void anUnknownOrUnbuildablePageIsNotPushed()
    {
        Fixture f;
        f.attach();
        QVERIFY(!f.navigator.push(QStringLiteral("NoSuchPage")));
        QVERIFY(f.stack.pushes.isEmpty());
        // The page is registered this time, but the stack cannot build it. The waiting push is
        // still answered, and no route is left behind.
        f.stack.refuse = true;
        QCOMPARE(KELVU_AWAIT(f.navigator.pushForResult(QStringLiteral("SearchPage"), {})), QVariant());
        QCOMPARE(f.navigator.depth(), 1);
    }

    void aPushForResultGetsTheValueThePagePopsWith()
    {
        Fixture f;
        f.attach();
        // Started but not awaited: the push is done, and the task now waits for the page to leave.
        auto waiting = resultOf(f.navigator, QStringLiteral("SearchPage"));
        QCOMPARE(f.navigator.depth(), 2);
        f.navigator.pop(true);
        QCOMPARE(KELVU_AWAIT(std::move(waiting)), QVariant(true));
        QCOMPARE(f.stack.pops, 1);
        QCOMPARE(f.navigator.depth(), 1);
        // A pop with only the root left does nothing.
        f.navigator.pop(false);
        QCOMPARE(f.stack.pops, 1);
    }

    // However a page leaves, whoever waits for it gets an answer.
    void aPageThatLeavesOtherwiseAnswersNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("pop to root") << "popToRoot";
        QTest::newRow("page destroyed") << "destroyed";
        QTest::newRow("stack detached") << "detach";
        QTest::newRow("stack destroyed") << "stackDestroyed";
    }
    void aPageThatLeavesOtherwiseAnswersNothing()
    {
        QFETCH(QString, how);
        RouteObserver observer(nullptr);
        PageRegistry registry;
        registry.registerPage(QStringLiteral("SearchPage"), searchUrl);
        Navigator navigator(&observer, &registry, nullptr);
        // Lives on the heap so that one row can destroy it while the navigator and the waiting
        // pushes are still there.
        auto stack = std::make_unique<RecordingPageStack>();
        navigator.attach(stack.get(), &stack->root);

        // Two pushes wait, one above the other, because answering only the top page would leave
        // the lower one waiting for good.
        auto lower = resultOf(navigator, QStringLiteral("SearchPage"));
        auto upper = resultOf(navigator, QStringLiteral("SearchPage"));
        if (how == u"popToRoot") {
            navigator.popToRoot();
            QCOMPARE(stack->popsToRoot, 1);
        } else if (how == u"destroyed") {
            // The upper page goes first and then the lower, each outside the navigator's control,
            // which has to notice that they are gone.
            delete stack->pushes.at(1).page;
            delete stack->pushes.at(0).page;
        } else if (how == u"detach") {
            navigator.detach(stack.get());
        } else {
            stack.reset();
        }
        QCOMPARE(KELVU_AWAIT(std::move(upper)), QVariant());
        QCOMPARE(KELVU_AWAIT(std::move(lower)), QVariant());
        // Without a stack even the root no longer counts; in the other rows the root is what is
        // left.
        QCOMPARE(navigator.depth(), how == u"detach" || how == u"stackDestroyed" ? 0 : 1);
    }

    void theObserverHearsWhichPageIsCoveredAndUncovered()
    {
        Fixture f;
        f.attach();
        const auto &events = f.observed();

        f.navigator.push(QStringLiteral("SearchPage"));
        QObject *first = f.stack.pushes.at(0).page;
        f.navigator.push(QStringLiteral("SearchPage"));
        f.navigator.pop();
        f.navigator.push(QStringLiteral("SearchPage"));
        f.navigator.popToRoot();

        // The first push covers the root, the second covers the first page, a pop uncovers it and
        // the third push covers it again. Going back to the root then reports the root alone: the
        // first page leaves as well, so it is never said to be uncovered.
        const QList<std::pair<QString, QObject *>> expected = {
            {"covered", &f.stack.root}, {"covered", first}, {"uncovered", first},
            {"covered", first},         {"uncovered", &f.stack.root}};
        QCOMPARE(events, expected);
    }

    // However a sheet closes, its push gets what it closed with, and the page under it stays.
    void aSheetCompletesItsPushWithWhatItClosedWith_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("popped with a value") << "pop" << QVariant(7);
        QTest::newRow("closed by its user with a value") << "user" << QVariant(QStringLiteral("hot"));
        QTest::newRow("dismissed by its user") << "dismissed" << QVariant();
        QTest::newRow("back to the root") << "popToRoot" << QVariant();
        QTest::newRow("destroyed") << "destroyed" << QVariant();
    }
    void aSheetCompletesItsPushWithWhatItClosedWith()
    {
        QFETCH(QString, how);
        QFETCH(QVariant, expected);
        Fixture f;
        f.attach();
        f.navigator.push(QStringLiteral("SearchPage"));
        QObject *search = f.stack.pushes.at(0).page;
        const QVariantMap properties = {{QStringLiteral("resourceId"), 42}};
        auto waiting = resultOf(f.navigator, QStringLiteral("FolderSheet"), properties);

        QCOMPARE(f.stack.sheets.size(), 1);
        QCOMPARE(f.stack.sheets.at(0).url, folderSheetUrl.toString());
        QCOMPARE(f.stack.sheets.at(0).properties, properties);
        QCOMPARE(f.stack.pushes.size(), 1);
        // The depth counts the root and the search page but not the sheet. topPage likewise stays
        // the page underneath, while topRoute is the sheet.
        QCOMPARE(f.navigator.depth(), 2);
        QCOMPARE(f.navigator.topPage(), search);
        QCOMPARE(f.navigator.topRoute()->name(), QStringLiteral("FolderSheet"));
        QVERIFY(f.navigator.topRoute()->isSheet());
        QCOMPARE(f.navigator.topRoute()->arguments(), properties);

        QObject *sheet = f.stack.sheets.at(0).page;
        // The sheet can close from either side. With pop and popToRoot the navigator closes it;
        // sheetClosed is how the stack tells that its user did, with a value or an empty one for a
        // dismissal; the last row deletes the object outright.
        if (how == u"pop")
            f.navigator.pop(expected);
        else if (how == u"user" || how == u"dismissed")
            f.navigator.sheetClosed(sheet, expected);
        else if (how == u"popToRoot")
            f.navigator.popToRoot();
        else
            delete sheet;
        QCOMPARE(KELVU_AWAIT(std::move(waiting)), expected);
        // The stack is asked to close the sheet only when the navigator starts it. In the other
        // rows the sheet is closed already, and asking again would be one close too many.
        QCOMPARE(f.stack.sheetsClosed, how == u"pop" || how == u"popToRoot" ? 1 : 0);
        // A pop with a sheet on top takes only the sheet, never the page under it.
        QCOMPARE(f.stack.pops, 0);
        QCOMPARE(f.stack.popsToRoot, how == u"popToRoot" ? 1 : 0);
        QCOMPARE(f.navigator.depth(), how == u"popToRoot" ? 1 : 2);
        // A close the stack reports after a pop changes nothing more.
        f.navigator.sheetClosed(sheet, 9);
        QCOMPARE(f.navigator.depth(), how == u"popToRoot" ? 1 : 2);
    }

    // A stub sheet opens as a sheet, not as a page. What QML receives is wrapped like a stub
    // page's properties, while the route keeps the caller's arguments unwrapped.
    void aStubSheetGetsItsTitleAndKeepsItsArguments()
    {
        Fixture f;
        f.attach();
        const QVariantMap properties = {{QStringLiteral("from"), QStringLiteral("profile")}};
        QVERIFY(f.navigator.push(QStringLiteral("LoginSheet"), properties));
        QCOMPARE(f.stack.sheets.size(), 1);
        const RecordingPageStack::Push &opened = f.stack.sheets.at(0);
        QCOMPARE(opened.url, PageRegistry::moduleFile(QStringLiteral("core/navigation/StubSheet.qml")).toString());
        QCOMPARE(opened.properties.value(QStringLiteral("pageName")).toString(), QStringLiteral("LoginSheet"));
        QCOMPARE(opened.properties.value(QStringLiteral("pageTitle")).toString(), QStringLiteral("登录 Kelvu"));
        QCOMPARE(opened.properties.value(QStringLiteral("pageArguments")).toMap(), properties);
        QCOMPARE(f.navigator.topRoute()->arguments(), properties);
        // Only the root counts, as a sheet adds nothing to the depth.
        QCOMPARE(f.navigator.depth(), 1);
    }

    void aSheetThatCannotOpenIsNoRoute()
    {
        Fixture f;
        f.attach();
        f.stack.refuse = true;
        QCOMPARE(KELVU_AWAIT(f.navigator.pushForResult(QStringLiteral("FolderSheet"), {})), QVariant());
        // The root page has no route of its own, so with no sheet opened the top route is null.
        QVERIFY(!f.navigator.topRoute());
    }

    void theObserverHearsASheetCoverAndUncoverThePageUnderIt()
    {
        Fixture f;
        f.attach();
        const auto &events = f.observed();

        f.navigator.push(QStringLiteral("SearchPage"));
        QObject *search = f.stack.pushes.at(0).page;
        f.navigator.push(QStringLiteral("FolderSheet"));
        f.navigator.sheetClosed(f.stack.sheets.at(0).page, QVariant());
        f.navigator.push(QStringLiteral("FolderSheet"));
        f.navigator.pop();
        f.navigator.push(QStringLiteral("FolderSheet"));
        f.navigator.popToRoot();

        // The sheet opens three times and covers the search page each time. Closed by its user or
        // popped, it uncovers that page; going back to the root takes the search page away too, so
        // only the root is reported.
        const QList<std::pair<QString, QObject *>> expected = {
            {"covered", &f.stack.root}, {"covered", search}, {"uncovered", search}, {"covered", search},
            {"uncovered", search},      {"covered", search}, {"uncovered", &f.stack.root}};
        QCOMPARE(events, expected);
        QCOMPARE(f.stack.popsToRoot, 1);
        // The close reported by the stack does not count here, leaving the pop and the return to
        // the root.
        QCOMPARE(f.stack.sheetsClosed, 2);
    }

    // Every page the client names builds in QML, stub or not.
    void everyRegisteredPageLoads()
    {
        QQmlEngine engine;
        const PageRegistry &pages = PageRegistry::app();
        // The pages the shell and the links reach already.
        for (const char *name : {"SearchPage", "ContentDetailPage", "FeedDetailPage", "VideoDetailPage"})
            QVERIFY2(pages.find(pages.resolve(QLatin1String(name), {})), name);
        // And what opens over them.
        for (const char *name : {"LoginSheet", "ConfirmDialog", "ChoiceSheet"})
            QVERIFY2(pages.find(QLatin1String(name))->kind == PageRegistry::Kind::Sheet, name);
        // Goes through all registered names, so a new page is covered without a change here. Being
        // ready means that the QML compiled with its imports; no page is created, so errors that
        // show only at run time are not found.
        for (const QString &name : pages.names()) {
            const QUrl url = pages.find(name)->url;
            QQmlComponent component(&engine, url);
            QVERIFY2(component.isReady(), qPrintable(name + QStringLiteral(": ") + component.errorString()));
        }
    }
};

KELVU_GUI_TEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
