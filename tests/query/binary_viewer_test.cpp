/*
 * BinaryViewer is driven through showContent with encoded pictures, a PDF, XML and other bytes.
 * Decodable images must be shown as fitted, zoomable pictures, and anything else as its file
 * type's icon, each with a hint of type and locale-formatted size. The fixture plugs in fakes for
 * opening links and choosing a save name, a temporary folder and a registrar that records temp
 * files. It also pins the locale so hint text is predictable. Open writes a temp file, registers
 * it and hands it to the opener. Save asks the dialog and writes to the chosen path, and failures
 * go to errorOccurred.
 */
#include "query/widgets/binary_viewer.h"
#include "query/widgets/file_type_icon.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

namespace rowcrate
{
namespace
{

using FileType = FileFormatIdentifier::FileType;
using ImageFormat = FileFormatIdentifier::ImageFormat;

// A single-colour image is encoded in memory with Qt's writer for format. A failed save is
// recorded, but the returned array may then be empty.
QByteArray encode(int width, int height, const char *format,
                  QImage::Format pixels = QImage::Format_RGB32)
{
    QImage image(width, height, pixels);
    image.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// One white pixel; the image classes read GIF but cannot write it.
QByteArray tinyGif()
{
    // The length is given because the bytes contain zeros, which would otherwise end the literal
    // early.
    return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00"
                      "\x00\x00\x00\xff\xff\xff"
                      "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                      "\x02\x02\x44\x01\x00\x3b",
                      35);
}

// Without a length the array runs to the first zero byte; the literal has none, which gives the 36
// bytes the PDF hint row expects.
const QByteArray kPdf("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< >>\nendobj\n");

// It records each target instead of opening it, so tests can check what was opened and how often.
class FakeLinkOpener : public BinaryViewer::LinkOpener
{
  public:
    void openLink(const QString &target) override { opened.append(target); }
    QStringList opened;
};

// It records each request and returns the preset answer; an empty answer acts as a cancelled
// dialog.
class FakeSaveDialog : public BinaryViewer::SaveDialog
{
  public:
    QString chooseFileName(const BinaryViewer::SaveRequest &request) override
    {
        requests.push_back(request);
        return answer;
    }
    QString answer;
    std::vector<BinaryViewer::SaveRequest> requests;
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

class BinaryViewerTest : public ::testing::Test
{
  protected:
    // The locale is pinned to US English so size text is predictable, and the fakes and temp
    // folder are set before the viewer is shown at 300 x 200.
    void SetUp() override
    {
        m_savedLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_TRUE(tempDir.isValid());
        viewer.setLinkOpener(&opener);
        viewer.setSaveDialog(&saveDialog);
        viewer.setTempFolder(tempDir.path());
        viewer.setTempFileRegistrar([this](const QString &path) { registered.append(path); });
        viewer.resize(300, 200);
        viewer.show();
    }

    // The locale saved in SetUp is restored because one test changes the process-wide default.
    void TearDown() override { QLocale::setDefault(m_savedLocale); }

    // angle is in eighths of a degree, so 120 is one wheel notch.
    void wheel(int angle)
    {
        const QPointF centre = QRectF(viewer.viewport()->rect()).center();
        QWheelEvent event(centre, viewer.viewport()->mapToGlobal(centre), QPoint(),
                          QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewer.viewport(), &event);
    }

    // Press and move report the button as held, and release reports no buttons, as real input
    // does.
    void mouse(QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, pos, viewer.viewport()->mapToGlobal(pos), button, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(viewer.viewport(), &event);
    }

    QTemporaryDir tempDir;
    FakeLinkOpener opener;
    FakeSaveDialog saveDialog;
    QStringList registered;
    // It is declared after the fakes and the folder, so it is destroyed before the objects it
    // points at.
    BinaryViewer viewer;

