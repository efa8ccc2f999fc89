// Reading replies of hostile shapes through the envelope rule, per MB, against nlohmann's plain json parsing
// the same bytes. Per MB the envelope's reading must not grow with the keys an object holds (ordered_json's own
// insertion made it quadratic); each shape is held to a ratio against the floor, and the spread between the
// narrowest and the widest objects is printed.

#include "core/network/kelvu_api_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

constexpr qsizetype targetBytes = 4 * 1024 * 1024;
constexpr int repeats = 5;
constexpr double allowedRatio = 2.0;

QByteArray envelope(const QByteArray &data)
{
    return "{\"code\":1,\"msg\":\"ok\",\"data\":" + data + '}';
}

// Objects of `keys` distinct keys each, as many as fill the target size.
QByteArray objectsOf(int keys)
{
    QByteArray object = "{";
    for (int i = 0; i < keys; ++i)
        object += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":0";
    object += '}';
    QByteArray list = "[";
    while (list.size() < targetBytes)
        list += (list.size() > 1 ? "," : "") + object;
    return list + ']';
}

QByteArray longString()
{
    return '"' + QByteArray(targetBytes, 'x') + '"';
}

// Arrays nested to the reader's limit (the envelope is the first level), repeated.
QByteArray deepArrays()
{
    const QByteArray nested = QByteArray(510, '[') + QByteArray(510, ']');
    QByteArray list = "[";
    while (list.size() < targetBytes)
        list += (list.size() > 1 ? "," : "") + nested;
    return list + ']';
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

struct Figure
{
    double ownPerMb;
    double floorPerMb;
};

Figure measure(const char *name, const QByteArray &reply, std::size_t &sink)
{
    const double mb = reply.size() / (1024.0 * 1024.0);
    const qint64 floor = bestOf([&] { sink += nlohmann::json::parse(reply.constBegin(), reply.constEnd()).size(); });
    const qint64 own = bestOf([&] { sink += KelvuApiClient::readEnvelope(200, reply).data.size(); });
    const Figure figure{own / 1e6 / mb, floor / 1e6 / mb};
    std::printf("%-32s %6.2f MB   floor (json) %8.2f ms/MB   envelope %8.2f ms/MB   ratio %.2f\n", name, mb,
                figure.floorPerMb, figure.ownPerMb, figure.ownPerMb / figure.floorPerMb);
    return figure;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::size_t sink = 0;
    std::printf("best of %d\n", repeats);
    const Figure narrow = measure("objects of 1 key", envelope(objectsOf(1)), sink);
    const Figure some = measure("objects of 100 keys", envelope(objectsOf(100)), sink);
    const Figure many = measure("objects of 10,000 keys", envelope(objectsOf(10000)), sink);
    const Figure wider = measure("objects of 100,000 keys", envelope(objectsOf(100000)), sink);
    const Figure wide = measure("one object of ~370,000 keys", envelope(objectsOf(370000)), sink);
    const Figure text = measure("one 4 MB string", envelope(longString()), sink);
    const Figure deep = measure("arrays at the nesting limit", envelope(deepArrays()), sink);
    std::printf("(%zu)\n", sink);

    std::printf("widest / narrowest objects, envelope per MB: %.2f (floor %.2f)\n", wide.ownPerMb / narrow.ownPerMb,
                wide.floorPerMb / narrow.floorPerMb);
    bool within = true;
    for (const Figure &figure : {narrow, some, many, wider, wide, text, deep})
        within = within && figure.ownPerMb / figure.floorPerMb < allowedRatio;
    std::printf("ratios to the floor: allowed %.2f: %s\n", allowedRatio, within ? "ok" : "exceeded");
    return within ? 0 : 1;
}
