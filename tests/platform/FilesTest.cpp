/*
 * Checks how FileAddress turns a path into a file address, with one table for Windows and one for
 * other systems because the two escape differently. An empty result means that no address can be
 * made from the path. Outside Windows it also checks that ProgramFolder finds the folder of the
 * running test and that PackagedTranslationFolders returns nothing there.
 */
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace orvanta::platform {
namespace {

namespace fs = std::filesystem;

struct AddressCase {
    // Used as the suffix of the test's name and printed when a case fails.
    const char* name;
    const char* path;
    const char* address;  // empty: none can be made
};

void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.name; }

class FileAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(FileAddressTest, NamesTheFileAsTheViewerReadsIt)
{
    EXPECT_EQ(FileAddress(GetParam().path), GetParam().address);
}

#ifdef _WIN32
// Windows escapes what an address cannot hold and leaves the Japanese as it
// is: hh.exe would read UTF-8 escapes in the ANSI code page.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileAddressTest,
    testing::Values(AddressCase{"Installed", "C:\\Program Files\\Orvanta\\orvanta.pdf",
                                "file:///C:/Program%20Files/Orvanta/orvanta.pdf"},
                    AddressCase{"Portable", "C:\\ポータブル 版\\計算 ツール\\orvanta.pdf",
                                "file:///C:/ポータブル%20版/計算%20ツール/orvanta.pdf"},
                    AddressCase{"ForwardSlashes", "C:/ポータブル 版/orvanta.pdf",
                                "file:///C:/ポータブル%20版/orvanta.pdf"},
                    AddressCase{"Marks", "C:\\a#b\\c%d\\orvanta.pdf",
                                "file:///C:/a%23b/c%25d/orvanta.pdf"},
                    AddressCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<AddressCase>& info) { return info.param.name; });
#else
// Here text beyond ASCII is written as its escaped UTF-8 bytes, so ポ becomes %E3%83%9D. Blank, #,
// %, ? and + are escaped too, while slashes, ~, _ and the dot stay. A relative path gives no
// address.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileAddressTest,
    testing::Values(
        AddressCase{"Installed", "/usr/share/doc/orvanta/orvanta.pdf",
                    "file:///usr/share/doc/orvanta/orvanta.pdf"},
        AddressCase{"Portable", "/opt/ポータブル 版/計算 ツール/orvanta.pdf",
                    "file:///opt/%E3%83%9D%E3%83%BC%E3%82%BF%E3%83%96%E3%83%AB%20%E7%89%88/"
                    "%E8%A8%88%E7%AE%97%20%E3%83%84%E3%83%BC%E3%83%AB/orvanta.pdf"},
        AddressCase{"Marks", "/a#b/c%d/e?f/g+h~i_j.pdf", "file:///a%23b/c%25d/e%3Ff/g%2Bh~i_j.pdf"},
        AddressCase{"Relative", "docs/orvanta.pdf", ""}, AddressCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

// The folder that the build put this test program into.
TEST(ProgramFolder, IsTheFolderOfTheRunningProgram)
{
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    // Compares the folders themselves and not their spelling, so a symbolic link on the way does
    // not fail the test.
    EXPECT_TRUE(fs::equivalent(folder, ORVANTA_TEST_PROGRAM_FOLDER)) << folder;
}

TEST(PackagedTranslationFolders, AreNoneBesideTheToolkitsOwn)
{
    EXPECT_TRUE(PackagedTranslationFolders().empty());
}
#endif

}  // namespace
}  // namespace orvanta::platform
