#include "app/controller/controller_fixture.h"
#include "app/shell/dialogs.h"
#include "app/shell/notice_host.h"
#include "core/navigation/navigator.h"
#include "features/contribute/submission_detail_state.h"
#include "features/contribute/submissions_page_state.h"
#include "support/fakes/recording_page_stack.h"

#include <QtTest>

using namespace ControllerTest;

Q_DECLARE_METATYPE(FakeReply)

namespace {

const QString listPath = QStringLiteral("/v1/contribute/list");
const QString detailPath = QStringLiteral("/v1/contribute/get");
const QString articleDeletePath = QStringLiteral("/v1/contribute/article/delete");

Json rowsOf(int first, int last)
{
    Json rows = Json::array();
    for (int id = first; id <= last; ++id)
        rows.push_back(Json{{"id", id}, {"title", JsonText::toStd(QStringLiteral("投稿%1").arg(id))}, {"status", 1}});
    return rows;
}

// Pages of a list of the given total, each page's rows from the table; a kind's ids start at 1 or 1001.
struct ListService
{
    QHash<int, QPair<int, int>> pages; // page → first and last id
    int total = 0;
    int offset(int kind) const { return kind == 1 ? 1000 : 0; }

    void install()
    {
        KelvuTest::api().route("GET", listPath, [this](const FakeRequest &request) {
            const int page = request.queryValue(QStringLiteral("page")).toInt();
            const int kind = request.queryValue(QStringLiteral("type")).toInt();
            const auto range = pages.value(page, {1, 0});
            Json data = Json::object();
            data["list"] = rowsOf(range.first + offset(kind), range.second + offset(kind));
            data["total"] = total;
            return FakeReply::envelope(data);
        });
    }
};

QList<int> requestedPages()
{
    QList<int> pages;
    for (const FakeRequest &request : KelvuTest::api().requestsTo(listPath))
        pages.append(request.queryValue(QStringLiteral("page")).toInt());
    return pages;
}

QList<qint64> shownIds(SubmissionsPageState &state)
{
    QList<qint64> ids;
    for (const SubmissionItem &item : state.items()->items())
        ids.append(item.id());
    return ids;
}

bool idle(SubmissionsPageState &state)
{
    return !state.loading() && !state.loadingMore();
}

} // namespace

// The list and the detail page over the controller and the fake service: paging with its generation and
// type checks, the failed refresh, the delete, and the detail's shared request, delete and edit.
class TestSubmissionsPageState : public QObject
{
    Q_OBJECT
    RecordingPageStack stack;
    ListService service;

    QStringList notices() const { return NoticeHost::instance()->history(); }

    // The confirmation the state asked for, answered as the member would.
    bool answerConfirm(bool answer, QString *message = nullptr)
    {
        if (!KelvuTest::waitUntil([&] { return !stack.sheets.isEmpty() && stack.sheets.constLast().page; }))
            return false;
        const RecordingPageStack::Push sheet = stack.sheets.constLast();
        if (message)
            *message = ConfirmRequest::fromMap(sheet.properties).message;
        Navigator::instance()->sheetClosed(sheet.page, answer);
        return true;
    }

    std::unique_ptr<SubmissionsPageState> loadedList(Fixture &f)
    {
        auto state = std::make_unique<SubmissionsPageState>();
        state->setController(f.controller.get());
        state->start();
        if (!KelvuTest::waitUntil([&] { return idle(*state); }))
            return nullptr;
        return state;
    }

private Q_SLOTS:
    void init()
    {
        resetServices();
        installTokenCheck(KelvuTest::api());
        service.pages.clear();
        service.total = 0;
        service.install();
        Navigator::instance()->attach(&stack, &stack.root);
        NoticeHost::instance()->clearHistory();
    }
    void cleanup()
    {
        Navigator::instance()->popToRoot();
        Navigator::instance()->detach(&stack);
        stack.pushes.clear();
        stack.sheets.clear();
        stack.pops = 0;
    }

