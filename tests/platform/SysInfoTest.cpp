/*
 * Checks the reading of registry values and the start of the system information tool against a
 * registry held in maps and launchers that start no process. GetKeyValue opens a key, queries one
 * value into a buffer of 1024 bytes and closes the key; the first table fixes which bytes become
 * which text. StartSysInfo builds on it: the first value names the tool itself, and if that value
 * is not read, a second one names a folder to look in. The fakes record their calls, and the tests
 * compare those records with the expected order, arguments and results.
 */
#include "platform/SysInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace orvanta::platform {
namespace {

// Types for which GetKeyValue gives no text, whatever bytes are stored.
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegExpandSz = 2;
constexpr std::uint32_t kRegMultiSz = 7;
constexpr std::uint32_t kRegQword = 11;
constexpr long kErrorAccessDenied = 5;
constexpr long kErrorInvalidHandle = 6;
// KEY_SET_VALUE, KEY_CREATE_SUB_KEY, KEY_CREATE_LINK.
constexpr std::uint32_t kWriteRights = 0x2 | 0x4 | 0x20;

// The bytes are kept just as stored. Nothing adds a terminator, so a test can also hold a text
// without one.
struct StoredValue {
    std::uint32_t type = kRegSz;
    std::vector<unsigned char> data;
};

// Takes the whole string, inner NULs included. A literal with a NUL inside must therefore come as
// a std::string with its length, as in std::string("abc\0def\0", 8); a plain literal would stop at
// the first NUL.
StoredValue Raw(std::uint32_t type, const std::string& bytes)
{
    return StoredValue{type, std::vector<unsigned char>(bytes.begin(), bytes.end())};
}

// A REG_SZ as the registry stores it, with its terminating NUL.
StoredValue Sz(const std::string& text) { return Raw(kRegSz, text + std::string(1, '\0')); }

// The lowest byte comes first: 05 01 00 00 is 0x105, which is 261.
StoredValue Dword(std::vector<unsigned char> bytes)
{
    return StoredValue{kRegDword, std::move(bytes)};
}

using Keys = std::map<std::string, std::map<std::string, StoredValue>>;

// Behaves like advapi32 for a user who is not an administrator (write rights
// refused) and records every call.
class FakeRegistry final : public Registry {
public:
    struct OpenCall {
        std::uint32_t root;
        std::string subKey;
        std::uint32_t options;
        std::uint32_t access;
    };
    struct QueryCall {
        std::string valueName;
        // The size passed in, noted before QueryValue overwrites it with the size of the value.
        std::uint32_t offeredSize;
        bool bufferWasZero;
    };

    explicit FakeRegistry(Keys keys = {}, std::set<std::string> files = {})
        : m_keys(std::move(keys)), m_files(std::move(files))
    {
    }

    long OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t options,
                 std::uint32_t access, Key* key) override
    {
        // Noted before any check, so attempts that fail are in the list too. The root is recorded
        // but plays no part in the lookup; tests that care about it look at Opens().
        m_opens.push_back({root, subKey, options, access});
        // One write right among others is enough for a refusal. The read access 0x20019 shares no
        // bit with 0x26 and passes.
        if ((access & kWriteRights) != 0) {
            return kErrorAccessDenied;
        }
        if (m_keys.count(subKey) == 0) {
            return kErrorFileNotFound;
        }
        // A new number for each open, so a handle that was closed before is never mistaken for a
        // later one.
        const Key handle = m_nextHandle++;
        m_openHandles[handle] = subKey;
        *key = handle;
        return kErrorSuccess;
    }

    long QueryValue(Key key, const std::string& valueName, std::uint32_t* type, unsigned char* data,
                    std::uint32_t* size) override
    {
        // Has to run before the buffer is filled. It reads *size bytes, so data must really be
        // that long.
        m_queries.push_back({valueName, *size, std::all_of(data, data + *size, [](unsigned char b) {
                                 return b == 0;
                             })});
        const auto handle = m_openHandles.find(key);
        if (handle == m_openHandles.end()) {
            return kErrorInvalidHandle;
        }
        // Cannot miss: a handle is given out only for a key that is in m_keys, and m_keys does not
        // change afterwards.
        const auto& values = m_keys.at(handle->second);
        const auto value = values.find(valueName);
        if (value == values.end()) {
            return kErrorFileNotFound;
        }
        const std::vector<unsigned char>& bytes = value->second.data;
        // A value of exactly the offered size still fits. A longer one leaves the buffer untouched
        // and reports the size it would need.
        if (bytes.size() > *size) {
            *size = static_cast<std::uint32_t>(bytes.size());
            return kErrorMoreData;
        }
        // Bytes after the value keep what the caller put there, so a text without a terminator
        // ends properly only in a buffer zeroed beforehand.
        std::copy(bytes.begin(), bytes.end(), data);
        *type = value->second.type;
        *size = static_cast<std::uint32_t>(bytes.size());
        return kErrorSuccess;
    }

