/*
 * Drives the confirmation dialog and the choice sheet through a recording page stack attached to
 * the Navigator singleton, which keeps the url and properties of each sheet opened. A case hands
 * the value a sheet closes with to Navigator::sheetClosed, then checks what the awaiting asker, or
 * the PendingResult meant for QML, receives. Stack and navigator are shared by the cases, so each
 * starts attached and ends with the routes popped, the stack detached and the record emptied.
 */
#include "app/controller/pending_result.h"
#include "app/shell/dialogs.h"
#include "core/navigation/navigator.h"
#include "core/navigation/page_registry.h"
#include "support/await_task.h"
#include "support/fakes/recording_page_stack.h"
#include "support/test_main.h"

#include <QSignalSpy>

namespace {

// Answers the sheet the navigator opened last, as its user would, once the asker waits for it.
void answerLater(RecordingPageStack &stack, QVariant answer)
{
    // The zero timer fires only when the event loop runs, which is while the test awaits, so the
    // answer is queued before the question is asked. The answer is captured by value because the
    // lambda outlives this call.
    QTimer::singleShot(0, &stack, [&stack, answer] {
        if (!stack.sheets.isEmpty())
            Navigator::instance()->sheetClosed(stack.sheets.constLast().page, answer);
    });
}

} // namespace

// What the confirmation dialog and the choice sheet give their askers, over a recording page stack.
class TestDialogs : public QObject
{
    Q_OBJECT
    RecordingPageStack stack;

private Q_SLOTS:
    void init() { Navigator::instance()->attach(&stack, &stack.root); }
    void cleanup()
    {
        // Popping comes before detaching, while the navigator still has its stack. One case
        // detaches on its own first, so both calls also have to cope with a stack that is already
        // gone.
        Navigator::instance()->popToRoot();
        Navigator::instance()->detach(&stack);
        // The next case reads sheets.at(0) and counts the sheets, so nothing may be left over.
        stack.sheets.clear();
    }

    void theDialogOpensWithTheQuestion()
    {
        ConfirmRequest request;
        request.title = QStringLiteral("删除会话");
        request.message = QStringLiteral("确定从私信列表中删除与“林晓雨”的会话吗？");
        request.confirmText = QStringLiteral("删除");
        request.destructive = true;
        answerLater(stack, true);
        QVERIFY(KELVU_AWAIT(Dialogs::confirm(request)));
        QCOMPARE(stack.sheets.size(), 1);
        QCOMPARE(stack.sheets.at(0).url,
                 PageRegistry::moduleFile(QStringLiteral("shared_ui/ConfirmDialog.qml")).toString());
        // The whole map is compared, so an extra property fails as well. The request sets neither
        // the cancel text nor the detail; the expected "取消" and empty string are their defaults.
        const QVariantMap expected = {{QStringLiteral("title"), request.title},
                                      {QStringLiteral("message"), request.message},
                                      {QStringLiteral("confirmText"), QStringLiteral("删除")},
                                      {QStringLiteral("cancelText"), QStringLiteral("取消")},
                                      {QStringLiteral("destructive"), true},
                                      {QStringLiteral("detail"), QString()}};
        QCOMPARE(stack.sheets.at(0).properties, expected);
    }

    void onlyTheVerbConfirms_data()
    {
        QTest::addColumn<QVariant>("closedWith");
        QTest::addColumn<bool>("answer");
        QTest::newRow("the verb") << QVariant(true) << true;
        QTest::newRow("取消") << QVariant(false) << false;
        QTest::newRow("dismissed") << QVariant() << false;
        // QVariant::toBool would turn the string "true" into true, so this row pins that only a
        // real bool confirms.
        QTest::newRow("anything else") << QVariant(QStringLiteral("true")) << false;
    }
    void onlyTheVerbConfirms()
    {
        QFETCH(QVariant, closedWith);
        QFETCH(bool, answer);
        answerLater(stack, closedWith);
        QCOMPARE(KELVU_AWAIT(Dialogs::confirm({QStringLiteral("退出当前账号"), QString()})), answer);
    }

    void nothingIsAskedBeforeTheNavigatorIsReady()
    {
        // Undoes the attach of init(). No answer is queued here: both calls have to finish by
        // themselves, with false and with no choice.
        Navigator::instance()->detach(&stack);
        QCOMPARE(KELVU_AWAIT(Dialogs::confirm({QStringLiteral("删除该账号"), QString()})), false);
        QCOMPARE(KELVU_AWAIT(Dialogs::choose(QString(), {{QStringLiteral("最新"), 1}})), std::nullopt);
        QVERIFY(stack.sheets.isEmpty());
    }

