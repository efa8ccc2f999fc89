#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <memory>
#include <vector>

namespace KelvuTest {

// A loopback listener whose accept queue is full, so the kernel drops further connection attempts and
// connecting stalls the way it does towards a host that does not answer.
class StalledListener
{
public:
    // False when the queue could not be filled (the connection limit cannot be shown then).
    bool start();
    QUrl baseUrl() const;

private:
    QTcpServer m_server;
    std::vector<std::unique_ptr<QTcpSocket>> m_fillers;
};

} // namespace KelvuTest
