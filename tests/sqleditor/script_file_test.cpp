/*
 * Tests ScriptFile, which reads SQL scripts in the encoding they were saved in and writes them in
 * one fixed form. read picks UTF-16 LE, UTF-16 BE or UTF-8 by a byte order mark. Without a mark it
 * uses UTF-8 when the whole file is valid UTF-8, else Windows-1252, and it turns CR LF and lone CR
 * into LF. write always produces a UTF-16 LE mark, UTF-16 LE text and CR LF breaks. Failed reads
 * and writes return false with a reason and leave the given content or the path on disk as it was.
 */
#include "sqleditor/script_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rowcrate;

namespace
{

// Takes ints so that bytes above 0x7F can be listed as plain numbers.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

QByteArray utf16Le(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

QByteArray utf16Be(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        // High byte first gives big-endian order. Each QChar is one UTF-16 unit, so a surrogate
        // pair comes out as two units.
        out.append(static_cast<char>(c.unicode() >> 8));
        out.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return out;
}

class ScriptFileTest : public ::testing::Test
{
  protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QString writeBytes(const QString &name, const QByteArray &content) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile closes when it leaves scope, so the content is on disk before the name is read
        // back.
        file.write(content);
        return file.fileName();
    }

    static QByteArray readBytes(const QString &fileName)
    {
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
        return file.readAll();
    }

  private:
    QTemporaryDir m_dir;
};

TEST_F(ScriptFileTest, ReadingPicksTheEncodingByByteOrderMarkThenUtf8ThenWindows1252)
{
    // The script has CR LF breaks, and the expected text has LF, since read converts them.
    const QString sql = QStringLiteral("SELECT 'Grüße €' AS x\r\nFROM t\r\n");
    const QString expected = QStringLiteral("SELECT 'Grüße €' AS x\nFROM t\n");
    struct Case {
        const char *name;
        QByteArray content;
        QString text;
        TextEncoding encoding;
    };
    // An empty file reads as UTF-8, while a file holding only the FF FE mark reads as empty UTF-16
    // LE text.
    const Case cases[] = {
        {"UTF-16 LE", bytes({0xFF, 0xFE}) + utf16Le(sql), expected, TextEncoding::Utf16Le},
        {"UTF-16 BE", bytes({0xFE, 0xFF}) + utf16Be(sql), expected, TextEncoding::Utf16Be},
        {"UTF-8", bytes({0xEF, 0xBB, 0xBF}) + sql.toUtf8(), expected, TextEncoding::Utf8},
        {"no mark, ASCII", "select 1\r\n", "select 1\n", TextEncoding::Utf8},
        {"no mark, Windows-1252", bytes({'c', 'a', 'f', 0xE9, ' ', 0x80, ' ', 0x93, 'q', 0x94}),
         QStringLiteral("café € “q”"), TextEncoding::Windows1252},
        // A file saved as UTF-8 without a mark, as editors here save it.
        {"no mark, UTF-8", sql.toUtf8(), expected, TextEncoding::Utf8},
        // One byte that is no UTF-8 makes the whole file Windows-1252.
        {"no mark, UTF-8 with a Windows-1252 byte", QByteArray("caf\xC3\xA9 \x80"),
         QStringLiteral("cafÃ© €"), TextEncoding::Windows1252},
        {"a mark alone", bytes({0xFF, 0xFE}), QString(), TextEncoding::Utf16Le},
        {"empty", QByteArray(), QString(), TextEncoding::Utf8},
        {"LF and lone CR line breaks", "a\nb\rc\r\n\r\nd", "a\nb\nc\n\nd", TextEncoding::Utf8},
    };
    for (const Case &c : cases) {
        const QString file = writeBytes(QStringLiteral("in.sql"), c.content);
        ScriptFile::Content content;
        QString error;
        // The reason in error is printed with the case name if reading fails.
        ASSERT_TRUE(ScriptFile::read(file, content, error)) << c.name << error.toStdString();
        EXPECT_EQ(content.text, c.text) << c.name;
        EXPECT_EQ(content.encoding, c.encoding) << c.name;

        // Whatever it was read from, it is written as UTF-16 LE with CR LF and reads back alike.
        const QString copy = path(QStringLiteral("copy.sql"));
        ASSERT_TRUE(ScriptFile::write(copy, content.text, error)) << c.name;
        const QByteArray written = readBytes(copy);
        EXPECT_TRUE(written.startsWith(bytes({0xFF, 0xFE}))) << c.name;
        ScriptFile::Content again;
        ASSERT_TRUE(ScriptFile::read(copy, again, error));
        EXPECT_EQ(again.text, c.text) << c.name;
        EXPECT_EQ(again.encoding, TextEncoding::Utf16Le) << c.name;
    }
}

TEST_F(ScriptFileTest, WritingGivesUtf16LittleEndianWithMarkAndCrLf)
{
    struct Case {
        QString text;
        QByteArray expected;
    };
    // CR LF already in the text stays one break rather than gaining a second CR. A character
    // outside the basic plane is written as its surrogate pair, each unit low byte first.
    const Case cases[] = {
        {QString(), bytes({0xFF, 0xFE})},
        {QStringLiteral("a\nb"), bytes({0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 'b', 0})},
        {QStringLiteral("a\r\nb\n"),
         bytes({0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 'b', 0, '\r', 0, '\n', 0})},
        {QStringLiteral("€"), bytes({0xFF, 0xFE, 0xAC, 0x20})},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE})},
    };
    for (const Case &c : cases) {
        // encode yields exactly the bytes write puts on disk.
        EXPECT_EQ(ScriptFile::encode(c.text), c.expected) << c.text.toStdString();
        const QString file = path(QStringLiteral("out"));
        QString error;
        ASSERT_TRUE(ScriptFile::write(file, c.text, error)) << error.toStdString();
        // Every case writes to the same "out", so a shorter result must replace the previous
        // longer file entirely.
        EXPECT_EQ(readBytes(file), c.expected) << "an existing file is replaced whole";
    }
    // write uses the path as given, with no extension added.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.sql")))) << "no extension is added";
}

TEST_F(ScriptFileTest, FailuresReportTheReasonAndKeepTheOldFile)
{
    // Pre-filled so a failed read can be seen to leave the content untouched.
    ScriptFile::Content content{QStringLiteral("kept"), TextEncoding::Utf8};
    QString error;
    EXPECT_FALSE(ScriptFile::read(path(QStringLiteral("missing.sql")), content, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(content.text, QStringLiteral("kept"));

    // path({}) is the temporary folder itself, in which a subfolder is made to act as an
    // unreadable file and an unwritable target.
    ASSERT_TRUE(QDir(path({})).mkdir(QStringLiteral("folder")));
    error.clear();
    EXPECT_FALSE(ScriptFile::read(path(QStringLiteral("folder")), content, error));
    EXPECT_FALSE(error.isEmpty());

    error.clear();
    EXPECT_FALSE(ScriptFile::write(path(QStringLiteral("no/such/folder/x.sql")), "x", error));
    EXPECT_FALSE(error.isEmpty());

    error.clear();
    EXPECT_FALSE(ScriptFile::write(path(QStringLiteral("folder")), "x", error))
        << "a folder cannot be overwritten";
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("folder"))).isDir());
}

} // namespace