    void CloseKey(Key key) override
    {
        // Counts a close of a handle that is not open, be it a second close or one after a failed
        // open.
        if (m_openHandles.erase(key) == 0) {
            ++m_badCloses;
        }
    }

    bool FileExists(const std::string& path) override
    {
        m_fileTests.push_back(path);
        // Compares the path exactly, including upper and lower case, unlike a Windows file system.
        return m_files.count(path) != 0;
    }

    const std::vector<OpenCall>& Opens() const { return m_opens; }
    const std::vector<QueryCall>& Queries() const { return m_queries; }
    const std::vector<std::string>& FileTests() const { return m_fileTests; }
    // Also true if no key was ever opened.
    bool AllKeysClosedOnce() const { return m_openHandles.empty() && m_badCloses == 0; }
    bool Opened(const std::string& subKey) const
    {
        return std::any_of(m_opens.begin(), m_opens.end(),
                           [&](const OpenCall& call) { return call.subKey == subKey; });
    }

private:
    Keys m_keys;
    std::set<std::string> m_files;
    std::vector<OpenCall> m_opens;
    std::vector<QueryCall> m_queries;
    std::vector<std::string> m_fileTests;
    std::map<Key, std::string> m_openHandles;
    // Starts above zero, so a key variable left at zero does not pass for an open handle.
    Key m_nextHandle = 0x100;
    int m_badCloses = 0;
};

// Like a real launcher, it cannot start an empty program.
class FakeLauncher final : public Launcher {
public:
    explicit FakeLauncher(bool succeeds = true) : m_succeeds(succeeds) {}

    bool Start(const Command& command) override
    {
        // Recorded whether or not the start succeeds, so tests can see failed attempts.
        m_starts.push_back(command);
        return m_succeeds && !command.program.empty();
    }

    std::vector<std::string> Programs() const
    {
        std::vector<std::string> programs;
        for (const Command& command : m_starts) {
            programs.push_back(command.program);
        }
        return programs;
    }
    const std::vector<Command>& Starts() const { return m_starts; }

private:
    bool m_succeeds;
    std::vector<Command> m_starts;
};

const std::string kTestKey = "SOFTWARE\\Orvanta Test";

// ---- GetKeyValue ----------------------------------------------------------

struct GetKeyValueCase {
    const char* name;
    std::optional<StoredValue> value;  // none: the key exists without the value
    KeyValueStatus expectedStatus;
    // None can go together with the status Read: the value was there, but its type has no text
    // form.
    std::optional<std::string> expectedText;
};

void PrintTo(const GetKeyValueCase& c, std::ostream* os) { *os << c.name; }

class GetKeyValueTest : public testing::TestWithParam<GetKeyValueCase> {};

TEST_P(GetKeyValueTest, ReadsTheValueAsDescribed)
{
    const GetKeyValueCase& c = GetParam();
    // The key exists in each case, so NotRead here comes from the query and not from the open.
    Keys keys{{kTestKey, {}}};
    if (c.value) {
        keys[kTestKey]["Value"] = *c.value;
    }
    FakeRegistry registry(keys);

    const KeyValue read = GetKeyValue(registry, kHkeyLocalMachine, kTestKey, "Value");
    EXPECT_EQ(read.status, c.expectedStatus);
    EXPECT_EQ(read.text, c.expectedText);
    EXPECT_TRUE(registry.AllKeysClosedOnce());
}

// With its NUL this takes 1024 bytes and just fills the buffer. One character more makes 1025,
// which the fake answers with kErrorMoreData.
const std::string kText1023(1023, 'x');
constexpr auto kRead = KeyValueStatus::Read;
constexpr auto kNotRead = KeyValueStatus::NotRead;
constexpr auto kUnterminated = KeyValueStatus::Unterminated;

