/*
 * Fills a paused listener's queue with connections until one does not complete within 200 ms,
 * after which baseUrl() gives an address that stalls.
 */
#include "support/stalled_listener.h"

#include <QHostAddress>

namespace KelvuTest {

bool StalledListener::start()
{
    m_server.setListenBacklogSize(0);
    if (!m_server.listen(QHostAddress::LocalHost))
        return false;
    m_server.pauseAccepting();
    // Fill the queue until a connection attempt no longer completes.
    for (int i = 0; i < 8; ++i) {
        auto filler = std::make_unique<QTcpSocket>();
        filler->connectToHost(QHostAddress::LocalHost, m_server.serverPort());
        const bool connected = filler->waitForConnected(200);
        // Kept even when it failed to connect: destroying a filler closes it and could free its
        // place in the queue.
        m_fillers.push_back(std::move(filler));
        if (!connected)
            return true;
    }
    return false;
}

QUrl StalledListener::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

} // namespace KelvuTest
