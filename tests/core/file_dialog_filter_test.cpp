#include "core/file_dialog_filter.h"

#include <gtest/gtest.h>

namespace rowcrate
{
namespace
{

TEST(FileDialogFilter, ConvertsPairsToQtNameFilters)
{
    struct Row {
        const char *pipe;
        QStringList expected;
    };
    const Row rows[] = {
        {"All files (*.*)|*.*|Portable Network Graphics (*.png)|*.png",
         {"All files (*)", "Portable Network Graphics (*.png)"}},
        {"Text files|*.txt;*.csv", {"Text files (*.txt *.csv)"}},
        // The label's pattern list is what Qt matches by, so it follows the pattern field.
        {"Pictures (*.png)|*.png;*.jpg", {"Pictures (*.png *.jpg)"}},
        {"Tab separated (tab)|*.tsv", {"Tab separated (tab) (*.tsv)"}},
        {" (*.bin)|*.bin", {"(*.bin)"}},
        {"Text|*.txt|Dangling", {"Text (*.txt)"}},
        {"", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pipe);
        EXPECT_EQ(toQtNameFilters(QString::fromUtf8(row.pipe)), row.expected);
    }
}

} // namespace
} // namespace rowcrate
