// Reading replies of hostile shapes through the envelope rule, per MB, against nlohmann's plain json parsing
// the same bytes. Per MB the envelope's reading must not grow with the keys an object holds (ordered_json's own
// insertion made it quadratic); each shape, read in a process of its own, is held to a ratio against the floor,
// and the spread between the narrowest and the widest objects is printed.

#include "bench_figures.h"
#include "core/network/kelvu_api_client.h"

#include <QCoreApplication>
#include <QHash>
#include <QElapsedTimer>
#include <QRegularExpression>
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
    double ownPerMb = 0;
    double floorPerMb = 0;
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
    // Each shape's name, as the command line gives it, beside its title.
    const QList<std::pair<QString, const char *>> shapes{
        {QStringLiteral("keys-1"), "objects of 1 key"},
        {QStringLiteral("keys-100"), "objects of 100 keys"},
        {QStringLiteral("keys-10000"), "objects of 10,000 keys"},
        {QStringLiteral("keys-100000"), "objects of 100,000 keys"},
        {QStringLiteral("keys-370000"), "one object of ~370,000 keys"},
        {QStringLiteral("string"), "one 4 MB string"},
        {QStringLiteral("deep"), "arrays at the nesting limit"},
    };
    const std::optional<QString> shape = bench::sizeArgument(argc, argv);
    if (!shape) {
        QStringList names;
        for (const auto &[name, title] : shapes)
            names.append(name);
        QHash<QString, Figure> seen;
        std::printf("best of %d, each shape in a process of its own\n", repeats);
        const int result = bench::eachSizeApart(argc, argv, names, [&](const QString &name, const QByteArray &output) {
            static const QRegularExpression figures(QStringLiteral("floor \\(json\\) +([0-9.]+) ms/MB +envelope +([0-9.]+)"));
            const QRegularExpressionMatch match = figures.match(QString::fromUtf8(output));
            if (match.hasMatch())
                seen.insert(name, Figure{match.captured(2).toDouble(), match.captured(1).toDouble()});
        });
        const Figure narrow = seen.value(QStringLiteral("keys-1"));
        const Figure wide = seen.value(QStringLiteral("keys-370000"));
        if (narrow.ownPerMb > 0 && narrow.floorPerMb > 0)
            std::printf("widest / narrowest objects, envelope per MB: %.2f (floor %.2f)\n",
                        wide.ownPerMb / narrow.ownPerMb, wide.floorPerMb / narrow.floorPerMb);
        return result;
    }

    QCoreApplication app(argc, argv);
    std::size_t sink = 0;
    QByteArray reply;
    const char *title = nullptr;
    for (const auto &[name, shapeTitle] : shapes) {
        if (name == *shape)
            title = shapeTitle;
    }
    if (!title) {
        std::fprintf(stderr, "no shape %s\n", qPrintable(*shape));
        return 2;
    }
    if (shape->startsWith(QStringLiteral("keys-")))
        reply = envelope(objectsOf(shape->mid(5).toInt()));
    else if (*shape == QStringLiteral("string"))
        reply = envelope(longString());
    else
        reply = envelope(deepArrays());
    const Figure figure = measure(title, reply, sink);
    const bool within = figure.ownPerMb / figure.floorPerMb < allowedRatio;
    std::printf("(%zu) ratio to the floor allowed %.2f: %s\n", sink, allowedRatio, within ? "PASS" : "FAIL");
    return within ? 0 : 1;
}
