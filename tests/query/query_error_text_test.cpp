/*
 * Checks that `cleanQueryErrorText` strips the engine's prefixes wherever they occur and trims
 * whitespace and control characters from both ends.
 */
#include "query/query_error_text.h"

#include <gtest/gtest.h>

using namespace rowcrate;

TEST(QueryErrorText, RemovesEnginePrefixesAndTrims)
{
    // The matching is case-sensitive, so "nxquery:" stays. The removal happens in a single pass:
    // dropping the inner "nxQuery:" joins the text into a "NexusDB:" prefix that is then kept.
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"nxQuery: Table ds9 not found", "Table ds9 not found"},
        {"NexusDB: nxQuery: Syntax error\r\n", "Syntax error"},
        {"\t\x01 near NexusDB:\"x\" nxQuery:\x02", "near \"x\""},
        {"nxquery: kept, wrong case", "nxquery: kept, wrong case"},
        {"NexusnxQuery:DB: nested", "NexusDB: nested"},
        {" \r\n ", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cleanQueryErrorText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out))
            << c.in;
}