    // A tall view keeps asking while it is not filled, and stops at the end.
    void shortListPullsTheNextPage()
    {
        Fixture f;
        service.total = 30;
        service.pages = {{1, {1, 20}}, {2, {21, 30}}};
        auto state = loadedList(f);
        QVERIFY(state);
        QCOMPARE(state->items()->count(), 20);
        state->reportRemainingExtent(0);
        QVERIFY(KelvuTest::waitUntil([&] { return state->items()->count() == 30 && idle(*state); }));
        QVERIFY(!state->hasMore());
        state->reportRemainingExtent(0);
        state->reportRemainingExtent(100);
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(50);
        QCOMPARE(requestedPages(), (QList<int>{1, 2}));
        // Far from the end nothing is asked even with more to load.
        service.total = 60;
        service.pages.insert(2, {21, 40});
        KELVU_AWAIT(state->loadFirstPage());
        state->reportRemainingExtent(SubmissionsPageState::loadMoreExtent);
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(50);
        QCOMPARE(requestedPages(), (QList<int>{1, 2, 1}));
    }

    void repeatedIdsAreSkipped()
    {
        Fixture f;
        service.total = 100;
        service.pages = {{1, {1, 20}}, {2, {15, 34}}};
        auto state = loadedList(f);
        QVERIFY(state);
        KELVU_AWAIT(state->loadMore());
        QCOMPARE(state->items()->count(), 34);
        QCOMPARE(shownIds(*state).mid(18, 4), (QList<qint64>{19, 20, 21, 22}));
        QCOMPARE(state->nextPage(), 3);
    }

    void switchingTabDropsTheOtherKind()
    {
        Fixture f;
        service.total = 3;
        service.pages = {{1, {1, 3}}};
        KelvuTest::api().holdReplies(listPath);
        SubmissionsPageState state;
        state.setController(f.controller.get());
        state.start();
        QVERIFY(KelvuTest::api().waitForRequests(listPath, 1));
        state.selectTab(1);
        QCOMPARE(state.items()->count(), 0);
        QVERIFY(KelvuTest::api().waitForRequests(listPath, 2));
        KelvuTest::api().releaseAllHeld(listPath);
        QVERIFY(KelvuTest::waitUntil([&] { return idle(state) && state.items()->count() == 3; }));
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(30);
        QCOMPARE(shownIds(state), (QList<qint64>{1001, 1002, 1003}));
        QCOMPARE(state.selectedType(), 1);
        // Tapping the tab that shows asks nothing.
        state.selectTab(1);
        QCOMPARE(KelvuTest::api().requestCount(listPath), 2);
    }

    void failedRefreshKeepsItemsAndPaging()
    {
        Fixture f;
        service.total = 60;
        service.pages = {{1, {1, 20}}, {2, {21, 40}}};
        auto state = loadedList(f);
        QVERIFY(state);
        KelvuTest::api().setReply(listPath, FakeReply::failure(500, QStringLiteral("服务繁忙")));
        KELVU_AWAIT(state->loadFirstPage());
        QCOMPARE(state->items()->count(), 20);
        QCOMPARE(state->firstPageError(), QString());
        QCOMPARE(notices().constLast(), QStringLiteral("刷新失败：服务繁忙"));
        QCOMPARE(state->nextPage(), 2);
        QVERIFY(state->hasMore());

        KelvuTest::api().clearReply(listPath);
        state->reportRemainingExtent(10);
        QVERIFY(KelvuTest::waitUntil([&] { return state->items()->count() == 40; }));
        QCOMPARE(requestedPages().constLast(), 2);
    }

    void failedFirstPageAndLoadMore()
    {
        Fixture f;
        KelvuTest::api().setReply(listPath, FakeReply::failure(500, QStringLiteral("服务繁忙")));
        auto state = loadedList(f);
        QVERIFY(state);
        QCOMPARE(state->firstPageError(), QStringLiteral("加载失败：服务繁忙"));
        QVERIFY(notices().isEmpty());

        KelvuTest::api().clearReply(listPath);
        service.total = 60;
        service.pages = {{1, {1, 20}}, {2, {21, 40}}};
        KELVU_AWAIT(state->loadFirstPage());
        QCOMPARE(state->firstPageError(), QString());
        KelvuTest::api().setReply(listPath, FakeReply::failure(500, QStringLiteral("服务繁忙")));
        KELVU_AWAIT(state->loadMore());
        QVERIFY(state->loadMoreFailed());
        QCOMPARE(state->items()->count(), 20);
        QVERIFY(notices().isEmpty());
        // The footer's retry asks for the same page.
        KelvuTest::api().clearReply(listPath);
        KELVU_AWAIT(state->loadMore());
        QVERIFY(!state->loadMoreFailed());
        QCOMPARE(requestedPages(), (QList<int>{1, 1, 2, 2}));
    }