// The cases near 1024 bytes mark the limits. 1023 characters and a NUL are read; 1024 and a NUL do
// not fit and count as NotRead; 1024 bytes without any NUL fit but leave no zero in the buffer,
// which gives Unterminated, for binary data as well as for text. A number is read as signed, so
// four bytes FF give -1 and 00 00 00 80 gives -2147483648. Expandable text is neither expanded nor
// returned.
INSTANTIATE_TEST_SUITE_P(
    Values, GetKeyValueTest,
    testing::Values(
        GetKeyValueCase{"TextWithBlanks", Sz("C:\\Program Files\\Tools\\msinfo32.exe"), kRead,
                        "C:\\Program Files\\Tools\\msinfo32.exe"},
        GetKeyValueCase{"EmptyText", Sz(""), kRead, ""},
        GetKeyValueCase{"TextEndsAtFirstNul", Raw(kRegSz, std::string("abc\0def\0", 8)), kRead,
                        "abc"},
        // Stored without a terminator: the zeroed buffer ends it.
        GetKeyValueCase{"TextWithoutTerminator", Raw(kRegSz, "abc"), kRead, "abc"},
        GetKeyValueCase{"TextFillingTheBufferWithItsNul", Sz(kText1023), kRead, kText1023},
        GetKeyValueCase{"TextOneByteTooLong", Sz(std::string(1024, 'x')), kNotRead, std::nullopt},
        GetKeyValueCase{"TextOf1100Characters", Sz(std::string(1100, 'x')), kNotRead, std::nullopt},
        GetKeyValueCase{"Dword261", Dword({0x05, 0x01, 0x00, 0x00}), kRead, "261"},
        GetKeyValueCase{"DwordAllOnesIsMinusOne", Dword({0xFF, 0xFF, 0xFF, 0xFF}), kRead, "-1"},
        GetKeyValueCase{"DwordSignBitOnly", Dword({0x00, 0x00, 0x00, 0x80}), kRead, "-2147483648"},
        GetKeyValueCase{"DwordLargestPositive", Dword({0xFF, 0xFF, 0xFF, 0x7F}), kRead,
                        "2147483647"},
        GetKeyValueCase{"DwordZero", Dword({0x00, 0x00, 0x00, 0x00}), kRead, "0"},
        GetKeyValueCase{"BinaryGivesNoText", Raw(kRegBinary, "\x01\x02"), kRead, std::nullopt},
        GetKeyValueCase{"ExpandableTextGivesNoText",
                        StoredValue{kRegExpandSz, Sz("%SystemRoot%\\x.exe").data}, kRead,
                        std::nullopt},
        GetKeyValueCase{"MultiTextGivesNoText", Raw(kRegMultiSz, std::string("a\0b\0\0", 5)), kRead,
                        std::nullopt},
        GetKeyValueCase{"QwordGivesNoText",
                        Raw(kRegQword, std::string("\x05\x01\x00\x00\x00\x00\x00\x00", 8)), kRead,
                        std::nullopt},
        GetKeyValueCase{"MissingValue", std::nullopt, kNotRead, std::nullopt},
        // An error, not a missing value, and the key is closed all the same.
        GetKeyValueCase{"TextFillingTheBufferWithoutNul", Raw(kRegSz, std::string(1024, 'x')),
                        kUnterminated, std::nullopt},
        GetKeyValueCase{"BinaryFillingTheBufferWithoutNul",
                        Raw(kRegBinary, std::string(1024, '\xFF')), kUnterminated, std::nullopt}),
    [](const testing::TestParamInfo<GetKeyValueCase>& info) { return info.param.name; });

TEST(GetKeyValue, MissingKeyIsNotReadWithoutQueryOrClose)
{
    FakeRegistry registry;

    const KeyValue read = GetKeyValue(registry, kHkeyLocalMachine, kTestKey, "Value");
    EXPECT_EQ(read.status, KeyValueStatus::NotRead);
    EXPECT_EQ(read.text, std::nullopt);
    // No handle was obtained, so there is nothing to query, and a close would count as a bad one.
    EXPECT_TRUE(registry.Queries().empty());
    EXPECT_TRUE(registry.AllKeysClosedOnce());
}

