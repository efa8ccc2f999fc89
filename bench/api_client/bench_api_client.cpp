// The web-interface client against the same work done bare: sequential GETs on loopback against a bare
// QNetworkAccessManager sending the same headers and parsing each reply with plain nlohmann::json, and reading
// a large list reply against a plain nlohmann::json parse.

#include "core/network/kelvu_api_client.h"
#include "core/network/service_config.h"
#include "fake_service/fake_service.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

// Each job is timed for the client and for its bare floor in one process, and the smallest time of
// each side is kept: 3 rounds of 2000 GETs, then 10 parses. main first points the service
// configuration at the local fake service and warms both sides up. report turns each pair of times
// into a ratio against one shared limit, and the exit code is 0 only when both ratios keep to it.
// A failed request aborts through qFatal, so it never yields a figure.
constexpr int getCount = 2000;
constexpr int rounds = 3;
constexpr int parseRepeats = 10;
constexpr double allowedRatio = 1.3;

QCoro::Task<qint64> bareGets(QNetworkAccessManager &network, QUrl url)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < getCount; ++i) {
        QNetworkRequest request(url);
        request.setRawHeader("user-agent", ServiceConfig::userAgent());
        request.setRawHeader("accept", "application/json");
        QNetworkReply *reply = network.get(request);
        co_await reply;
        const QByteArray body = reply->readAll();
        // The error is tested first, so the body of a failed reply is never parsed; a reply
        // without "code" reads as 0 and fails too.
        if (reply->error() != QNetworkReply::NoError
            || nlohmann::json::parse(body.constBegin(), body.constEnd()).value("code", 0) != 1)
            qFatal("the bare request failed");
        // The caller has to dispose of a finished reply; without this, all 2000 of a run would
        // pile up until the manager goes.
        reply->deleteLater();
    }
    co_return timer.nsecsElapsed();
}

QCoro::Task<qint64> clientGets(KelvuApiClient &client)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < getCount; ++i) {
        const ApiResponse response = co_await client.get(QStringLiteral("/v1/ping"));
        if (!response.data.is_object())
            qFatal("the client request failed");
    }
    co_return timer.nsecsElapsed();
}

QByteArray largeListReply()
{
    Json list = Json::array();
    QByteArray text;
    // The limit is tested on the serialised text, which changes only every 256 items, so the reply
    // holds a multiple of 256 items and may pass 2 MiB by part of such a block.
    for (int id = 1; text.size() < 2 * 1024 * 1024; ++id) {
        Json item = Json::object();
        item["id"] = id;
        item["type"] = id % 3 == 0 ? 3 : 1;
        item["title"] = "第 " + std::to_string(id) + " 个视频：弹幕与长文的标题";
        item["cover"] = "https://cdn.kelvu.community/static/cover/" + std::to_string(id) + ".jpg";
        item["author"] = Json{{"id", 1000 + id}, {"name", "作者" + std::to_string(id)}, {"level", id % 7}};
        item["views"] = id * 37;
        item["score"] = id * 0.25;
        item["tags"] = Json::array({"动画", "音乐", "tag" + std::to_string(id % 50)});
        list.push_back(std::move(item));
        // Each dump writes the whole list again; doing it for every item would make the building
        // quadratic.
        if (id % 256 == 0)
            text = JsonText::dumpUtf8(Json{{"code", 1}, {"msg", "success"}, {"data", {{"list", list}}}});
    }
    return text;
}

template<typename Work>
qint64 bestOf(int repeats, Work work)
{
    // Other work on the machine only adds time, so the minimum is the steadiest figure.
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed());
    }
    return best;
}

// Prints one comparison and tells whether it passed: a floor of 100 ms with a client time of 125
// ms gives 1.25 and passes, 135 ms gives 1.35 and fails.
bool report(const char *what, qint64 floorNs, qint64 clientNs)
{
    const double ratio = double(clientNs) / double(floorNs);
    std::printf("%-34s floor %9.2f ms   client %9.2f ms   ratio %.3f (allowed %.2f)\n", what, floorNs / 1e6,
                clientNs / 1e6, ratio, allowedRatio);
    return ratio <= allowedRatio;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    FakeService api;
    if (!api.start())
        qFatal("the fake service could not listen on 127.0.0.1");
    ServiceConfig config = ServiceConfig::releaseDefaults();
    config.apiBase = api.baseUrl();
    ServiceConfig::setCurrent(config);
    api.setReply(QStringLiteral("/v1/ping"), FakeReply::envelope(Json{{"pong", true}, {"n", 1}}));
    const QUrl pingUrl(api.baseUrl().toString() + QStringLiteral("/v1/ping"));

    QNetworkAccessManager network;
    KelvuApiClient client;
    // Warm both connections up before timing.
    QCoro::waitFor(bareGets(network, pingUrl));
    QCoro::waitFor(clientGets(client));

    qint64 floorGets = std::numeric_limits<qint64>::max();
    qint64 ownGets = std::numeric_limits<qint64>::max();
    // The sides take turns within a round, so a slow spell of the machine is likelier to touch
    // both.
    for (int round = 0; round < rounds; ++round) {
        api.clearRequests();
        floorGets = std::min(floorGets, QCoro::waitFor(bareGets(network, pingUrl)));
        api.clearRequests();
        ownGets = std::min(ownGets, QCoro::waitFor(clientGets(client)));
    }

    const QByteArray reply = largeListReply();
    // Printed at the end, so the parsed results count as used and the work cannot be optimised
    // away. The floor adds 3 top-level keys per parse, 30 in all.
    std::size_t sink = 0;
    const qint64 floorParse = bestOf(parseRepeats, [&] {
        sink += nlohmann::json::parse(reply.constBegin(), reply.constEnd()).size();
    });
    const qint64 ownParse = bestOf(parseRepeats, [&] {
        sink += KelvuApiClient::readEnvelope(200, reply).data.size();
    });

    std::printf("%d sequential GETs on loopback, best of %d; a %.2f MB list reply, best of %d (%zu)\n", getCount,
                rounds, reply.size() / (1024.0 * 1024.0), parseRepeats, sink);
    // Both results are stored before they are combined; chaining the calls with && would drop the
    // second line when the first fails.
    const bool getsOk = report("sequential GETs", floorGets, ownGets);
    const bool parseOk = report("parse of the list reply", floorParse, ownParse);
    std::printf("%s\n", getsOk && parseOk ? "PASS" : "FAIL");
    return getsOk && parseOk ? 0 : 1;
}
