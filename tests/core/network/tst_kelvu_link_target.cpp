/*
 * Checks how link text is turned into a kind ("video", "article" or "feed") and a numeric id, or
 * into no target at all. A table of named rows feeds one test body, which runs once per row
 * against a fixed set of hosts, so those results don't depend on the build. A separate test calls
 * the parser without hosts to cover the configured ones. To cover a new link form, add a row; the
 * test body needs no change.
 */
#include "core/network/kelvu_link_target.h"
#include "core/network/service_config.h"
#include "support/test_main.h"

namespace {
// The two parts match differently: the first also accepts its sub-domains, while the second is a
// list of exact hosts, which is why the www name is spelled out there.
const SiteHosts hosts{QStringLiteral("kelvu.community"),
                      {QStringLiteral("kelvulatest.net"), QStringLiteral("www.kelvulatest.net")}};
} // namespace

// Being declared in a .cpp file, this Q_OBJECT class needs the .moc include at the end of the
// file, or its meta-object code would be missing.
class TestKelvuLinkTarget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        // Names and types here must agree with the QFETCH lines in parse(), and the rows must
        // stream their values in this same order.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind"); // "" for no target
        QTest::addColumn<qint64>("id");

        // The id must be 0ll, as a plain 0 is an int and wouldn't match the qint64 column. Its
        // value is not compared, because parse() returns early on an empty kind.
        const auto none = [](const char *name, const QString &text) { QTest::newRow(name) << text << "" << 0ll; };
        const auto hit = [](const char *name, const QString &text, const char *kind, qint64 id) {
            QTest::newRow(name) << text << kind << id;
        };

        // The short form
        hit("kx123", "kx123", "video", 123);
        hit("KX123 with blanks", "  KX123 \n", "video", 123);
        hit("mixed case", "Kx7", "video", 7);
        hit("leading zeros", "kx007", "video", 7);
        none("kx0", "kx0");
        none("kx12a", "kx12a");
        none("kx alone", "kx");
        none("signed", "kx+5");
        // This is 2^63, one more than a qint64 can hold; the next row, 2^63 - 1, must still parse.
        none("digits beyond 64 bits", "kx9223372036854775808");
        hit("largest 64-bit id", "kx9223372036854775807", "video", 9223372036854775807ll);
        none("full-width digits", QStringLiteral("kx１２"));
        // U+212A folds to an ordinary "k" in Unicode, so a case-insensitive comparison alone would
        // let it through.
        none("kelvin sign", QStringLiteral("\u212Ax5"));

        // The custom scheme
        hit("authority kx5", "kelvu://kx5", "video", 5);
        hit("authority KX5, scheme KELVU", "KELVU://KX5", "video", 5);
        // An authority in the short form decides the target by itself: the result is video 5, and
        // the 9 in the path plays no part.
        hit("authority kx5 with a path", "kelvu://kx5/comments/9", "video", 5);
        none("authority kx0", "kelvu://kx0");
        hit("authority video", "kelvu://video/7", "video", 7);
        hit("authority article", "kelvu://article/7", "article", 7);
        hit("authority feed", "kelvu://feed/7", "feed", 7);
        hit("authority Feed", "kelvu://Feed/7", "feed", 7);
        hit("empty segments dropped", "kelvu://video//7/", "video", 7);
        none("authority video without a segment", "kelvu://video");
        none("authority video, non-numeric id", "kelvu://video/seven");
        hit("empty authority", "kelvu:///article/7", "article", 7);
        hit("no authority", "kelvu:article/7", "article", 7);
        hit("any authority, path kind", "kelvu://anything/article/7", "article", 7);
        hit("path kind in capitals", "kelvu://anything/VIDEO/3", "video", 3);
        none("authority user", "kelvu://user/3");
        none("path kind user", "kelvu://anything/user/3");
        none("one segment only", "kelvu://anything/article");
        none("negative id", "kelvu://video/-7");
        none("zero id", "kelvu://feed/0");
        none("id beyond 64 bits", "kelvu://video/99999999999999999999");
        none("decimal fraction", "kelvu://video/7.5");

        // Web addresses on the site's hosts
        hit("site /kx42", "https://kelvu.community/kx42", "video", 42);
        // Upper case is refused here, although bare "KX123" and the kind in "/Video/3" are
        // accepted in any case.
        none("site /KX42", "https://kelvu.community/KX42");
        hit("www sub-domain", "https://www.kelvu.community/kx42", "video", 42);
        hit("m sub-domain, http", "http://m.kelvu.community/article/8", "article", 8);
        hit("any sub-domain", "https://a.b.kelvu.community/feed/9", "feed", 9);
        hit("host in capitals", "HTTPS://WWW.KELVU.COMMUNITY/kx42", "video", 42);
        hit("kind and id, further segments ignored", "https://kelvu.community/Video/3/comments", "video", 3);
        hit("query and fragment ignored", "https://kelvu.community/kx42?from=share#top", "video", 42);
        hit("latest host", "https://kelvulatest.net/article/5", "article", 5);
        hit("latest www host", "https://www.kelvulatest.net/kx5", "video", 5);
        none("latest m host is not listed", "https://m.kelvulatest.net/kx5");
        // A plain "ends with kelvu.community" check would accept this host; the character before
        // the domain has to be a dot.
        none("not a sub-domain on a dot boundary", "https://evilkelvu.community/kx42");
        none("site domain as a prefix", "https://kelvu.community.example.org/kx42");
        none("other host", "https://example.org/kx42");
        none("site host, one segment", "https://kelvu.community/video");
        none("site host, no path", "https://kelvu.community");
        none("site host, unknown kind", "https://kelvu.community/user/3");
        none("site host, kx without digits", "https://kelvu.community/kx");
        none("site host, kx0", "https://kelvu.community/kx0");
        none("ftp on a site host", "ftp://kelvu.community/kx42");

        // Not an address at all
        none("empty", "");
        none("blanks", "   ");
        none("plain words", "hello world");
        none("invalid address", "https://kelvu.community/kx42 extra");
        none("file address", "file:///etc/passwd");
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QFETCH(qint64, id);
        const std::optional<KelvuLinkTarget> target = parseKelvuLink(text, hosts);
        if (kind.isEmpty()) {
            // The message reads target only if it holds a value, so building it is valid when the
            // check passes too.
            QVERIFY2(!target, qPrintable(target ? target->kind + u' ' + QString::number(target->id) : QString()));
            return;
        }
        // A failed check leaves the function here, so the lines below never dereference an empty
        // optional.
        QVERIFY(target);
        QCOMPARE(target->kind, kind);
        QCOMPARE(target->id, id);
    }

    // The hosts come from the service configuration of the build.
    void theConfiguredHostsApply()
    {
        QCOMPARE(parseKelvuLink(QStringLiteral("https://m.") + ServiceConfig::current().siteDomain + QStringLiteral("/kx3")),
                 std::optional<KelvuLinkTarget>(KelvuLinkTarget{QStringLiteral("video"), 3}));
        // No prefix is added, since these hosts match exactly; first() needs the configured list
        // to have at least one entry.
        QCOMPARE(parseKelvuLink(QStringLiteral("https://") + ServiceConfig::current().latestWebHosts.first()
                                + QStringLiteral("/feed/4")),
                 std::optional<KelvuLinkTarget>(KelvuLinkTarget{QStringLiteral("feed"), 4}));
    }
};

KELVU_TEST_MAIN(TestKelvuLinkTarget)
#include "tst_kelvu_link_target.moc"