TEST(GetKeyValue, OpensReadOnlyWithTheCallersKeyAndAZeroedBufferOf1024Bytes)
{
    // Differs from the root that StartSysInfo uses, so a root fixed inside GetKeyValue would be
    // noticed.
    const std::uint32_t currentUser = 0x80000001;
    FakeRegistry registry({{kTestKey, {{"Value", Sz("text")}}}});

    ASSERT_EQ(GetKeyValue(registry, currentUser, kTestKey, "Value").status, KeyValueStatus::Read);
    ASSERT_EQ(registry.Opens().size(), 1u);
    EXPECT_EQ(registry.Opens()[0].root, currentUser);
    EXPECT_EQ(registry.Opens()[0].subKey, kTestKey);
    EXPECT_EQ(registry.Opens()[0].options, 0u);
    EXPECT_EQ(registry.Opens()[0].access, 0x20019u);  // KEY_READ
    ASSERT_EQ(registry.Queries().size(), 1u);
    EXPECT_EQ(registry.Queries()[0].valueName, "Value");
    EXPECT_EQ(registry.Queries()[0].offeredSize, 1024u);
    EXPECT_TRUE(registry.Queries()[0].bufferWasZero);
}

// ---- StartSysInfo ---------------------------------------------------------

const std::string kToolPath =
    "C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe";
const std::string kFolder = "C:\\Program Files\\Shared Tools";
// The path StartSysInfo has to build from the folder. The fake compares it exactly, so the
// backslash and the capitals matter.
const std::string kFolderTool = kFolder + "\\MSINFO32.EXE";

