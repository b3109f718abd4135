/*
 * Tests the HTML export: the built-in template, how template files are decoded and split into
 * lines, where the table goes, how cells, pictures and line breaks are written, and which
 * character set the page uses. Pages come from DataSetExporter::exportDataSet with ExportSettings,
 * or from HtmlExportWriter::write with template lines loaded by HtmlTemplate. Most checks parse
 * the output with Python's html.parser, run as python3 through ExternalTool, so a page is read the
 * way an independent parser reads it. Those tests skip when python3 is missing. HtmlCharset's
 * detection and CharsetEncoder are also checked on their own.
 */
#include "output/charset_encoder.h"
#include "output/data_set_exporter.h"
#include "output/export_fixture.h"
#include "output/html_charset.h"
#include "output/html_export_writer.h"
#include "output/html_template.h"
#include "support/external_tool.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

// Prints one line per table row: its class attribute, then the cells' texts
// (an img tag as "img:src:width:height"), separated by "|".
constexpr const char *kRowDumper = R"(
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []; self.cell = None
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'tr': self.rows.append([a.get('class') or '-'])
        elif tag == 'td': self.cell = [a.get('class') or '']
        elif tag == 'img': self.cell.append('img:%s:%s:%s' % (a['src'], a['width'], a['height']))
        elif tag == 'br' and self.cell is not None: self.cell.append('<br>')
    def handle_data(self, data):
        if self.cell is not None: self.cell.append(data)
    def handle_endtag(self, tag):
        if tag == 'td':
            self.rows[-1].append((self.cell[0] + '>' if self.cell[0] else '') + ''.join(self.cell[1:]))
            self.cell = None
p = P(); p.feed(sys.stdin.buffer.read().decode('utf-8')); p.close()
for r in p.rows: print('|'.join(r))
)";

// Decodes a page with the character set given (as a browser does with the declared one), parses
// it and prints the title and every cell's text as JSON.
constexpr const char *kDecodedCells = R"(
import json, sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.title, self.cells, self.where = '', [], None
    def handle_starttag(self, tag, attrs):
        if tag in ('td', 'title'):
            self.where = tag
            if tag == 'td': self.cells.append('')
    def handle_endtag(self, tag):
        self.where = None
    def handle_data(self, data):
        if self.where == 'td': self.cells[-1] += data
        elif self.where == 'title': self.title += data
path, charset = sys.argv[1], sys.argv[2]
p = P(); p.feed(open(path, 'rb').read().decode(charset)); p.close()
json.dump({'title': p.title, 'cells': p.cells}, sys.stdout)
)";

/// The title and the cell texts of a page as Python's html.parser reads it in `charset`.
QJsonObject decodedCells(const QString &page, const QString &charset)
{
    // The script gets the page path and the charset name as arguments. A failed run returns an
    // object with only an "error" key, so the title and cells compare as empty and the caller
    // prints Python's error.
    const ExternalTool::Run r = ExternalTool::run("python3", {"-c", kDecodedCells, page, charset});
    if (!r.finished || r.exitCode != 0)
        return {{"error", QString::fromUtf8(r.err)}};
    return QJsonDocument::fromJson(r.out).object();
}

QStringList htmlRows(const QByteArray &page)
{
    // The page goes in on standard input and the script decodes it as UTF-8, so a page that is not
    // valid UTF-8 also fails here.
    const ExternalTool::Run r = ExternalTool::run("python3", {"-c", kRowDumper}, page);
    // Python's error text becomes the only element, which fails the comparison and shows the
    // traceback.
    if (r.exitCode != 0)
        return {QString::fromUtf8(r.err)};
    // The newline after the last row would leave an empty element, which SkipEmptyParts drops.
    return QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
}

bool havePython()
{
    return !ExternalTool::find("python3").isEmpty();
}

// One Integer field n holding the values 1 to rows, one per row.
MemoryTable numbers(int rows)
{
    MemoryTable t;
    t.setFields({FieldDef::of("n", FieldType::Integer)});
    for (int i = 1; i <= rows; ++i)
        t.setInt(t.appendRow(), 0, i);
    return t;
}

} // namespace

