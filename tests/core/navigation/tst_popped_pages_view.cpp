#include "app/controller/app_controller.h"
#include "core/navigation/navigator.h"
#include "core/network/content_preview.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QPointer>
#include <QQmlEngine>

// A page that is closed goes with everything it made: its state objects, their lists and what the page put
// into the window. Memory after many pages stays near that at start only so.
class TestPoppedPagesView : public QObject
{
    Q_OBJECT
    PageFixture app;

    // Everything the window holds, sheets and overlays included.
    int objectsInWindow() { return app.window().contentItem()->findChildren<QObject *>().size(); }

    std::optional<ContentPreview> firstCard(bool video)
    {
        for (const ContentPreview &preview : app.controller().homeItems()) {
            if ((preview.type() == 1) == video && preview.authorId())
                return preview;
        }
        return std::nullopt;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(app.start()); }
    void cleanup() { app.finishTest(); }

    void aPoppedPageTakesItsStateWithIt_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("video");
        QTest::newRow("video") << QStringLiteral("ContentDetailPage") << true;
        QTest::newRow("article") << QStringLiteral("ContentDetailPage") << false;
        QTest::newRow("author profile") << QStringLiteral("UserProfilePage") << false;
    }
    void aPoppedPageTakesItsStateWithIt()
    {
        QFETCH(QString, page);
        QFETCH(bool, video);
        const std::optional<ContentPreview> card = firstCard(video);
        QVERIFY2(card, "the demo home has no such card");
        QVariantMap properties{{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())}};
        if (page == u"UserProfilePage")
            properties.insert(QStringLiteral("userId"), *card->authorId());
        else
            properties.insert(QStringLiteral("preview"), QVariant::fromValue(*card));
        // Twice: what the first opening leaves for good (a shared cache, a compiled component) is not a leak.
        for (int round = 0; round < 2; ++round) {
            const int before = objectsInWindow();
            Navigator::instance()->push(page, properties);
            QVERIFY(app.waitForTransitions());
            const QPointer<QObject> shown = Navigator::instance()->topPage();
            QVERIFY(shown);
            // Its states, once what it asked the service for has come.
            QList<QPointer<QObject>> states;
            QVERIFY(app.waitFor([&] {
                states.clear();
                for (QObject *child : shown->findChildren<QObject *>()) {
                    if (QByteArray(child->metaObject()->className()).endsWith("State"))
                        states.append(child);
                }
                return !states.isEmpty() && !states.first()->property("loading").toBool();
            }));
            if (round == 1)
                QVERIFY(app.screenshot(QStringLiteral("popped_page_%1").arg(QTest::currentDataTag()).replace(' ', '_')));

            Navigator::instance()->pop();
            QVERIFY(app.waitForTransitions());
            QVERIFY2(app.waitFor([&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return !shown && std::all_of(states.cbegin(), states.cend(), [](const auto &s) { return s.isNull(); });
            }), "the popped page or one of its state objects lives on");
            if (round == 1)
                QVERIFY2(app.waitFor([&] { return objectsInWindow() <= before; }),
                         qPrintable(QStringLiteral("the window holds %1 objects more than before the page")
                                        .arg(objectsInWindow() - before)));
        }
    }
};

KELVU_GUI_TEST_MAIN(TestPoppedPagesView)
#include "tst_popped_pages_view.moc"
