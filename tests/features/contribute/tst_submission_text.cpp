/*
 * Checks the text rules behind the creator pages by calling their functions directly, with no page
 * opened. Most tests are tables: a slot ending in _data adds the rows, and Qt Test runs the slot
 * of the same name once for each row, where QFETCH reads the columns by name. Column names and
 * types must therefore agree between the two slots.
 */
#include "core/common/value_converters.h"
#include "core/network/service_config.h"
#include "features/contribute/submission_text.h"
#include "support/test_main.h"

#include <QtTest>

using SubmissionText::Edit;

// Lets an Edit travel through a test table's column; it has to stand at global scope, before the
// first use in addColumn.
Q_DECLARE_METATYPE(Edit)

// The creator pages' pure rules: the list's time label, the title cap, the tag grammar, part titles, the
// categories offered and the Markdown edits of the article body.
class TestSubmissionText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void submissionTime_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("label");
        QTest::newRow("today 09:05") << QDateTime(QDate(2024, 5, 6), QTime(9, 5)) << "今天 09:05";
        QTest::newRow("today just after midnight") << QDateTime(QDate(2024, 5, 6), QTime(0, 0)) << "今天 00:00";
        // Only 15 hours and 1 minute before the fixed now, yet labelled with its date: the
        // calendar day decides, not the time passed.
        QTest::newRow("yesterday late") << QDateTime(QDate(2024, 5, 5), QTime(23, 59)) << "2024-05-05";
        QTest::newRow("an earlier day") << QDateTime(QDate(2024, 3, 3), QTime(12, 0)) << "2024-03-03";
        QTest::newRow("a short year stays unpadded") << QDateTime(QDate(999, 1, 2), QTime(8, 0)) << "999-01-02";
        // 17:30 UTC is 01:30 on the 6th at UTC+8, so this row expects the test to run in a local
        // zone of that offset. The other rows are local times already.
        QTest::newRow("same day in UTC, the next one here")
            << QDateTime(QDate(2024, 5, 5), QTime(17, 30), Qt::UTC) << "今天 01:30";
    }
    void submissionTime()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, label);
        // A fixed now keeps the labels independent of the day the test runs.
        const QDateTime now(QDate(2024, 5, 6), QTime(15, 0));
        QCOMPARE(SubmissionText::submissionTime(time, now), label);
    }

    void cappedTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("kept");
        const QString thirty = QString(30, u'字');
        // One character to the reader but two UTF-16 units, so QString::size counts it as 2.
        const QString face = QStringLiteral("😀");
        QString faces;
        for (int i = 0; i < 30; ++i)
            faces += face;
        QTest::newRow("thirty stay") << thirty << thirty;
        QTest::newRow("the thirty-first goes") << thirty + u'多' << thirty;
        QTest::newRow("thirty pairs are thirty, not sixty units") << faces + face << faces;
        // 29 letters and the face are 30 characters but 31 units. A cut after 30 units would leave
        // half a pair at the end.
        QTest::newRow("a pair at the cut stays whole") << QString(29, u'a') + face + u'b' << QString(29, u'a') + face;
    }
    void cappedTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, kept);
        QCOMPARE(SubmissionText::cappedTitle(title), kept);
    }

    void tags_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<bool>("limitHit");
        QTest::newRow("both commas and a hash at once") << QStringList() << "a,B，#c" << QStringList{"a", "B", "c"} << false;
        // The comparison ignores case, so b finds B and the first spelling stays. The comma at the
        // end adds no empty tag.
        QTest::newRow("present in another case") << QStringList{"a", "B", "c"} << "b," << QStringList{"a", "B", "c"} << false;
        QTest::newRow("two hashes") << QStringList() << "##x" << QStringList{"x"} << false;
        // Only the hashes in front are removed; the blank behind them belongs to the tag.
        QTest::newRow("hash then blank keeps the blank") << QStringList() << "# x" << QStringList{" x"} << false;
        QTest::newRow("hashes only") << QStringList() << "###" << QStringList() << false;
        QTest::newRow("a line feed separates too") << QStringList() << "山\n水" << QStringList{"山", "水"} << false;
        QStringList nine;
        for (int i = 1; i <= 9; ++i)
            nine.append(QString::number(i));
        // Nine present and p make ten, the most allowed; q is dropped, and that is what the true
        // reports.
        QTest::newRow("the tenth fits, the eleventh is dropped")
            << nine << "p,q" << nine + QStringList{"p"} << true;
        // P is already there as p, so nothing is dropped although the list is full: a repeat must
        // be ruled out before the limit is looked at.
        QTest::newRow("a present one at the limit is no overflow")
            << nine + QStringList{"p"} << "P" << nine + QStringList{"p"} << false;
    }
    void tags()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, input);
        QFETCH(QStringList, tags);
        QFETCH(bool, limitHit);
        QStringList result = present;
        // addTags changes the list in place and returns whether the limit kept a tag out, so both
        // are checked.
        QCOMPARE(SubmissionText::addTags(result, SubmissionText::tagPieces(input)), limitHit);
        QCOMPARE(result, tags);
    }

    void partTitle_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("the last extension only") << "clip.final.mp4" << "clip.final";
        QTest::newRow("no extension") << "movie" << "movie";
        // With nothing after the last dot there is no extension to cut, and the dot stays in the
        // title.
        QTest::newRow("a trailing dot is no extension") << "movie." << "movie.";
        QTest::newRow("two trailing dots") << "movie.." << "movie..";
    }
    void partTitle()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QCOMPARE(SubmissionText::partTitleFromFileName(name), title);
    }

    void leafCategories()
    {
        // A node is offered when no other names it as parent: 11 points to 1 and 21 to 2, so 1 and
        // 2 drop out, while 3 has no children and stays although it is at the top level.
        const QList<CategoryNode> tree{{1, "动画"}, {11, "短片", 1}, {2, "音乐"}, {21, "翻唱", 2}, {3, "其他"}};
        QStringList names;
        for (const CategoryNode &node : SubmissionText::leafCategories(tree))
            names.append(node.name());
        QCOMPARE(names, (QStringList{"短片", "翻唱", "其他"}));

        // Every one is another's parent: all are offered.
        const QList<CategoryNode> loop{{1, "甲", 2}, {2, "乙", 1}};
        QCOMPARE(SubmissionText::leafCategories(loop).size(), 2);
    }

    // The toolbar's two edits over the body text, and the addresses inserted images get.
    void markdownEdits_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        // Wrapping takes three: the mark before, the mark after and the placeholder. Prefixing
        // takes only the prefix.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Edit>("edit");
        const QStringList bold{"**", "**", "加粗文字"};
        // The placeholder starts after the two asterisks and is four characters long, hence 2 to
        // 6, ready to be typed over.
        QTest::newRow("bold at a caret in an empty body: the placeholder selected")
            << "wrap" << "" << 0 << 0 << bold << Edit{"**加粗文字**", 2, 6};
        QTest::newRow("a link around a selection: caret after it")
            << "wrap" << "abc" << 0 << 3 << QStringList{"[", "](https://)", "链接文字"} << Edit{"[abc](https://)", 15, 15};
        // A position of -1 stands for the end of the text: 3 units plus the two asterisks put the
        // placeholder at 5 to 9.
        QTest::newRow("never focused: at the end")
            << "wrap" << "abc" << -1 << -1 << bold << Edit{"abc**加粗文字**", 5, 9};
        QTest::newRow("a selection past an emoji counts UTF-16 units")
            << "wrap" << "😀ab" << 2 << 4 << QStringList{"`", "`", "代码"} << Edit{"😀`ab`", 6, 6};
        // The ends are put in order first, so 3 and 1 select bc just as 1 and 3 would.
        QTest::newRow("a backwards selection")
            << "wrap" << "abc" << 3 << 1 << QStringList{"*", "*", "斜体文字"} << Edit{"a*bc*", 5, 5};
        // Offset 4 lies in l2 and 7 in l3, so both lines are marked whole. The new text up to the
        // end of l3 is 3 + 5 + 4 = 12 units.
        QTest::newRow("quote two of four lines: caret at the third's end")
            << "prefix" << "l1\nl2\nl3\nl4" << 4 << 7 << QStringList{"> "} << Edit{"l1\n> l2\n> l3\nl4", 12, 12};
        QTest::newRow("title at the very start")
            << "prefix" << "abc\ndef" << 0 << 0 << QStringList{"## "} << Edit{"## abc\ndef", 6, 6};
        QTest::newRow("an empty line becomes the bare prefix")
            << "prefix" << "a\n\nb" << 2 << 2 << QStringList{"- "} << Edit{"a\n- \nb", 4, 4};
        // The three lines come to 5, 4 and 4 units with their line feeds, which puts the caret at
        // 13.
        QTest::newRow("numbered puts the same mark on every line, empty ones too")
            << "prefix" << "x\n\ny" << 0 << 4 << QStringList{"1. "} << Edit{"1. x\n1. \n1. y", 13, 13};
        QTest::newRow("never focused: the last line")
            << "prefix" << "a\nb" << -1 << -1 << QStringList{"> "} << Edit{"a\n> b", 5, 5};
        QTest::newRow("caret right after a line feed: that next line")
            << "prefix" << "a\nb" << 2 << 2 << QStringList{"> "} << Edit{"a\n> b", 5, 5};
    }
    void markdownEdits()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QStringList, arguments);
        QFETCH(Edit, edit);
        // Any kind other than wrap goes to prefixLines, so a misspelt kind in a row would test the
        // wrong function.
        const Edit made = kind == u"wrap"
            ? SubmissionText::wrapSelection(text, start, end, arguments.at(0), arguments.at(1), arguments.at(2))
            : SubmissionText::prefixLines(text, start, end, arguments.at(0));
        QCOMPARE(made.text, edit.text);
        QCOMPARE(made.selectionStart, edit.selectionStart);
        QCOMPARE(made.selectionEnd, edit.selectionEnd);
    }

    void mediaAddress_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("address");
        // Read from the settings in force, so the expected addresses follow the configured base.
        const QString cdn = ServiceConfig::current().cdnBase;
        QTest::newRow("a slash: the CDN base in front") << "/static/a.png" << cdn + "/static/a.png";
        QTest::newRow("static/: the base and a slash") << "static/a.png" << cdn + "/static/a.png";
        // This also starts with a single slash, so the two-slash case has to be told apart first
        // or the CDN base would be put in front.
        QTest::newRow("two slashes: https") << "//img.example.com/a.png" << "https://img.example.com/a.png";
        QTest::newRow("complete, blanks trimmed") << " https://img.example.com/a.png " << "https://img.example.com/a.png";
        // Blanks are trimmed before the address is judged; what is left is empty and gets no base.
        QTest::newRow("empty stays empty") << "  " << "";
    }
    void mediaAddress()
    {
        QFETCH(QString, path);
        QFETCH(QString, address);
        QCOMPARE(coverUrl(path), address);
    }
};

KELVU_TEST_MAIN(TestSubmissionText)
#include "tst_submission_text.moc"