TEST(HtmlTemplate, BuiltInDefaultIsExact)
{
    // The 38 lines with their CR LF ends, spelled out byte by byte.
    const QByteArray expected = "<html>\r\n"
                                "<head>\r\n"
                                "<meta http-equiv=\"Content-Type\"\r\n"
                                "content=\"text/html; charset=utf-8\">\r\n"
                                "<meta name=\"GENERATOR\" content=\"Rowcrate\">\r\n"
                                "<title>Data exported by Rowcrate</title>\r\n"
                                "\r\n"
                                "<style type=\"text/css\">\r\n"
                                "table {\r\n"
                                "  border-width: 1px;\r\n"
                                "  border-spacing: 1px;\r\n"
                                "  border-style: outset;\r\n"
                                "  border-color: gray;\r\n"
                                "  border-collapse: collapse;\r\n"
                                "  background-color: white;\r\n"
                                "}\r\n"
                                "\x09\r\n"
                                " tr.sep {\r\n"
                                "  background-color: #f5f5f5;\r\n"
                                "}\x09\r\n"
                                "\r\n"
                                "td.header {\r\n"
                                "  background-color: #dddddd;\r\n"
                                "  font-weight: bold;\x20\x20\x20\x09\r\n"
                                "}\r\n"
                                "\r\n"
                                "td {\r\n"
                                "  border-width: 1px;\r\n"
                                "  padding: 2px 8px 2px 8px;\r\n"
                                "}\r\n"
                                "\r\n"
                                "</style>\r\n"
                                "\x20\r\n"
                                "</head>\r\n"
                                "\r\n"
                                "<body bgcolor=\"#FFFFFF\">\r\n"
                                "</body>\r\n"
                                "</html>\r\n";
    // Every line is compared, including tabs and trailing blanks, so any whitespace change in the
    // default breaks this test.
    const QStringList lines = HtmlTemplate::builtInDefault();
    EXPECT_EQ(lines.size(), 38);
    // The lines carry no line ends: joining them with CR LF and adding one at the end gives the
    // exact bytes.
    EXPECT_EQ((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(), expected);

    // An empty table leaves the page around the insertion point untouched.
    QTemporaryDir dir;
    ExportSettings s;
    s.format = ExportFormat::Html;
    s.fileName = dir.filePath("page.html");
    // The template file does not exist, yet the page below starts with the default, so a missing
    // template falls back to the built-in one.
    s.templateFileName = dir.filePath("no-such-template.html");
    MemoryTable empty;
    ASSERT_TRUE(DataSetExporter().exportDataSet(empty, s).ok());
    const QByteArray page = readFile(s.fileName);
    // Offset of the closing body tag in the default; everything before it must come out unchanged,
    // and the table must start exactly there.
    const qsizetype tableAt = expected.indexOf("</body>");
    EXPECT_EQ(page.left(tableAt), expected.left(tableAt));
    EXPECT_TRUE(page.mid(tableAt).startsWith("<table"));
    // Even with no fields or rows a table element is written, followed by the rest of the
    // template.
    EXPECT_TRUE(page.endsWith("</table>\r\n</body>\r\n</html>\r\n"));
}

TEST(HtmlTemplate, LoadsFilesByByteOrderMarkThenUtf8ThenWindows1252)
{
    const QString text = QStringLiteral("caf\u00e9 \u20ac\r\n</body>\n");
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    // Every character of text is in the Basic Multilingual Plane, so each is one 16-bit unit,
    // split into low and high byte in both orders after the byte order mark.
    for (const QChar c : text) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    // With a mark, as UTF-8 without one (the usual file here), and in Windows-1252.
    const QByteArray files[] = {"\xEF\xBB\xBF" + text.toUtf8(), le, be, text.toUtf8(),
                                "caf\xE9 \x80\r\n</body>\n"};
    QTemporaryDir dir;
    const QString path = dir.filePath("t.htm");
    for (const QByteArray &bytes : files) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        QStringList lines;
        QString error;
        ASSERT_TRUE(HtmlTemplate::load(path, &lines, &error));
        // Every encoding yields the same two lines: line ends are removed, and the final newline
        // adds no empty line.
        EXPECT_EQ(lines, QStringList({"caf\u00e9 \u20ac", "</body>"}));
    }
    // CR LF, LF and a lone CR each end one line, and a final CR LF adds no empty element.
    EXPECT_EQ(HtmlTemplate::splitLines(QStringLiteral("a\r\nb\nc\rd\r\n")),
              QStringList({"a", "b", "c", "d"}));
}

