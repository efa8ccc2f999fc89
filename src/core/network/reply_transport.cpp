#include "core/network/reply_transport.h"

ReplyTransport classifyReply(QNetworkReply::NetworkError error, int httpStatus)
{
    switch (error) {
    case QNetworkReply::NoError:
        return ReplyTransport::Reply;
    // Qt's names for HTTP error statuses: the reply is complete and its status and body decide.
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return httpStatus > 0 ? ReplyTransport::Reply : ReplyTransport::ProtocolFailure;
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return httpStatus > 0 ? ReplyTransport::Reply : ReplyTransport::ConnectFailure;
    // The connection was up but the exchange broke: a close before a complete reply, a refused redirect.
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolFailure:
        return ReplyTransport::ProtocolFailure;
    // Qt's name for a complete HTTP 400 (and 418) reply as well as for a broken exchange.
    case QNetworkReply::ProtocolInvalidOperationError:
        return httpStatus >= 400 ? ReplyTransport::Reply : ReplyTransport::ProtocolFailure;
    default:
        // Refused, name lookup, time-outs, TLS, proxies and every other socket failure.
        return ReplyTransport::ConnectFailure;
    }
}