struct StartCase {
    const char* name;
    Keys keys;
    // Whether kFolderTool is among the fake's files.
    bool toolInFolder;
    bool launcherSucceeds;
    bool expectedResult;
    // The programs handed to the launcher, started or not. {""} stands for one attempt with an
    // empty program, {} for no attempt.
    std::vector<std::string> expectedStarts;
    std::vector<std::string> expectedFileTests;
    // Whether the second key was tried at all; also true in NeitherKey, where opening it fails.
    bool secondKeyRead;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

Keys WithFirst(std::optional<StoredValue> path, Keys keys = {})
{
    // operator[] creates the key even without a value, which separates "value missing" from "key
    // missing". The keys passed in are kept, so WithFirst and WithSecond can be nested.
    keys[kMsinfoKey];
    if (path) {
        keys[kMsinfoKey][kMsinfoPathValue] = *path;
    }
    return keys;
}

Keys WithSecond(StoredValue folder, Keys keys = {})
{
    keys[kSharedToolsLocationKey][kSharedToolsLocationValue] = std::move(folder);
    return keys;
}

class StartSysInfoTest : public testing::TestWithParam<StartCase> {};

TEST_P(StartSysInfoTest, FindsAndStartsTheTool)
{
    const StartCase& c = GetParam();
    std::set<std::string> files;
    if (c.toolInFolder) {
        files.insert(kFolderTool);
    }
    FakeRegistry registry(c.keys, files);
    FakeLauncher launcher(c.launcherSucceeds);

    EXPECT_EQ(StartSysInfo(registry, launcher), c.expectedResult);
    EXPECT_EQ(launcher.Programs(), c.expectedStarts);
    for (const Command& command : launcher.Starts()) {
        // The tool is started without arguments, wherever its path came from.
        EXPECT_TRUE(command.args.empty());
    }
    EXPECT_EQ(registry.FileTests(), c.expectedFileTests);
    EXPECT_EQ(registry.Opened(kSharedToolsLocationKey), c.secondKeyRead);
    EXPECT_TRUE(registry.AllKeysClosedOnce());
}

// What the first value gives decides the way. If it is read, it is used as it stands, and the
// second key stays closed even when the start fails; binary data is read without text, so the
// launcher gets an empty program and refuses. If it is not read, because the key or value is
// missing or 1101 bytes do not fit in 1024, the second folder is tried, with a file test before
// the start. An unterminated value ends the search at once, from either key.
INSTANTIATE_TEST_SUITE_P(
    Paths, StartSysInfoTest,
    testing::Values(
        StartCase{"FirstValueStartedUnchangedWithoutFileTest",
                  WithFirst(Sz(kToolPath), WithSecond(Sz(kFolder))),
                  true,
                  true,
                  true,
                  {kToolPath},
                  {},
                  false},
        StartCase{"FirstValueStartFailsAndSecondKeyIsNotTried",
                  WithFirst(Sz(kToolPath), WithSecond(Sz(kFolder))),
                  true,
                  false,
                  false,
                  {kToolPath},
                  {},
                  false},
        StartCase{"FirstValueOfOtherTypeStartsNothingUsable",
                  WithFirst(Raw(kRegBinary, "\x01\x02"), WithSecond(Sz(kFolder))),
                  true,
                  true,
                  false,
                  {""},
                  {},
                  false},
        StartCase{"FirstValueWithoutNulEndsAtOnce",
                  WithFirst(Raw(kRegSz, std::string(1024, 'x')), WithSecond(Sz(kFolder))),
                  true,
                  true,
                  false,
                  {},
                  {},
                  false},
        StartCase{"FirstKeyMissingSecondFolderHasTheTool",
                  WithSecond(Sz(kFolder)),
                  true,
                  true,
                  true,
                  {kFolderTool},
                  {kFolderTool},
                  true},
        StartCase{"FirstValueMissingSecondFolderHasTheTool",
                  WithFirst(std::nullopt, WithSecond(Sz(kFolder))),
                  true,
                  true,
                  true,
                  {kFolderTool},
                  {kFolderTool},
                  true},
        StartCase{"FirstValueTooLongCountsAsMissing",
                  WithFirst(Sz(std::string(1100, 'x')), WithSecond(Sz(kFolder))),
                  true,
                  true,
                  true,
                  {kFolderTool},
                  {kFolderTool},
                  true},
        StartCase{"SecondFolderWithoutTheTool",
                  WithSecond(Sz(kFolder)),
                  false,
                  true,
                  false,
                  {},
                  {kFolderTool},
                  true},
        StartCase{"SecondFolderToolFailsToStart",
                  WithSecond(Sz(kFolder)),
                  true,
                  false,
                  false,
                  {kFolderTool},
                  {kFolderTool},
                  true},
        StartCase{"SecondValueWithoutNulEndsAtOnce",
                  WithSecond(Raw(kRegSz, std::string(1024, 'x'))),
                  true,
                  true,
                  false,
                  {},
                  {},
                  true},
        StartCase{"NeitherValue", WithFirst(std::nullopt), true, true, false, {}, {}, true},
        StartCase{"NeitherKey", {}, true, true, false, {}, {}, true}),
    [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

TEST(StartSysInfo, ReadsTheTwoValuesUnderTheLocalMachineRoot)
{
    // Without any keys both opens fail, yet both are recorded in order. The names are written out
    // below instead of using the constants, so a wrong constant is caught too.
    FakeRegistry registry;
    FakeLauncher launcher;

    EXPECT_FALSE(StartSysInfo(registry, launcher));
    ASSERT_EQ(registry.Opens().size(), 2u);
    EXPECT_EQ(registry.Opens()[0].root, 0x80000002u);  // HKEY_LOCAL_MACHINE
    EXPECT_EQ(registry.Opens()[0].subKey, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
    EXPECT_EQ(registry.Opens()[1].root, 0x80000002u);
    EXPECT_EQ(registry.Opens()[1].subKey, "SOFTWARE\\Microsoft\\Shared Tools Location");
}

TEST(StartSysInfo, QueriesPathThenMsinfo)
{
    // The first key exists without its value, so it is queried as well; a missing key would leave
    // a single query.
    FakeRegistry registry(WithFirst(std::nullopt, WithSecond(Sz(kFolder))));
    FakeLauncher launcher;

    StartSysInfo(registry, launcher);
    ASSERT_EQ(registry.Queries().size(), 2u);
    EXPECT_EQ(registry.Queries()[0].valueName, "PATH");
    EXPECT_EQ(registry.Queries()[1].valueName, "MSINFO");
}

class OutOfMemoryLauncher final : public Launcher {
public:
    bool Start(const Command&) override { throw std::bad_alloc(); }
};

// Only a tool that cannot be found or started is "unavailable"; running out of
// memory is not turned into that message.
TEST(StartSysInfo, OutOfMemoryIsNotReportedAsAMissingTool)
{
    // A first value is needed for the launcher to be reached at all.
    FakeRegistry registry(WithFirst(Sz(kToolPath)));
    OutOfMemoryLauncher launcher;

    EXPECT_THROW(StartSysInfo(registry, launcher), std::bad_alloc);
    // The exception must not leave a key open on its way out.
    EXPECT_TRUE(registry.AllKeysClosedOnce());
}

}  // namespace
}  // namespace orvanta::platform