TEST(HtmlExport, TableGoesBeforeTheClosingBodyTagInAnyCase)
{
    struct Case {
        QByteArray templ;
        QByteArray before;
        QByteArray after;
    };
    // The table starts right where the closing body tag starts, even in mid-line, and the tag is
    // found in any case and with a space before ">". The rest of the template follows, each line
    // ended by CR LF even where the template had LF. Without the tag, the table comes after the
    // whole template.
    const Case cases[] = {
        {"<p>x</p>\r\n<p>y</body></html>\r\n", "<p>x</p>\r\n<p>y", "</body></html>\r\n"},
        {"<P>x</BODY >tail\n</HTML>", "<P>x", "</BODY >tail\r\n</HTML>\r\n"},
        {"<p>no body end</p>", "<p>no body end</p>\r\n", ""},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString templ = dir.filePath("t.htm");
        QFile f(templ);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.templ);
        f.close();
        ExportSettings s;
        s.format = ExportFormat::Html;
        s.fileName = dir.filePath("page.html");
        s.templateFileName = templ;
        ASSERT_TRUE(DataSetExporter().exportDataSet(numbers(1), s).ok());
        const QByteArray page = readFile(s.fileName);
        EXPECT_TRUE(page.startsWith(c.before + "<table")) << page.constData();
        EXPECT_TRUE(page.endsWith("</table>\r\n" + c.after)) << page.constData();
    }
}

// The template has no charset declaration and its é byte is not UTF-8, so it is loaded as
// Windows-1252. The page is still written as UTF-8 because nothing declares another set.
TEST(HtmlExport, WholePageIsUtf8EvenFromAn8BitTemplate)
{
    QTemporaryDir dir;
    const QString templ = dir.filePath("t.htm");
    QFile f(templ);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<title>Caf\xE9</title><body></body>");
    f.close();
    MemoryTable t;
    t.setFields({FieldDef::of("w", FieldType::WideString, 10)});
    t.setText(t.appendRow(), 0, u"na\u00efve <b>&\"");
    QStringList lines;
    QString error;
    ASSERT_TRUE(HtmlTemplate::load(templ, &lines, &error));
    const QString page = dir.filePath("page.html");
    ASSERT_TRUE(HtmlExportWriter().write(t, page, lines).ok());
    const QByteArray bytes = readFile(page);
    EXPECT_TRUE(bytes.startsWith("<title>Caf\xC3\xA9</title><body>"));
    // Cell text is escaped for <, >, & and ", and each cell sits on its own line indented by two
    // spaces.
    EXPECT_TRUE(bytes.contains("  <td>na\xC3\xAFve &lt;b&gt;&amp;&quot;</td>\r\n"));
}

TEST(HtmlExport, MarksEveryTenthRowAndRestartsWithEachExport)
{
    if (!havePython())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    ExportSettings s;
    s.format = ExportFormat::Html;
    s.fileName = dir.filePath("page.html");
    DataSetExporter exporter;
    // The header row comes first: the row has no class ("-"), and its cell has class header.
    QStringList expected{"-|header>n"};
    for (int i = 1; i <= 25; ++i)
        expected.append(QStringLiteral("%1|%2").arg(i % 10 == 0 ? "sep" : "-").arg(i));
    // The same exporter writes twice, and identical output shows the row count starts again with
    // each export.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(exporter.exportDataSet(numbers(25), s).ok());
        EXPECT_EQ(htmlRows(readFile(s.fileName)), expected) << "export " << run + 1;
    }
}

TEST(HtmlExport, WritesCellsPicturesAndNoRowIdentifier)
{
    if (!havePython())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    // A 3 by 2 picture is stored as BMP bytes in a Graphic field, while the page must refer to PNG
    // files written next to it.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    ASSERT_TRUE(image.save(&buffer, "BMP"));
    MemoryTable t;
    t.setFields({FieldDef::of("s", FieldType::String, 5), FieldDef::of("pic", FieldType::Graphic)});
    const qsizetype r0 = t.appendRow();
    t.setText(r0, 0, u"a<b");
    t.setBytes(r0, 1, bmp);
    const qsizetype r1 = t.appendRow();
    t.setBytes(r1, 1, QByteArray("not a picture"));
    const qsizetype r2 = t.appendRow();
    t.setText(r2, 0, u"x");
    t.setBytes(r2, 1, bmp);

    const QString page = dir.filePath("page.html");
    ASSERT_TRUE(HtmlExportWriter().write(t, page, HtmlTemplate::builtInDefault()).ok());
    // Pictures are numbered in order of appearance (img1, img2) and carry their pixel width and
    // height. Bytes that are not a picture are shown by their length, 13 for "not a picture". An
    // unset text cell holds a non-breaking space.
    EXPECT_EQ(htmlRows(readFile(page)),
              QStringList({"-|header>s|header>pic", "-|a<b|img:img1.png:3:2", "-|\u00a0|(13 bytes)",
                           "-|x|img:img2.png:3:2"}));
    // img1.png reads back as an image of the original size.
    EXPECT_EQ(QImage(dir.filePath("img1.png")).size(), QSize(3, 2));
    EXPECT_TRUE(QFile::exists(dir.filePath("img2.png")));

    const QString sample = dir.filePath("sample.html");
    // The sample table shows how nulls, currency, booleans, a large float and a date-time are
    // formatted as text, and a one-line template is enough.
    ASSERT_TRUE(HtmlExportWriter().write(makeSampleTable(), sample, {"<body></body>"}).ok());
    EXPECT_EQ(
        htmlRows(readFile(sample)),
        QStringList({"-|header>name|header>qty|header>price|header>when|header>ok|header>ratio",
                     "-|apple|\u00a0|-$0.50|\u00a0|False|1E+20",
                     "-|pear|3|$1,234.50|3/1/2014 13:05:09.120|True|0.25"}));
}

