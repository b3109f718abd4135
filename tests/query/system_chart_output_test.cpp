#include "query/widgets/system_chart_output.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace rowcrate;

namespace
{

// A name typed without an extension gets the one of the file type chosen in the dialog, so the
// file is found again by its kind (and an existing one of that name is asked about).
TEST(SystemChartOutputTest, ANameWithoutExtensionGetsTheChosenTypes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char *filter; // picked in the type box, as the user would; null: left as offered
        const char *typed;
        const char *expected;
    } cases[] = {
        {nullptr, "chart", "chart.png"},
        {"SVG drawing (*.svg)", "chart", "chart.svg"},
        {"PNG picture (*.png)", "chart", "chart.png"},
        {"SVG drawing (*.svg)", "chart.v2.png", "chart.v2.png"},
    };
    for (const auto &c : cases) {
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (c.filter) {
                auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
                ASSERT_NE(types, nullptr);
                const int index = types->findText(QString::fromLatin1(c.filter));
                ASSERT_GE(index, 0);
                types->setCurrentIndex(index);
                Q_EMIT types->activated(index);
                Q_EMIT types->textActivated(types->itemText(index));
            }
            dialog->selectFile(dir.filePath(QString::fromLatin1(c.typed)));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const QString path = SystemChartOutput().saveFileName(
            nullptr, dir.filePath(QStringLiteral("suggested.png")));
        EXPECT_EQ(QDir::cleanPath(path).toStdString(),
                  QDir::cleanPath(dir.filePath(c.expected)).toStdString())
            << c.typed << " with " << (c.filter ? c.filter : "the offered type");
    }
}

} // namespace
