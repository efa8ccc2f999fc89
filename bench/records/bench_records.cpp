// Reading a large recommendations reply into cards against the floor of parsing the same bytes alone with plain
// nlohmann::json, as a client without records would.

#include "core/network/kelvu_api_client.h"
#include "core/network/service_config.h"
#include "core/platform/local_time_zone.h"
#include "features/home/repository/home_repository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

constexpr int itemCount = 2000;
constexpr int repeats = 15;
constexpr double allowedRatio = 2.0;

// Cards shaped like the service's: nested author and category, relative covers, date texts, some wrapped in
// resource_info.
QByteArray recommendationsReply()
{
    Json list = Json::array();
    for (int id = 1; id <= itemCount; ++id) {
        Json card = Json::object();
        card["id"] = id;
        card["type"] = id % 4 == 0 ? 0 : 1;
        card["title"] = "第 " + std::to_string(id) + " 个视频：弹幕与长文的标题";
        card["summary"] = "一段不长不短的简介，说明这期内容讲了什么，第 " + std::to_string(id) + " 期。";
        card["cover"] = "/static/cover/v" + std::to_string(id) + ".png";
        card["user"] = Json{{"id", 100 + id % 50},
                            {"name", "作者" + std::to_string(id % 50)},
                            {"avatar", "https://cdn.example.test/static/avatar/" + std::to_string(id % 50) + ".png"}};
        card["category"] = Json{{"id", id % 12}, {"name", "分类" + std::to_string(id % 12)}};
        card["like_count"] = id * 13;
        card["comment_count"] = id % 97;
        card["view_count"] = id * 211;
        card["created_at"] = "2024-05-" + std::string(id % 28 < 9 ? "0" : "") + std::to_string(id % 28 + 1) + " 08:30:00";
        if (id % 5 == 0)
            list.push_back(Json{{"resource_id", id}, {"resource_type", 1}, {"resource_info", card}});
        else
            list.push_back(std::move(card));
    }
    return JsonText::dumpUtf8(Json{{"code", 1}, {"msg", "success"}, {"data", {{"list", list}}}});
}

template<typename Work>
qint64 bestOf(Work work)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed());
    }
    return best;
}

double readingRatio(const QByteArray &reply, std::size_t &sink, qint64 &floor, qint64 &own)
{
    floor = bestOf([&] { sink += nlohmann::json::parse(reply.constBegin(), reply.constEnd()).size(); });
    own = bestOf([&] {
        const ApiResponse response = KelvuApiClient::readEnvelope(200, reply);
        sink += std::size_t(HomeRepository::toPreviewList(response.data).size());
    });
    return double(own) / double(floor);
}

} // namespace

int main(int argc, char *argv[])
{
    // First the zone the tests pin, then no TZ at all, as most desktops start the client, which then pins
    // the system's zone at start as its host does; both are held to the limit.
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    QCoreApplication app(argc, argv);
    ServiceConfig::setCurrent(ServiceConfig::releaseDefaults());
    const QByteArray reply = recommendationsReply();
    if (HomeRepository::toPreviewList(KelvuApiClient::readEnvelope(200, reply).data).size() != itemCount)
        qFatal("the reply did not read into every card");

    std::size_t sink = 0;
    qint64 floor = 0;
    qint64 own = 0;
    const double ratio = readingRatio(reply, sink, floor, own);
    qunsetenv("TZ");
    pinLocalTimeZone();
    tzset();
    qint64 floorWithoutZone = 0;
    qint64 ownWithoutZone = 0;
    const double ratioWithoutZone = readingRatio(reply, sink, floorWithoutZone, ownWithoutZone);

    std::printf("%d cards in a %.2f MB reply, best of %d (%zu)\n", itemCount, reply.size() / (1024.0 * 1024.0),
                repeats, sink);
    std::printf("%-34s floor %9.2f ms   records %9.2f ms   ratio %.3f (allowed %.2f)\n", "recommendations into cards",
                floor / 1e6, own / 1e6, ratio, allowedRatio);
    std::printf("%-34s floor %9.2f ms   records %9.2f ms   ratio %.3f (allowed %.2f)\n", "the same, TZ unset",
                floorWithoutZone / 1e6, ownWithoutZone / 1e6, ratioWithoutZone, allowedRatio);
    const bool passed = ratio < allowedRatio && ratioWithoutZone < allowedRatio;
    std::printf("%s\n", passed ? "PASS" : "FAIL");
    return passed ? 0 : 1;
}
