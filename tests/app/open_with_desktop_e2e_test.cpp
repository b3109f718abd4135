// Handing a file to the desktop from the real viewer when no program is registered for it:
// the user is told why nothing opened.

#include "query/widgets/binary_viewer.h"
#include "support/viewer_harness.h"

#include <QAction>
#include <QBuffer>
#include <QImage>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

// Builds a real 4×4 red PNG in memory, so the Graphic field holds bytes the viewer treats as a
// picture. The QBuffer writes straight into the returned array.
QByteArray pngPicture()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class OpenWithDesktopE2eTest : public ViewerHarness
{
};

} // namespace

TEST_F(OpenWithDesktopE2eTest, TheImageViewersOpenWithNoProgramShowsTheReason)
{
    // The table has String, Graphic and AutoInc fields; the picture sits in column 1, which is the
    // cell clicked below.
    MemoryTable table;
    table.setFields({FieldDef::of("name", FieldType::String, 10),
                     FieldDef::of("picture", FieldType::Graphic),
                     FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)});
    const qsizetype r = table.appendRow();
    table.setText(r, 0, u"lamp");
    table.setBytes(r, 1, pngPicture());
    start();
    QueryWindow *w = openWindow(writeTablePackage(QStringLiteral("pictures.rcb"), table));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->dataSet(1).has_value());
    // Selecting row 0, column 1 of the second data set loads the picture into the binary viewer,
    // which enables its open action.
    clickGridCell(w->dataSet(1)->view, 0, 1);
    ASSERT_TRUE(w->binaryViewer()->openAction()->isEnabled());

    // The fake desktop is set to fail with NoAssociation. Messages are cleared so that only the
    // box caused by the trigger is counted.
    desktop.otherwise = ShellError::NoAssociation;
    messages.shown.clear();
    w->binaryViewer()->openAction()->trigger();
    ASSERT_EQ(messages.shown.size(), 1);
    ASSERT_FALSE(desktop.opened.isEmpty()) << "the picture went to the desktop";
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown[0].firstText, "Failed to open link");
    // The error text must name the file the viewer handed to the desktop and end with the shared
    // reason text for a missing association.
    EXPECT_TRUE(messages.shown[0].secondText.contains(desktop.opened.last()));
    EXPECT_TRUE(
        messages.shown[0].secondText.endsWith(ShellHelpers::reasonText(ShellError::NoAssociation)));
}
