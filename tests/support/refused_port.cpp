#include "support/refused_port.h"

#include <QCoreApplication>
#include <QTcpSocket>

namespace KelvuTest {

quint16 refusedPort()
{
    // Owned by the application, so that it lives until the program ends.
    auto *holder = new QTcpSocket(QCoreApplication::instance());
    if (!holder->bind(QHostAddress::LocalHost, 0))
        qFatal("no loopback port could be bound: %s", qPrintable(holder->errorString()));
    return holder->localPort();
}

} // namespace KelvuTest
