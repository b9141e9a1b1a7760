/*
 * Checks reading and writing the filter pattern files. Reading returns the raw bytes up to
 * kFilterTextMax. Writing replaces the whole file, keeps its permission bits and leaves no
 * temporary file, and failures are reported by kind. It also checks that line ends are detected,
 * removed for the edit field and restored unchanged on the way back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "settings/filter_files.h"
#include "support/temp_dir.h"

namespace melder {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

TEST(FilterFiles, ReadingKeepsTheBytesAndStopsAt4095) {
    TempDir dir;
    const std::string path = dir.File("melder.abs");
    EXPECT_EQ(ReadFilterFile(path), "");  // missing file: empty text
    WriteBytes(path, std::string("*spam*\r\n*m\xFCller*\r\n", 19));
    EXPECT_EQ(ReadFilterFile(path), std::string("*spam*\r\n*m\xFCller*\r\n", 19));
    WriteBytes(path, std::string(5000, 'x'));
    // A 5000-byte file yields only its first kFilterTextMax bytes, the 4095 of the test name.
    EXPECT_EQ(ReadFilterFile(path).size(), kFilterTextMax);
}

TEST(FilterFiles, WritingReplacesTheFileExactlyAndKeepsItsMode) {
    TempDir dir;
    const std::string path = dir.File("melder.thm");
    WriteBytes(path, "old text that is longer");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(WriteFilterFile(path, "a\r\nb"), FilterWriteResult::Ok);
    EXPECT_EQ(ReadBytes(path), "a\r\nb");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Only the permission bits are compared; the 0640 set before the write must survive the
    // replacement.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(WriteFilterFile(path, ""), FilterWriteResult::Ok);
    EXPECT_EQ(ReadBytes(path), "");
    // Nothing of the temporary file is left behind.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(FilterFiles, WriteFailuresAreTold) {
    TempDir dir;
    // A missing parent folder fails already at opening, which is reported apart from a failed
    // write.
    EXPECT_EQ(WriteFilterFile(dir.File("missing/melder.abs"), "x"), FilterWriteResult::OpenFailed);
    // A directory in the file's place cannot be replaced.
    ASSERT_EQ(mkdir(dir.File("taken").c_str(), 0700), 0);
    EXPECT_EQ(WriteFilterFile(dir.File("taken"), "x"), FilterWriteResult::WriteFailed);
}

TEST(FilterFiles, LineEndsSurviveTheEditField) {
    struct Case {
        std::string file;
        LineEnd lineEnd;
        std::string edit;
    } cases[] = {
        {"a\r\nb\r\n", LineEnd::CrLf, "a\nb\n"},
        {"a\r\nb", LineEnd::CrLf, "a\nb"},
        {"a\nb\n", LineEnd::Lf, "a\nb\n"},
        {"single", LineEnd::CrLf, "single"},
        {"", LineEnd::CrLf, ""},
        {"\r\n\r\n", LineEnd::CrLf, "\n\n"},
    };
    for (const Case& c : cases) {
        // Text without any line end, and empty text, counts as CrLf, so converting back leaves it
        // unchanged; only an LF-only file keeps LF.
        EXPECT_EQ(DetectLineEnd(c.file), c.lineEnd) << c.file;
        EXPECT_EQ(ToEditText(c.file), c.edit) << c.file;
        EXPECT_EQ(FromEditText(c.edit, c.lineEnd), c.file) << c.file;
    }
    // Typed lines get the Windows line ends the other readers expect.
    EXPECT_EQ(FromEditText("x\ny", LineEnd::CrLf), "x\r\ny");
}

}  // namespace
}  // namespace melder
