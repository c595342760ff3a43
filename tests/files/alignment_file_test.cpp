#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "file_size_limit.h"
#include "velkaro/files/alignment_file.h"

namespace {

namespace fs = std::filesystem;
using velkaro::files::AlignmentRecords;
using velkaro::files::FileError;
using velkaro::files::ReadAlignmentFile;
using velkaro::files::WriteAlignmentFile;

class AlignmentFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() /
                   ("velkaro-files-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    static std::string Contents(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Put(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::size_t EntriesInFolder() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()));
    }

    fs::path m_folder;
    const AlignmentRecords m_example{"5500", "10", "1,87", "21", "0"};
};

TEST_F(AlignmentFileTest, WritesThenReadsBack)
{
    const fs::path file = m_folder / "boat.pmd";
    WriteAlignmentFile(file, m_example);
    EXPECT_EQ(fs::file_size(file), 33u);
    EXPECT_EQ(ReadAlignmentFile(file), m_example);
    EXPECT_EQ(EntriesInFolder(), 1u) << "no temporary file may be left behind";
}

TEST_F(AlignmentFileTest, ReplacesAnExistingFileWithoutAsking)
{
    const fs::path file = m_folder / "boat.pmd";
    Put(file, std::string(100, 'x'));
    WriteAlignmentFile(file, m_example);
    EXPECT_EQ(ReadAlignmentFile(file), m_example);
    EXPECT_EQ(fs::file_size(file), 33u);
}

TEST_F(AlignmentFileTest, CannotCreateInAMissingFolder)
{
    const fs::path file = m_folder / "no-such-folder" / "boat.pmd";
    try {
        WriteAlignmentFile(file, m_example);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + file.string());
    }
}

TEST_F(AlignmentFileTest, CannotCreateOverAFolder)
{
    EXPECT_THROW(WriteAlignmentFile(m_folder, m_example), FileError);
}

// A save that fails while writing must leave the old file untouched and no
// temporary file behind. The file size limit makes the write fail even for root.
TEST_F(AlignmentFileTest, FailedWriteLeavesTheOldFileIntact)
{
    const fs::path file = m_folder / "boat.pmd";
    const std::string old = "old contents that must survive";
    Put(file, old);

    bool failed = false;
    {
        const velkaro::testing_support::FileSizeLimit limit(10);
        ASSERT_TRUE(limit.active());
        try {
            WriteAlignmentFile(file, m_example);
        } catch (const FileError& e) {
            failed = std::string(e.what()) == "Cannot create file " + file.string();
        }
    }

    EXPECT_TRUE(failed);
    EXPECT_EQ(Contents(file), old);
    EXPECT_EQ(EntriesInFolder(), 1u);
}

TEST_F(AlignmentFileTest, CannotOpenAMissingFile)
{
    const fs::path file = m_folder / "missing.pmd";
    try {
        ReadAlignmentFile(file);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + file.string());
    }
}

TEST_F(AlignmentFileTest, CannotOpenAFolder)
{
    EXPECT_THROW(ReadAlignmentFile(m_folder), FileError);
}

TEST_F(AlignmentFileTest, DamagedFileNamesFileAndRecord)
{
    const fs::path file = m_folder / "cut.pmd";
    Put(file, std::string("\x04\x00\x00\x00" "5500" "\x02\x00\x00\x00" "1", 13));
    try {
        ReadAlignmentFile(file);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot load alignment file " + file.string() + ": record 2 is cut short");
    }
}

}  // namespace