TEST(HtmlExport, KeepsTheLineBreaksOfValues)
{
    if (!havePython())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    MemoryTable t;
    t.setFields({FieldDef::of("m", FieldType::Memo)});
    // Every kind of line end appears: CR LF, a lone LF and a lone CR.
    for (const char16_t *v : {u"call first,\r\nthen <write>", u"a\nb\rc\n", u"\r\n\r\n"})
        t.setText(t.appendRow(), 0, v);
    const QString page = dir.filePath("page.html");
    ASSERT_TRUE(HtmlExportWriter().write(t, page, {"<body></body>"}).ok());
    // Each line end becomes one <br>, so "\r\n\r\n" gives two, and "<write>" shows as text because
    // it was escaped.
    EXPECT_EQ(htmlRows(readFile(page)),
              QStringList({"-|header>m", "-|call first,<br>then <write>", "-|a<br>b<br>c<br>",
                           "-|<br><br>"}));
    // Each cell still stands on a line of its own.
    const QByteArray bytes = readFile(page);
    // The raw bytes show that the <br> tags keep the whole cell on one line.
    EXPECT_TRUE(bytes.contains("  <td>a<br>b<br>c<br></td>\r\n")) << bytes.toStdString();
}

TEST(HtmlCharset, FindsTheDeclarationAsABrowserPrescanDoes)
{
    // The label comes from a charset attribute, quoted or not and in any case, or from an
    // http-equiv Content-Type content, even when that meta spans two lines or its attributes come
    // in the other order. Comments and surrounding spaces are skipped. A content attribute on any
    // other meta, a tag merely starting with meta, or plain text declares nothing. The result is
    // lower case, and empty when nothing declares a set.
    const struct {
        QStringList lines;
        const char *label;
    } cases[] = {
        {{"<meta charset=\"windows-1252\">"}, "windows-1252"},
        {{"<HEAD><META CHARSET='ISO-8859-2'/>"}, "iso-8859-2"},
        {{"<meta charset=koi8-r>"}, "koi8-r"},
        {HtmlTemplate::builtInDefault(), "utf-8"},
        {{"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"},
         "shift_jis"},
        {{"<meta content='text/html;charset=\"windows-1251\"'", "http-equiv=content-type>"},
         "windows-1251"},
        {{"<!-- <meta charset=\"koi8-r\"> -->", "<meta charset=\" iso-8859-15 \">"}, "iso-8859-15"},
        {{"<meta http-equiv=\"refresh\" content=\"5; charset=x\"><meta charset=latin2>"}, "latin2"},
        {{"<meta name=\"description\" content=\"charset=koi8-r\">"}, ""},
        {{"<metadata charset=\"koi8-r\">"}, ""},
        {{"<p>charset=koi8-r</p>"}, ""},
        {{}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlCharset::declared(c.lines), QLatin1String(c.label))
            << c.lines.join('|').toStdString();

    // An empty result means the page is written as UTF-8, as it is for UTF-8, for a UTF-16 label
    // and for no label. Other labels pass through.
    EXPECT_EQ(HtmlCharset::encodingFor(QStringLiteral("UTF-8")), QString());
    EXPECT_EQ(HtmlCharset::encodingFor(QStringLiteral("utf-16le")), QString())
        << "browsers read a meta-declared UTF-16 page as UTF-8";
    EXPECT_EQ(HtmlCharset::encodingFor(QString()), QString());
    EXPECT_EQ(HtmlCharset::encodingFor(QStringLiteral("windows-1252")), "windows-1252");
}

TEST(CharsetEncoder, WritesReferencesForWhatTheSetCannotHold)
{
    CharsetEncoder encoder;
    ASSERT_TRUE(encoder.open(QStringLiteral("windows-1252")));
    // Characters outside Windows-1252 become decimal references by code point, a single one even
    // for a character beyond 16 bits. "&" passes through unchanged, so escaping is left to the
    // caller.
    EXPECT_EQ(encoder.encode(u"caf\u00e9 \u20ac \u03a9 \U0001D11E &"),
              QByteArray("caf\xE9 \x80 &#937; &#119070; &"));
    ASSERT_TRUE(encoder.open(QStringLiteral("iso-2022-jp")));
    // A stateful set: the reference is written in ASCII mode, and each piece ends there.
    EXPECT_EQ(encoder.encode(u"\u65e5\u00e9\u65e5"),
              QByteArray("\x1B$BF|\x1B(B&#233;\x1B$BF|\x1B(B"));
    // An empty name opens UTF-8.
    ASSERT_TRUE(encoder.open(QString()));
    EXPECT_EQ(encoder.encode(u"\u20ac"), QByteArray("\xE2\x82\xAC"));
    // An unknown name makes open fail.
    EXPECT_FALSE(encoder.open(QStringLiteral("x-no-such-set")));
}

// A custom template declaring a character set gets its page in that set, every character the
// set lacks as a reference, so a reader decoding with the declared set finds every value.
TEST(HtmlExport, PageIsWrittenInTheCharsetTheTemplateDeclares)
{
    if (!havePython())
        GTEST_SKIP() << "python3 is not installed";
    // The title holds é, an en dash and €, and most of the sets below lack at least one of them.
    const QString title = QStringLiteral("Caf\u00e9 \u2013 \u20ac");
    // The values mix Cyrillic, Greek, Latin letters with diacritics, CJK, half-width katakana and
    // a character outside the BMP, so each 8-bit set lacks some of them.
    const QStringList values = {
        QStringLiteral("na\u00efve \u201cquoted\u201d & <b>"),
        QStringLiteral("\u0416\u0443\u043a \u03a9mega \u0160koda"),
        QStringLiteral("\u65e5\u672c\u8a9e \uff76\uff85 \U0001D11E"),
        QStringLiteral("plain ascii"),
    };
    MemoryTable t;
    t.setFields({FieldDef::of("w", FieldType::WideString, 40)});
    for (const QString &v : values)
        t.setText(t.appendRow(), 0, v);
    // The expected cells: the header w, then each value.
    QStringList cells{"w"};
    cells.append(values);

    // titleBytes is the title as the page must hold it in that set: a byte where the set has the
    // character, and a reference where it lacks it. The ISO-8859-2 head is split over two lines.
    // An unknown label still gives a page a us-ascii reader can decode, with every non-ASCII
    // character as a reference.
    const struct {
        QString head;
        const char *charset; ///< as Python names it
        QByteArray titleBytes;
    } cases[] = {
        {"<meta charset=\"windows-1252\">", "windows-1252", "Caf\xE9 \x96 \x80"},
        {"<meta http-equiv=\"Content-Type\"\r\ncontent=\"text/html; charset=ISO-8859-2\">",
         "iso-8859-2", "Caf\xE9 &#8211; &#8364;"},
        {"<meta charset=koi8-r>", "koi8-r", "Caf&#233; &#8211; &#8364;"},
        {"<meta charset=\"shift_jis\">", "shift_jis", "Caf&#233; &#8211; &#8364;"},
        {"<meta charset=\"iso-2022-jp\">", "iso-2022-jp", "Caf&#233; &#8211; &#8364;"},
        {"<meta charset=\"us-ascii\">", "us-ascii", "Caf&#233; &#8211; &#8364;"},
        {"<meta charset=\"x-no-such-set\">", "us-ascii", "Caf&#233; &#8211; &#8364;"},
        {"<meta charset=\"UTF-8\">", "utf-8", title.toUtf8()},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        // The title is part of the template, so template text goes through the same encoding as
        // the cells.
        const QStringList lines =
            HtmlTemplate::splitLines("<html><head>" + c.head + "<title>" + title +
                                     "</title></head>\r\n<body></body></html>");
        const QString page = dir.filePath("page.html");
        ASSERT_TRUE(HtmlExportWriter().write(t, page, lines).ok());
        const QByteArray bytes = readFile(page);
        // The raw title bytes show which characters became references.
        EXPECT_TRUE(bytes.contains("<title>" + c.titleBytes + "</title>"))
            << c.charset << ": " << bytes.left(200).constData();
        // Decoding with the declared set must give back every original string, whatever the set.
        const QJsonObject read = decodedCells(page, QLatin1String(c.charset));
        EXPECT_EQ(read["title"].toString(), title)
            << c.charset << " " << read["error"].toString().toStdString();
        QStringList readCells;
        for (const QJsonValue &cell : read["cells"].toArray())
            readCells.append(cell.toString());
        EXPECT_EQ(readCells, cells) << c.charset;
    }
}
