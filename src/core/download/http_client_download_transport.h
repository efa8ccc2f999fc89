#pragma once

#include "core/download/download_transport.h"

#include <chrono>
#include <memory>

class QNetworkAccessManager;

// The limits of a media GET; tests shorten them.
struct DownloadTransportSettings
{
    // From sending the request until the answer's head has arrived.
    std::chrono::milliseconds headTimeout{15000};
    // How long the body may stay silent before next() gives up.
    std::chrono::milliseconds silenceLimit{30000};
    // The size of the one buffer each connection reads the body into.
    qsizetype chunkBytes = 256 * 1024;
    // How much of a body may wait in memory before the sender is held back.
    qint64 readBufferBytes = 1024 * 1024;
};

// The media transport over one QNetworkAccessManager, kept for the whole run. Only http and https addresses
// are fetched: a media address is outside input.
class HttpClientDownloadTransport final : public DownloadTransport
{
public:
    explicit HttpClientDownloadTransport(DownloadTransportSettings settings = {});
    ~HttpClientDownloadTransport() override;

    // Sends the given headers, then "accept: */*", "accept-encoding: identity" (byte counts must be those of
    // the file) and, from an offset above 0, "range: bytes=<offset>-". Resumes once the head has arrived.
    QCoro::Task<std::unique_ptr<DownloadConnection>> connect(QUrl uri, DownloadHeaders headers,
                                                             qint64 offset) override;

private:
    DownloadTransportSettings m_settings;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
