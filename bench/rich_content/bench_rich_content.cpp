// Converting nested and realistic HTML bodies to Markdown and plain text, against the floor of gumbo alone
// parsing the same input. The work is linear: the ratio stays flat however deep the nesting.

#include "core/network/service_config.h"
#include "features/content/rich_content_normalizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <gumbo.h>
#include <limits>
#include <vector>

namespace {

constexpr int repeats = 9;
// Work per measurement, so small inputs are timed over many runs.
constexpr qsizetype bytesPerRun = 400'000;
// How far the deepest nesting's ratio may rise over the shallowest one's.
constexpr double allowedGrowth = 2.0;

// Each level holds an inline element, a text and a block, the shapes that once rendered twice.
QString nestedBody(int levels)
{
    QString html = QStringLiteral("<p>");
    for (int level = 1; level <= levels; ++level)
        html += QStringLiteral("<span>第 %1 层 <b>加粗</b> <font>").arg(level);
    return html + QStringLiteral("最里面");
}

// An article as the site delivers it: headings, paragraphs with marks, links, stickers and images, lists,
// quotes, code and a table, repeated to about 200 KB.
QString realisticArticle()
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
    for (int i = 1; html.toUtf8().size() < 200'000; ++i)
        html += section.arg(i);
    return html;
}

template<typename Work>
double nanosPerRun(int runs, Work work)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        for (int run = 0; run < runs; ++run)
            work();
        best = std::min(best, timer.nsecsElapsed());
    }
    return double(best) / runs;
}

struct Figures
{
    double gumbo;
    double markdown;
    double text;
};

Figures measure(const QString &html, std::size_t &sink)
{
    const QByteArray utf8 = html.toUtf8();
    const int runs = int(std::max<qsizetype>(1, bytesPerRun / utf8.size()));
    Figures figures{};
    figures.gumbo = nanosPerRun(runs, [&] {
        GumboOptions options = kGumboDefaultOptions;
        options.fragment_context = GUMBO_TAG_BODY;
        options.fragment_namespace = GUMBO_NAMESPACE_HTML;
        options.max_errors = 0;
        GumboOutput *output = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
        sink += output->root->v.element.children.length;
        gumbo_destroy_output(&options, output);
    });
    figures.markdown = nanosPerRun(runs, [&] { sink += std::size_t(normalizeRichContent(html).size()); });
    figures.text = nanosPerRun(runs, [&] { sink += std::size_t(richContentToPlainText(html).size()); });
    return figures;
}

void print(const char *name, qsizetype bytes, const Figures &figures)
{
    std::printf("%-28s %8lld B   gumbo %9.3f ms   markdown %9.3f ms (ratio %5.2f)   text %9.3f ms (ratio %5.2f)\n",
                name, static_cast<long long>(bytes), figures.gumbo / 1e6, figures.markdown / 1e6,
                figures.markdown / figures.gumbo, figures.text / 1e6, figures.text / figures.gumbo);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ServiceConfig::setCurrent(ServiceConfig::releaseDefaults());
    std::size_t sink = 0;

    std::vector<double> ratios;
    for (const int levels : {10, 100, 1000}) {
        const QString html = nestedBody(levels);
        const Figures figures = measure(html, sink);
        const QByteArray name = QByteArray::number(levels) + " levels of nesting";
        print(name.constData(), html.toUtf8().size(), figures);
        ratios.push_back(std::max(figures.markdown, figures.text) / figures.gumbo);
    }
    const QString article = realisticArticle();
    print("realistic article", article.toUtf8().size(), measure(article, sink));

    const double growth = ratios.back() / ratios.front();
    std::printf("ratio at 1000 levels over 10 levels: %.2f (allowed %.2f)   (%zu)\n", growth, allowedGrowth, sink);
    return growth < allowedGrowth ? 0 : 1;
}
