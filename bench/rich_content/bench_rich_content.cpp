// Converting rich bodies to Markdown, to the card's blocks and to plain text, against the floor of gumbo
// alone parsing the same bytes, timed from the same point (the body as text) in the same process. Each case
// runs in a process of its own, so that one size's memory does not shape the next one's figure:
// - a realistic article from 20 KB to 2 MB: every conversion within 2.5 times gumbo at every size;
// - the shapes the Markdown parser once read in time growing with their square, 25 KB to 2 MB: their cost
//   beside gumbo's stays flat (at most twice its smallest-size ratio at the largest size);
// - HTML nested 10 to 1000 levels deep: the same.

#include "core/network/service_config.h"
#include "features/content/rich_content_blocks.h"
#include "features/content/rich_content_normalizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <gumbo.h>
#include <limits>
#include <map>
#include <vector>

namespace {

constexpr int repeats = 5;
// Work per measurement, so small inputs are timed over many runs.
constexpr qsizetype bytesPerRun = 1'000'000;
// The goal for the article: every conversion within this many times gumbo's parse.
constexpr double articleGoal = 2.5;
// The goal for the slow shapes and the nesting: the ratio to gumbo at the largest size within this many
// times the ratio at the smallest.
constexpr double allowedGrowth = 2.0;

QString repeatedTo(const QString &unit, qsizetype bytes)
{
    const qsizetype unitBytes = unit.toUtf8().size();
    return unit.repeated(std::max<qsizetype>(1, bytes / unitBytes));
}

// Each level holds an inline element, a text and a block, the shapes that once rendered twice.
QString nestedBody(qsizetype levels)
{
    QString html = QStringLiteral("<p>");
    for (qsizetype level = 1; level <= levels; ++level)
        html += QStringLiteral("<span>第 %1 层 <b>加粗</b> <font>").arg(level);
    return html + QStringLiteral("最里面");
}

// An article as the site delivers it: headings, paragraphs with marks, links, stickers and images, lists,
// quotes, code and a table, repeated to the size asked.
QString realisticArticle(qsizetype bytes)
{
    const QString section = QStringLiteral(
        "<h2>第 %1 节：路线与装备</h2>"
        "<p>上周六和朋友一起去了湖边，路线大约 <strong>42 公里</strong>，沿途风景很好。"
        "<img class=\"sticker\" alt=\"[tv-3]\" src=\"https://cdn.kelvu.community/sticker/tv/3.png\">"
        "详情见 <a href=\"https://kelvu.community/article/%1\"><em>上一篇</em></a>。</p>"
        "<p><img src=\"//cdn.kelvu.community/upload/2024/ride_%1.jpg\" alt=\"沿途\"></p>"
        "<ul><li>头盔</li><li>码表 <code>v2.1</code></li><li>备用内胎</li></ul>"
        "<ol><li>出发前检查胎压</li><li>带足补给</li></ol>"
        "<blockquote><p>记得补水。</p><p>累了就停下来 <span style=\"color:red\">休息</span>。</p></blockquote>"
        "<pre><code>gpx --export ride_%1.gpx\ngpx --stats ride_%1.gpx</code></pre>"
        "<table><tr><th>段</th><th>距离</th></tr><tr><td>一</td><td>12 km</td></tr>"
        "<tr><td>二</td><td>30 km</td></tr></table>"
        "<p>这一段 &amp; 下一段都有 <del>坑</del> 修好了的路面。<br>第二行。</p>");
    QString html;
    qsizetype written = 0;
    for (int i = 1; written < bytes; ++i) {
        const QString part = section.arg(i);
        written += part.toUtf8().size();
        html += part;
    }
    return html;
}

const std::map<QString, std::function<QString(qsizetype)>> &shapes()
{
    static const std::map<QString, std::function<QString(qsizetype)>> all{
        {QStringLiteral("table-pipes"),
         [](qsizetype bytes) { return QStringLiteral("|a|b|\n|-|-|\n|") + QString(bytes, u'|'); }},
        {QStringLiteral("image-brackets"), [](qsizetype bytes) { return repeatedTo(QStringLiteral("![[]()"), bytes); }},
        {QStringLiteral("nested-brackets"),
         [](qsizetype bytes) { return QString(bytes / 2, u'[') + QString(bytes / 2, u']'); }},
        {QStringLiteral("star-a-underscore"), [](qsizetype bytes) { return repeatedTo(QStringLiteral("*a_"), bytes); }},
        {QStringLiteral("deep-nesting"),
         [](qsizetype bytes) { return repeatedTo(QStringLiteral("> - "), bytes) + u'x'; }},
        {QStringLiteral("refused-links"),
         [](qsizetype bytes) { return repeatedTo(QStringLiteral("[a](javascript:x) "), bytes); }},
    };
    return all;
}

// Times each piece of work over the runs, best of the repeats. The pieces take turns within each repeat, so that
// a change in the machine's speed part-way through a case weighs on gumbo's side as on the client's: timed one
// after the other, the last of them alone came out a third slower in two runs of three.
std::vector<double> nanosPerRun(int runs, const std::vector<std::function<void()>> &work)
{
    std::vector<qint64> best(work.size(), std::numeric_limits<qint64>::max());
    for (int i = 0; i < repeats; ++i) {
        for (std::size_t piece = 0; piece < work.size(); ++piece) {
            QElapsedTimer timer;
            timer.start();
            for (int run = 0; run < runs; ++run)
                work[piece]();
            best[piece] = std::min(best[piece], timer.nsecsElapsed());
        }
    }
    std::vector<double> perRun;
    for (const qint64 nanos : best)
        perRun.push_back(double(nanos) / runs);
    return perRun;
}

struct Figures
{
    double gumbo = 0;
    double markdown = 0;
    double card = 0; // the Markdown and the card's blocks of it
    double text = 0;
};

// Both sides start from the body as text: gumbo's from its UTF-8 form, as the HTML reader's does.
Figures measure(const QString &body)
{
    std::size_t sink = 0;
    const int runs = int(std::max<qsizetype>(1, bytesPerRun / std::max<qsizetype>(1, body.toUtf8().size())));
    const std::vector<double> nanos = nanosPerRun(runs, {
        [&] {
            const QByteArray utf8 = body.toUtf8();
            GumboOptions options = kGumboDefaultOptions;
            options.fragment_context = GUMBO_TAG_BODY;
            options.fragment_namespace = GUMBO_NAMESPACE_HTML;
            options.max_errors = 0;
            GumboOutput *output = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
            sink += output->root->v.element.children.length;
            gumbo_destroy_output(&options, output);
        },
        [&] { sink += std::size_t(normalizeRichContent(body).size()); },
        [&] { sink += std::size_t(richBlocksFromMarkdown(normalizeRichContent(body)).size()); },
        [&] { sink += std::size_t(richContentToPlainText(body).size()); },
    });
    const Figures figures{nanos[0], nanos[1], nanos[2], nanos[3]};
    if (sink == 0)
        std::printf("(nothing converted)\n");
    return figures;
}

// One case in this process: prints its size and figures on one line for the parent.
int runCase(const QString &kind, qsizetype size)
{
    QString body;
    if (kind == QStringLiteral("article"))
        body = realisticArticle(size);
    else if (kind == QStringLiteral("nesting"))
        body = nestedBody(size);
    else if (const auto shape = shapes().find(kind); shape != shapes().end())
        body = shape->second(size);
    else
        return 2;
    const Figures figures = measure(body);
    std::printf("%lld %.0f %.0f %.0f %.0f\n", static_cast<long long>(body.toUtf8().size()), figures.gumbo,
                figures.markdown, figures.card, figures.text);
    return 0;
}

struct Row
{
    QString kind;
    qsizetype bytes = 0;
    Figures figures;
    double worst() const { return std::max({figures.markdown, figures.card, figures.text}) / figures.gumbo; }
};

bool spawnCase(const QString &kind, qsizetype size, Row &row)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--case"), kind, QString::number(size)});
    if (!child.waitForFinished(600'000) || child.exitCode() != 0)
        return false;
    const QStringList fields = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(u' ');
    if (fields.size() != 5)
        return false;
    row = {kind, fields[0].toLongLong(), {fields[1].toDouble(), fields[2].toDouble(), fields[3].toDouble(), fields[4].toDouble()}};
    return true;
}

void print(const Row &row)
{
    const Figures &f = row.figures;
    std::printf("%-18s %9lld B   gumbo %9.3f ms   markdown %9.3f ms (%5.2fx)   card %9.3f ms (%5.2fx)   "
                "text %9.3f ms (%5.2fx)\n",
                qPrintable(row.kind), static_cast<long long>(row.bytes), f.gumbo / 1e6, f.markdown / 1e6,
                f.markdown / f.gumbo, f.card / 1e6, f.card / f.gumbo, f.text / 1e6, f.text / f.gumbo);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ServiceConfig::setCurrent(ServiceConfig::releaseDefaults());
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("--case"))
        return runCase(arguments[2], arguments[3].toLongLong());

    bool failed = false;
    const auto series = [&](const QString &kind, const std::vector<qsizetype> &sizes) {
        std::vector<Row> rows;
        for (const qsizetype size : sizes) {
            Row row;
            if (!spawnCase(kind, size, row)) {
                std::printf("FAIL: %s at %lld did not run\n", qPrintable(kind), static_cast<long long>(size));
                failed = true;
                return rows;
            }
            print(row);
            rows.push_back(row);
        }
        return rows;
    };
    const auto flat = [&](const QString &kind, const std::vector<Row> &rows) {
        if (rows.size() < 2)
            return;
        const double growth = rows.back().worst() / rows.front().worst();
        const bool ok = growth <= allowedGrowth;
        std::printf("%s %s: ratio to gumbo at %lld B over %lld B: %.2f (allowed %.2f)\n\n", ok ? "ok  " : "FAIL",
                    qPrintable(kind), static_cast<long long>(rows.back().bytes),
                    static_cast<long long>(rows.front().bytes), growth, allowedGrowth);
        failed = failed || !ok;
    };

    const std::vector<Row> article =
        series(QStringLiteral("article"), {20'000, 63'000, 200'000, 632'000, 2'000'000});
    for (const Row &row : article) {
        const bool ok = row.worst() <= articleGoal;
        std::printf("%s article at %lld B: slowest conversion %.2fx gumbo (goal %.2fx)\n", ok ? "ok  " : "FAIL",
                    static_cast<long long>(row.bytes), row.worst(), articleGoal);
        failed = failed || !ok;
    }
    if (article.size() >= 2) {
        const double perKbGrowth = article.back().figures.text / double(article.back().bytes)
            / (article.front().figures.text / double(article.front().bytes));
        std::printf("     article: plain text's cost per KB at %lld B over %lld B: %.2f\n\n",
                    static_cast<long long>(article.back().bytes), static_cast<long long>(article.front().bytes),
                    perKbGrowth);
    }

    for (const auto &[kind, shape] : shapes())
        flat(kind, series(kind, {25'000, 200'000, 2'000'000}));
    flat(QStringLiteral("nesting"), series(QStringLiteral("nesting"), {10, 100, 1000}));
    return failed ? 1 : 0;
}