  private:
    QLocale m_savedLocale;
};

TEST_F(BinaryViewerTest, LargePictureIsFittedAndHintedWithFormatPixelsAndSize)
{
    // A one-bit, one-colour image keeps the PNG under 1234 bytes. Zeros then pad it to exactly
    // 1234, and 1234 / 1024 = 1.205 KB appears in the hint.
    QByteArray png = encode(640, 480, "PNG", QImage::Format_Mono);
    ASSERT_LT(png.size(), 1234);
    png.append(QByteArray(1234 - png.size(), '\0')); // readers stop at the end chunk

    viewer.showContent(png);

    EXPECT_EQ(viewer.objectName(), QStringLiteral("binaryViewer"));
    ASSERT_TRUE(viewer.isPicture());
    EXPECT_EQ(viewer.imageFormat(), ImageFormat::Png);
    EXPECT_EQ(viewer.shownImage().size(), QSize(640, 480));
    EXPECT_TRUE(viewer.isMouseZoomEnabled());
    EXPECT_TRUE(viewer.openAction()->isEnabled());
    EXPECT_TRUE(viewer.saveAction()->isEnabled());
    EXPECT_EQ(viewer.hintText(),
              QStringLiteral("Portable Network Graphics (png)\n640 x 480 pixels\nSize: 1.205 KB"));

    const QSize view = viewer.viewport()->size();
    // The fit must fill the viewport in one dimension and stay inside it in the other, so neither
    // scroll bar has any range.
    const QSize shown(qRound(640 * viewer.zoom()), qRound(480 * viewer.zoom()));
    EXPECT_LT(viewer.zoom(), 1.0);
    EXPECT_TRUE(shown.width() == view.width() || shown.height() == view.height())
        << shown.width() << "x" << shown.height() << " in " << view.width() << "x" << view.height();
    EXPECT_LE(shown.width(), view.width());
    EXPECT_LE(shown.height(), view.height());
    EXPECT_EQ(viewer.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(viewer.verticalScrollBar()->maximum(), 0);
}

TEST_F(BinaryViewerTest, SmallPictureIsShownAt100PercentUntilTheViewGetsSmaller)
{
    viewer.showContent(encode(50, 40, "PNG"));
    EXPECT_DOUBLE_EQ(viewer.zoom(), 1.0);

    // processEvents delivers the resize before the zoom is read. The 50-pixel-wide picture no
    // longer fits and is scaled down, though at 300 x 200 it was not scaled up.
    viewer.resize(40, 40);
    QCoreApplication::processEvents();
    ASSERT_LT(viewer.viewport()->width(), 50);
    EXPECT_LT(viewer.zoom(), 1.0);
    EXPECT_LE(qRound(50 * viewer.zoom()), viewer.viewport()->width());
}

TEST_F(BinaryViewerTest, WheelZoomsAndDragScrollsPicturesButNotIcons)
{
    viewer.showContent(encode(250, 180, "PNG"));
    ASSERT_DOUBLE_EQ(viewer.zoom(), 1.0);

    // Each notch multiplies the zoom by 1.25, so three notches give 1.953125. The 250-pixel width
    // then becomes about 488 pixels, wider than the viewport, which gives the horizontal bar a
    // range.
    wheel(120 * 3);
    EXPECT_NEAR(viewer.zoom(), 1.25 * 1.25 * 1.25, 1e-9);
    QScrollBar *horizontal = viewer.horizontalScrollBar();
    ASSERT_GT(horizontal->maximum(), 0);

    const int before = horizontal->value();
    // The drag is capped by the remaining range so the expected value is exact: moving the mouse
    // left by distance must scroll right by the same amount.
    const int distance = std::min(20, horizontal->maximum() - before);
    ASSERT_GT(distance, 0);
    const QPointF start(100, 60);
    mouse(QEvent::MouseButtonPress, start);
    mouse(QEvent::MouseMove, start - QPointF(distance, 0));
    mouse(QEvent::MouseButtonRelease, start - QPointF(distance, 0));
    EXPECT_EQ(horizontal->value(), before + distance);

    wheel(-120);
    EXPECT_NEAR(viewer.zoom(), 1.25 * 1.25, 1e-9);

    // An icon ignores the wheel: zoom is 1.0 after the picture's 1.5625 and stays there.
    viewer.showContent(kPdf);
    EXPECT_FALSE(viewer.isMouseZoomEnabled());
    wheel(120);
    EXPECT_DOUBLE_EQ(viewer.zoom(), 1.0);
}

TEST_F(BinaryViewerTest, ReadableFormatsAreShownAsPictures)
{
    struct Row {
        const char *name;
        QByteArray bytes;
        ImageFormat format;
        const char *extension;
        QSize size;
    };
    // TIFF is shown as a picture, but its content extension stays bin.
    const Row rows[] = {
        {"png", encode(7, 5, "PNG"), ImageFormat::Png, "png", {7, 5}},
        {"jpeg", encode(16, 8, "JPEG"), ImageFormat::Jpeg, "jpg", {16, 8}},
        {"bmp", encode(3, 9, "BMP"), ImageFormat::Bitmap, "bmp", {3, 9}},
        {"tiff", encode(6, 6, "TIFF"), ImageFormat::Tiff, "bin", {6, 6}},
        {"gif", tinyGif(), ImageFormat::Gif, "gif", {1, 1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        viewer.showContent(row.bytes);
        EXPECT_TRUE(viewer.isPicture());
        EXPECT_EQ(viewer.imageFormat(), row.format);
        EXPECT_EQ(viewer.contentExtension().toStdString(), row.extension);
        EXPECT_EQ(viewer.shownImage().size(), row.size);
    }
}

TEST_F(BinaryViewerTest, OtherContentShowsTheIconOfItsType)
{
    struct Row {
        const char *name;
        QByteArray bytes;
        FileType type;
        const char *hint;
    };
    // For rtf, photoshop and empty the hint starts with an empty type description. Sizes below
    // 1024 are in bytes, with the singular for one.
    const Row rows[] = {
        {"pdf", kPdf, FileType::Pdf, "Adobe Acrobat file (pdf)\nSize: 36 bytes"},
        {"xml", "<?xml version=\"1.0\"?><a/>", FileType::Xml, "XML file (xml)\nSize: 25 bytes"},
        {"rtf", "{\\rtf1\\ansi}", FileType::Rtf, " (bin)\nSize: 12 bytes"},
        {"text", "x", FileType::Unknown, "Unknown type (bin)\nSize: 1 byte"},
        {"empty", QByteArray(), FileType::Empty, " (bin)\nSize: 0 bytes"},
        // A picture format the reader does not know is still recognised by its signature.
        {"photoshop", QByteArray("8BPS\x00\x01", 6), FileType::Photoshop, " (bin)\nSize: 6 bytes"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        viewer.showContent(row.bytes);
        EXPECT_FALSE(viewer.isPicture());
        EXPECT_EQ(viewer.fileType(), row.type);
        EXPECT_EQ(viewer.hintText().toStdString(), row.hint);
        EXPECT_DOUBLE_EQ(viewer.zoom(), 1.0);
        EXPECT_FALSE(viewer.isMouseZoomEnabled());
        // QImage equality compares pixels, so the shown icon must match a fresh render of the
        // type's icon name.
        EXPECT_EQ(viewer.shownImage(),
                  FileTypeIcon::render(FileFormatIdentifier::fileTypeIconName(row.type)));
        EXPECT_TRUE(viewer.openAction()->isEnabled());
        EXPECT_TRUE(viewer.saveAction()->isEnabled());
    }
}

TEST_F(BinaryViewerTest, SizeInTheHintFollowsTheLocale)
{
    struct Row {
        QLocale locale;
        qsizetype size;
        const char *sizeText;
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // Below 1024 the size is in bytes with locale grouping. From 1024 it is divided by 1024 and
    // shown with three decimals: for example 1048575 / 1024 = 1023.999 KB, and 1536 / 1024 = 1.5
    // is written 1,500 KB in German. 1048576 switches to MB.
    const Row rows[] = {
        {english, 1023, "1,023 bytes"},     {english, 1024, "1.000 KB"},
        {english, 1048575, "1,023.999 KB"}, {english, 1048576, "1.000 MB"},
        {german, 1023, "1.023 bytes"},      {german, 1536, "1,500 KB"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.size);
        QLocale::setDefault(row.locale);
        viewer.showContent(QByteArray(row.size, 'x'));
        EXPECT_EQ(viewer.hintText().toStdString(),
                  std::string("Unknown type (bin)\nSize: ") + row.sizeText);
    }
}

TEST_F(BinaryViewerTest, ClearingDisablesTheActionsAndEmptiesTheView)
{
    viewer.showContent(encode(20, 20, "PNG"));
    viewer.clearContent();

    EXPECT_FALSE(viewer.hasContent());
    EXPECT_FALSE(viewer.isPicture());
    EXPECT_TRUE(viewer.content().isEmpty());
    EXPECT_TRUE(viewer.shownImage().isNull());
    EXPECT_TRUE(viewer.hintText().isEmpty());
    EXPECT_FALSE(viewer.openAction()->isEnabled());
    EXPECT_FALSE(viewer.saveAction()->isEnabled());
    // With nothing shown, opening returns false and never reaches the link opener.
    EXPECT_FALSE(viewer.openContent());
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(BinaryViewerTest, OpenWritesATempFileWithTheFittingExtensionRegistersAndOpensIt)
{
    struct Row {
        const char *name;
        QByteArray bytes;
        const char *extension;
    };
    const Row rows[] = {
        {"png", encode(4, 4, "PNG"), "png"},
        {"tiff", encode(4, 4, "TIFF"), "bin"},
        {"pdf", kPdf, "pdf"},
        {"empty", QByteArray(), "bin"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        opener.opened.clear();
        registered.clear();
        viewer.showContent(row.bytes);

        viewer.openAction()->trigger();

        ASSERT_EQ(opener.opened.size(), 1);
        const QString path = opener.opened.first();
        EXPECT_EQ(registered, QStringList{path});
        const QFileInfo info(path);
        EXPECT_EQ(info.absolutePath(), QDir(tempDir.path()).absolutePath());
        EXPECT_EQ(info.suffix().toStdString(), row.extension);
        EXPECT_EQ(readFile(path), row.bytes);
        // The unique name it was made from stays reserved until exit.
        const QString unique = path.chopped(info.suffix().size() + 1);
        EXPECT_TRUE(unique.endsWith(QStringLiteral(".tmp")));
        EXPECT_TRUE(QFileInfo::exists(unique));
    }
    // Four rows, each leaving its reserved name and its opened file, give 8 files.
    EXPECT_EQ(QDir(tempDir.path()).entryList(QDir::Files).size(), 8);
}

TEST_F(BinaryViewerTest, DoubleClickOpensOnlyNonEmptyContent)
{
    const QPointF centre = QRectF(viewer.viewport()->rect()).center();
    // Empty content keeps the open action enabled, but a double click on it opens nothing.
    viewer.showContent(QByteArray());
    mouse(QEvent::MouseButtonDblClick, centre);
    EXPECT_TRUE(opener.opened.isEmpty());

    viewer.showContent(kPdf);
    mouse(QEvent::MouseButtonDblClick, centre);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened.first().endsWith(QStringLiteral(".pdf")));
}

TEST_F(BinaryViewerTest, OpenThatCannotWriteReportsAndOpensNothing)
{
    QStringList errors;
    QObject::connect(&viewer, &BinaryViewer::errorOccurred,
                     [&errors](const QString &message) { errors.append(message); });
    // The folder does not exist, so the temp file cannot be written: one error follows, with no
    // registration and no opening.
    viewer.setTempFolder(tempDir.filePath(QStringLiteral("missing")));
    viewer.showContent(kPdf);

    EXPECT_FALSE(viewer.openContent());

    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(registered.isEmpty());
}

TEST_F(BinaryViewerTest, SaveOffersTheTypeFilterAndWritesTheChosenFile)
{
    struct Row {
        const char *name;
        QByteArray bytes;
        const char *typeFilter;
        const char *extension;
    };
    const Row rows[] = {
        {"png", encode(4, 4, "PNG"), "Portable Network Graphics (*.png)", "png"},
        {"tiff", encode(4, 4, "TIFF"), "Tagged Image File Format (*.bin)", "bin"},
        {"pdf", kPdf, "Adobe Acrobat file (*.pdf)", "pdf"},
        {"rtf", "{\\rtf1}", "(*.bin)", "bin"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        saveDialog.requests.clear();
        // The answer ends in .out and the bytes are read back from exactly that path, so the
        // viewer writes where the dialog says without adding a suffix.
        saveDialog.answer = tempDir.filePath(QString::fromLatin1(row.name) + ".out");
        viewer.showContent(row.bytes);

        viewer.saveAction()->trigger();

        ASSERT_EQ(saveDialog.requests.size(), 1u);
        const BinaryViewer::SaveRequest &request = saveDialog.requests.front();
        // All files comes first and the type's filter is preselected. rtf has an empty
        // description, so its filter is just (*.bin).
        const QStringList filters{QStringLiteral("All files (*)"),
                                  QString::fromLatin1(row.typeFilter)};
        EXPECT_EQ(request.nameFilters, filters);
        EXPECT_EQ(request.selectedFilter, filters.at(1));
        EXPECT_EQ(request.defaultSuffix.toStdString(), row.extension);
        EXPECT_EQ(readFile(saveDialog.answer), row.bytes);
    }
}

TEST_F(BinaryViewerTest, SaveCancelledOrFailingLeavesNoFile)
{
    QStringList errors;
    QObject::connect(&viewer, &BinaryViewer::errorOccurred,
                     [&errors](const QString &message) { errors.append(message); });
    viewer.showContent(kPdf);

    // An empty answer acts as a cancel: the result is false, with no error.
    saveDialog.answer.clear();
    EXPECT_FALSE(viewer.saveContent());
    EXPECT_TRUE(errors.isEmpty());

    // A path in a missing folder fails with one error. The temp folder stays empty, so neither a
    // file nor the missing folder is created.
    saveDialog.answer = tempDir.filePath(QStringLiteral("missing/out.pdf"));
    EXPECT_FALSE(viewer.saveContent());
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(QDir(tempDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(FileTypeIcon, EachTypeHasItsOwnPicture)
{
    // Fifteen names are each rendered at the default square size and compared with every earlier
    // icon, so no two may be alike.
    const char *names[] = {"UNSUPPORTED_GIF", "EMPTY_GIF", "FILE_PDF",       "FILE_DOC",
                           "FILE_XLS",        "FILE_PPT",  "FILE_RAR",       "FILE_MP3",
                           "FILE_WAV",        "FILE_7Z",   "FILE_BZ2",       "FILE_GZ",
                           "FILE_HTML",       "FILE_XML",  "FILE_ACCESS_OLE"};
    std::vector<QImage> icons;
    for (const char *name : names) {
        SCOPED_TRACE(name);
        const QImage icon = FileTypeIcon::render(QString::fromLatin1(name));
        EXPECT_EQ(icon.size(), QSize(FileTypeIcon::kDefaultSize, FileTypeIcon::kDefaultSize));
        for (const QImage &other : icons)
            EXPECT_NE(icon, other);
        icons.push_back(icon);
    }
    // An unknown name renders the same picture as UNSUPPORTED_GIF, the first in the list.
    EXPECT_EQ(FileTypeIcon::render(QStringLiteral("NO_SUCH_ICON")), icons.front());
}

} // namespace
} // namespace rowcrate