    void deleteAsksThenReloads_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("listRequests");
        QTest::newRow("deleted: the list reloads") << FakeReply::envelope(nullptr) << true << "投稿已删除" << 2;
        QTest::newRow("refused: no reload")
            << FakeReply::failure(0, QStringLiteral("投稿不存在")) << true << "删除失败：投稿不存在" << 1;
        QTest::newRow("cancelled: nothing sent") << FakeReply::envelope(nullptr) << false << "" << 1;
    }
    void deleteAsksThenReloads()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, answer);
        QFETCH(QString, notice);
        QFETCH(int, listRequests);
        Fixture f;
        service.total = 3;
        service.pages = {{1, {1, 3}}};
        KelvuTest::api().setReply(articleDeletePath, reply);
        auto state = loadedList(f);
        QVERIFY(state);
        KelvuTest::Running<bool> deleting([](SubmissionsPageState *s) -> QCoro::Task<bool> {
            co_await s->confirmDelete(2);
            co_return true;
        }(state.get()));
        QString message;
        QVERIFY(answerConfirm(answer, &message));
        QCOMPARE(message, QStringLiteral("确定删除投稿「投稿2」吗？删除后无法恢复。"));
        QVERIFY(KelvuTest::waitUntil([&] { return deleting.done(); }));
        QCOMPARE(KelvuTest::api().requestCount(articleDeletePath), answer ? 1 : 0);
        if (answer)
            QCOMPARE(KelvuTest::api().lastRequest(articleDeletePath).jsonBody().value_or(Json()), Json({{"contribute_id", 2}}));
        QCOMPARE(notices().isEmpty() ? QString() : notices().constLast(), notice);
        QCOMPARE(KelvuTest::api().requestCount(listPath), listRequests);
    }

    // "删除" while the detail is on its way: the question comes once it is here, with its title.
    void detailDeleteWaitsForTheLoad()
    {
        Fixture f;
        KelvuTest::api().setReply(detailPath, FakeReply::envelope(Json{{"contribute", {{"id", 7}, {"title", "夜景"}}}}));
        KelvuTest::api().setReply(articleDeletePath, FakeReply::envelope(nullptr));
        KelvuTest::api().holdReplies(detailPath);
        Navigator::instance()->push(QStringLiteral("SubmissionDetailPage"), {});
        auto *detail = new SubmissionDetailState(stack.shown.constLast().data());
        detail->setController(f.controller.get());
        detail->setSubmissionId(7);
        detail->start();
        QVERIFY(detail->loading());
        detail->startDelete();
        QVERIFY(KelvuTest::api().waitForRequests(detailPath, 1));
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(30);
        QVERIFY(stack.sheets.isEmpty());
        KelvuTest::api().releaseAllHeld(detailPath);
        QString message;
        QVERIFY(answerConfirm(true, &message));
        QCOMPARE(message, QStringLiteral("确定删除投稿「夜景」吗？删除后无法恢复。"));
        QVERIFY(KelvuTest::waitUntil([&] { return stack.pops == 1; }));
        QCOMPARE(KelvuTest::api().requestCount(articleDeletePath), 1);
    }

    void detailShowsItsFields()
    {
        Fixture f;
        KelvuTest::api().setReply(detailPath, FakeReply::envelope(Json{
            {"contribute", {{"id", 7}, {"title", ""}, {"status", 2}, {"tags", "夜,城市"}, {"content", ""},
                            {"cover", "javascript:alert(1)"}}}}));
        SubmissionDetailState detail;
        detail.setController(f.controller.get());
        detail.setSubmissionId(7);
        KELVU_AWAIT(detail.reload());
        QCOMPARE(detail.shownTitle(), QStringLiteral("未命名投稿"));
        QCOMPARE(detail.statusLabel(), QStringLiteral("审核中"));
        QCOMPARE(detail.resourceText(), QString());
        QCOMPARE(detail.tags(), (QStringList{"夜", "城市"}));
        QCOMPARE(detail.cover(), QString());
        QVERIFY(!detail.summary().isEmpty());
    }

    // A saved edit: the detail reloads, then pops with true, and the list that opened it reloads too; a
    // failed reload keeps the page with its error.
    void savedEditReloadsDetailThenList_data()
    {
        QTest::addColumn<bool>("reloadFails");
        QTest::newRow("reload succeeds") << false;
        QTest::newRow("reload fails") << true;
    }
    void savedEditReloadsDetailThenList()
    {
        QFETCH(bool, reloadFails);
        Fixture f;
        service.total = 1;
        service.pages = {{1, {7, 7}}};
        KelvuTest::api().setReply(detailPath, FakeReply::envelope(Json{{"contribute", {{"id", 7}, {"title", "夜景"}}}}));
        auto list = loadedList(f);
        QVERIFY(list);
        list->startOpenDetail(7);
        QCOMPARE(stack.pushes.constLast().properties.value(QStringLiteral("submissionId")).toLongLong(), 7);
        auto *detail = new SubmissionDetailState(stack.shown.constLast().data());
        detail->setController(f.controller.get());
        detail->setSubmissionId(7);
        detail->start();
        QVERIFY(KelvuTest::waitUntil([&] { return detail->loaded(); }));

        detail->startEdit();
        QCOMPARE(stack.shown.size(), 2);
        QCOMPARE(stack.pushes.constLast().properties.value(QStringLiteral("type")).toInt(), 0);
        if (reloadFails)
            KelvuTest::api().setReply(detailPath, FakeReply::failure(500, QStringLiteral("服务繁忙")));
        Navigator::instance()->pop(true);
        QVERIFY(KelvuTest::api().waitForRequests(detailPath, 2));
        if (reloadFails) {
            QVERIFY(KelvuTest::waitUntil([&] { return !detail->loading(); }));
            // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
            QTest::qWait(30);
            QCOMPARE(detail->error(), QStringLiteral("加载失败：服务繁忙"));
            QCOMPARE(stack.shown.size(), 1);
            QCOMPARE(KelvuTest::api().requestCount(listPath), 1);
            return;
        }
        QVERIFY(KelvuTest::waitUntil([&] { return stack.pops == 2; }));
        QCOMPARE(stack.shown.size(), 0);
        // Also so that the list's request cannot reach the next case's service.
        QVERIFY(KelvuTest::api().waitForRequests(listPath, 2));
        QVERIFY(KelvuTest::waitUntil([&] { return idle(*list); }));
    }

    // A page opened from the list that answers true makes it load its first page again; any other answer
    // changes nothing.
    void listReloadsAfterATrueAnswer()
    {
        Fixture f;
        service.total = 1;
        service.pages = {{1, {7, 7}}};
        auto list = loadedList(f);
        QVERIFY(list);
        list->startOpenDetail(7);
        Navigator::instance()->pop(QVariant());
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(30);
        QCOMPARE(KelvuTest::api().requestCount(listPath), 1);
        list->startEdit(7);
        QCOMPARE(stack.pushes.constLast().properties.value(QStringLiteral("submissionId")).toLongLong(), 7);
        Navigator::instance()->pop(true);
        QVERIFY(KelvuTest::waitUntil([&] { return KelvuTest::api().requestCount(listPath) == 2; }));
    }

    // The list keeps a card with a negative id; its pencil and its tap hand that id on, for the page to refuse,
    // where an editor handed none would create a new submission. Only the add button hands none.
    void aCardWhoseIdNamesNothingHandsItOn()
    {
        Fixture f;
        service.total = 1;
        service.pages = {{1, {-3, -3}}};
        auto list = loadedList(f);
        QVERIFY(list);
        QCOMPARE(shownIds(*list), QList<qint64>{-3});
        const auto handed = [&] { return stack.pushes.constLast().properties.value(QStringLiteral("submissionId")); };
        list->startEdit(-3);
        QCOMPARE(handed(), QVariant(qint64(-3)));
        Navigator::instance()->pop(QVariant());
        list->startOpenDetail(-3);
        QCOMPARE(handed(), QVariant(qint64(-3)));
        Navigator::instance()->pop(QVariant());
        list->startOpenEditor();
        QVERIFY(!stack.pushes.constLast().properties.contains(QStringLiteral("submissionId")));
    }
};

KELVU_TEST_MAIN(TestSubmissionsPageState)
#include "tst_submissions_page_state.moc"