    void theChoiceSheetListsTheTextsAndGivesBackTheValue_data()
    {
        QTest::addColumn<QVariant>("closedWith");
        QTest::addColumn<QVariant>("expected"); // invalid: none
        QTest::newRow("the second") << QVariant(1) << QVariant(qint64(720));
        // A JavaScript number can arrive as a double, so 2.0 must pick index 2, whose value is the
        // string "480".
        QTest::newRow("an index as QML's numbers come") << QVariant(2.0) << QVariant(QStringLiteral("480"));
        QTest::newRow("dismissed") << QVariant() << QVariant();
        // Three choices make 0 to 2 the valid indices; 3 is the first one outside.
        QTest::newRow("past the end") << QVariant(3) << QVariant();
        QTest::newRow("negative") << QVariant(-1) << QVariant();
        // A failed conversion to int yields 0, which would pick "1080P"; the row demands no choice
        // instead.
        QTest::newRow("not an index") << QVariant(QStringLiteral("720P")) << QVariant();
    }
    void theChoiceSheetListsTheTextsAndGivesBackTheValue()
    {
        QFETCH(QVariant, closedWith);
        QFETCH(QVariant, expected);
        const QList<Choice> choices = {{QStringLiteral("1080P"), QVariant(1080)},
                                       {QStringLiteral("720P"), QVariant(qint64(720))},
                                       {QStringLiteral("480P"), QVariant(QStringLiteral("480"))}};
        answerLater(stack, closedWith);
        const std::optional<QVariant> chosen = KELVU_AWAIT(Dialogs::choose(QStringLiteral("清晰度"), choices));
        QCOMPARE(chosen.has_value(), expected.isValid());
        if (chosen) {
            // QVariant compares numbers across types, so an int 720 would equal the qint64 one.
            // The type is checked separately to show that the value comes back as it was given.
            QCOMPARE(chosen->typeId(), expected.typeId());
            QCOMPARE(*chosen, expected);
        }
        const QVariantMap opened = stack.sheets.at(0).properties;
        QCOMPARE(stack.sheets.at(0).url,
                 PageRegistry::moduleFile(QStringLiteral("shared_ui/ChoiceSheet.qml")).toString());
        QCOMPARE(opened.value(QStringLiteral("title")).toString(), QStringLiteral("清晰度"));
        const QVariantList lines = opened.value(QStringLiteral("choices")).toList();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(1).toMap().value(QStringLiteral("text")).toString(), QStringLiteral("720P"));
    }

    // QML reads the answers from a PendingResult; a dismissed choice is null there.
    void qmlGetsTheAnswersThroughAPendingResult_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QVariant>("closedWith");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("confirmed") << true << QVariant(true) << QVariant(true);
        QTest::newRow("dismissed dialog") << true << QVariant() << QVariant(false);
        QTest::newRow("chosen") << false << QVariant(0) << QVariant(QStringLiteral("new"));
        // The null here is a valid QVariant holding nullptr, unlike the invalid one the sheet was
        // closed with.
        QTest::newRow("dismissed sheet") << false << QVariant() << QVariant::fromValue(nullptr);
    }
    void qmlGetsTheAnswersThroughAPendingResult()
    {
        QFETCH(bool, confirm);
        QFETCH(QVariant, closedWith);
        QFETCH(QVariant, expected);
        PendingResult *pending = nullptr;
        if (confirm) {
            pending = Dialogs::instance()->startConfirm({{QStringLiteral("title"), QStringLiteral("删除草稿")}});
            // Only a title was passed, so this is the default confirm text. The sheet is already
            // recorded when startConfirm returns, with no event loop turn between.
            QCOMPARE(stack.sheets.at(0).properties.value(QStringLiteral("confirmText")).toString(),
                     QStringLiteral("确定"));
        } else {
            const QVariantList choices = {QVariantMap{{QStringLiteral("text"), QStringLiteral("最新")},
                                                      {QStringLiteral("value"), QStringLiteral("new")}}};
            pending = Dialogs::instance()->startChoose(QStringLiteral("排序"), choices);
        }
        // The spy has to be connected before the sheet closes. Its wait() counts only signals
        // emitted while it runs, so the result must arrive from the event loop after sheetClosed
        // has returned.
        QSignalSpy finished(pending, &PendingResult::finished);
        Navigator::instance()->sheetClosed(stack.sheets.constLast().page, closedWith);
        QVERIFY2(finished.wait(KelvuTest::defaultTimeoutMs), "the dialog's result once its sheet closed");
        QCOMPARE(finished.at(0).at(0), expected);
    }
};

KELVU_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
