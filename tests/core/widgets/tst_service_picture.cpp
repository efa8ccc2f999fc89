#include "core/widgets/service_picture.h"
#include "fake_service/raw_fault_server.h"
#include "support/test_main.h"

#include <QQuickImageResponse>
#include <QSignalSpy>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(RawFaultServer::Fault)

// A picture the view gives up on (its image gone while the picture still comes) finishes all the same: Qt's
// reader lets go of a response only once it has finished, so one that did not stayed for the whole run.
class TestServicePicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aPictureGivenUpFinishesOnce_data()
    {
        QTest::addColumn<RawFaultServer::Fault>("fault");
        QTest::newRow("no answer yet") << RawFaultServer::Fault::StallBeforeHead;
        QTest::newRow("body on its way") << RawFaultServer::Fault::DripBody;
    }
    void aPictureGivenUpFinishesOnce()
    {
        QFETCH(RawFaultServer::Fault, fault);
        RawFaultServer server;
        QVERIFY(server.start());
        server.setFault(fault);
        server.setResponse(RawFaultServer::httpResponse(200, QByteArray(64 * 1024, 'x'), {{"Content-Type", "image/png"}}));
        server.setDrip(16, 50);

        ServicePictureProvider provider;
        const QUrl source = ServicePictureProvider::sourceFor(server.baseUrl().toString() + QStringLiteral("/cover.png"),
                                                              PictureDecode::Fill::Crop);
        std::unique_ptr<QQuickImageResponse> response(
            provider.requestImageResponse(source.path(QUrl::FullyEncoded).mid(1), QSize(160, 120)));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        QTRY_VERIFY_WITH_TIMEOUT(!server.requestHeads().isEmpty(), 10000);
        QCOMPARE(finished.count(), 0);

        response->cancel();
        QCOMPARE(finished.count(), 1);
        std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
        QVERIFY(!texture);
        // Giving up again, or the abort's end reaching the fetch, finishes nothing more.
        response->cancel();
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
    }
};

KELVU_GUI_TEST_MAIN(TestServicePicture)
#include "tst_service_picture.moc"
