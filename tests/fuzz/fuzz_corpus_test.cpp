/*
 * Replays every stored input of each fuzz target through its FuzzEntries function as an ordinary
 * test. kTargets pairs each target's name with its entry function. The name is also the subfolder
 * read under tests/fuzz/corpus and tests/fuzz/crashers. An input passes just by returning, so a
 * crash or sanitizer report fails the run. Each target must contribute at least one stored file.
 */
#include "support/fuzz_entries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

using rowcrate::test::FuzzEntries;

namespace
{

struct Target {
    const char *name;
    void (*entry)(const uint8_t *, size_t);
};

// The fuzz targets' corpora and former crashers, replayed on every test run so that a fixed
// fault stays fixed in the ordinary (and the sanitizer) build.
const Target kTargets[] = {
    {"recordStream", FuzzEntries::recordStream},
    {"packageReader", FuzzEntries::packageReader},
    {"fileFormatIdentifier", FuzzEntries::fileFormatIdentifier},
    {"columnLayout", FuzzEntries::columnLayout},
    {"currentStatement", FuzzEntries::currentStatement},
    {"sqlTokenizer", FuzzEntries::sqlTokenizer},
    {"xlsStringTable", FuzzEntries::xlsStringTable},
    {"tableFile", FuzzEntries::tableFile},
    {"zipDirectory", FuzzEntries::zipDirectory},
};

} // namespace

TEST(FuzzCorpus, EveryStoredInputRunsClean)
{
    const QDir root(QStringLiteral(ROWCRATE_SOURCE_DIR "/tests/fuzz"));
    for (const Target &target : kTargets) {
        int inputs = 0;
        // Inputs from both folders count toward one total, so a target needs files in only one of
        // them to pass the final check.
        for (const char *kind : {"corpus", "crashers"}) {
            QDirIterator it(root.filePath(QStringLiteral("%1/%2").arg(kind, target.name)),
                            QDir::Files);
            while (it.hasNext()) {
                QFile file(it.next());
                ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
                const QByteArray input = file.readAll();
                // The trace names the file in any gtest failure raised while the entry runs.
                SCOPED_TRACE(file.fileName().toStdString());
                target.entry(reinterpret_cast<const uint8_t *>(input.constData()),
                             size_t(input.size()));
                ++inputs;
            }
        }
        EXPECT_GT(inputs, 0) << target.name << " has a corpus";
    }
}
