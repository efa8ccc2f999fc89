#pragma once

#include <QNetworkReply>

// How a finished reply ended, as the service clients judge it: a complete HTTP reply whose status and body
// decide, a connection that never came up, or an exchange that broke once it had.
enum class ReplyTransport { Reply, ConnectFailure, ProtocolFailure };

ReplyTransport classifyReply(QNetworkReply::NetworkError error, int httpStatus);
