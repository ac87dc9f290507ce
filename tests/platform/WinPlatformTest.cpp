// The Windows registry, file test and process start of platform/ against a real
// Windows API (Wine). The ctest fixture tests/win/PreparePrefix.cmake puts the values and
// programs named below into a fresh prefix before it runs this.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Launcher.h"
#include "platform/Registry.h"
#include "platform/RunningMark.h"
#include "platform/SysInfo.h"
#include "platform/System.h"
#include "platform/win/WinText.h"

namespace orvanta::platform {
namespace {

// Must match tests/win/PreparePrefix.cmake.
const std::string kToolFolder = "C:\\Program Files\\Orvanta Test";
const std::string kTool = kToolFolder + "\\tool.exe";
const std::string kMsinfoTool = kToolFolder + "\\MSInfo Dir\\MSINFO32.EXE";
const std::string kArgsDump = kToolFolder + "\\args dump.exe";
// The program Windows would try first if the unquoted path C:\Program Files\... were split at its
// blank. It leaves a marker when run, which shows that such a split happened.
const std::string kPlanted = "C:\\Program.exe";
const std::string kTestKey = "SOFTWARE\\Orvanta Test";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Where Utf8ToWide gives no value, the result is an empty string, so the API call that takes it
// gets an empty name.
std::wstring Wide(const std::string& text) { return Utf8ToWide(text).value_or(std::wstring()); }

// No value means the marker could not be opened, as before the program has run; an empty string
// means it ran without arguments. Callers rely on that difference.
std::optional<std::string> ReadMarker(const std::string& program)
{
    const HANDLE file = CreateFileW(Wide(program + ".ran").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    // At the end of the file ReadFile succeeds with zero bytes, so the count has to end the loop
    // as well as a failure.
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        text.append(buffer, read);
    }
    CloseHandle(file);
    return text;
}

// Call this before a start, or a marker left by an earlier run would satisfy WaitForMarker at
// once. A marker that does not exist is no error here.
void ForgetMarker(const std::string& program) { DeleteFileW(Wide(program + ".ran").c_str()); }

// The launcher never waits, so the started program's marker comes later; bounded
// so that a program that never runs fails the check instead of hanging it.
std::optional<std::string> WaitForMarker(const std::string& program)
{
    // 400 rounds of 50 ms allow about 20 seconds before the program counts as never run.
    for (int i = 0; i < 400; ++i) {
        if (std::optional<std::string> text = ReadMarker(program)) {
            return text;
        }
        Sleep(50);
    }
    // One last look, for a marker that arrived during the final sleep.
    return ReadMarker(program);
}

std::string Lower(std::string text)
{
    for (char& c : text) {
        // The cast to unsigned char keeps a byte above 0x7F from being sign-extended into another
        // wide character.
        c = static_cast<char>(std::towlower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Takes the query as a pointer because GetSystemDirectoryW and GetSystemWindowsDirectoryW share
// this signature. Both return the length without the NUL, and zero on failure, which gives an
// empty string.
std::string Folder(UINT(WINAPI* query)(LPWSTR, UINT))
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT length = query(buffer, MAX_PATH + 1);
    return WideToUtf8(std::wstring(buffer, length));
}

// The file that CreateProcess would run for this application name.
std::string FullPath(const std::string& program)
{
    wchar_t buffer[MAX_PATH + 1] = {};
    // Resolves a relative name against the current folder without asking whether the file exists:
    // a bare "notepad.exe" becomes the current folder's notepad.exe, while a full path keeps its
    // folder.
    const DWORD length = GetFullPathNameW(Wide(program).c_str(), MAX_PATH + 1, buffer, nullptr);
    return WideToUtf8(std::wstring(buffer, length));
}

std::string CurrentFolder()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, buffer);
    return WideToUtf8(std::wstring(buffer, length));
}

// The real registry with chosen keys hidden, to reach the later steps of the
// look-up without touching the values the script put in.
class HidingRegistry final : public Registry {
public:
    // Keeps only a reference to the real registry, which must outlive this object; the list of
    // hidden keys is its own.
    HidingRegistry(Registry& real, std::vector<std::string> hidden)
        : m_real(real), m_hidden(std::move(hidden))
    {
    }
    long OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t options,
                 std::uint32_t access, Key* key) override
    {
        // The match is exact, including upper and lower case, and ignores the root, so a key must
        // be listed just as the look-up spells it.
        for (const std::string& hidden : m_hidden) {
            if (hidden == subKey) {
                // Reported as a missing key, and key is left untouched because nothing was opened.
                return kErrorFileNotFound;
            }
        }
        return m_real.OpenKey(root, subKey, options, access, key);
    }
    // Keys handed out by OpenKey belong to the real registry, so they go back to it unchanged here
    // and in CloseKey.
    long QueryValue(Key key, const std::string& valueName, std::uint32_t* type, unsigned char* data,
                    std::uint32_t* size) override
    {
        return m_real.QueryValue(key, valueName, type, data, size);
    }
    void CloseKey(Key key) override { m_real.CloseKey(key); }
    bool FileExists(const std::string& path) override { return m_real.FileExists(path); }
    std::string TextToUtf8(const std::string& systemText) override
    {
        return m_real.TextToUtf8(systemText);
    }

private:
    Registry& m_real;
    std::vector<std::string> m_hidden;
};

std::string Describe(const KeyValue& read)
{
    const char* status = read.status == KeyValueStatus::Read      ? "read"
                         : read.status == KeyValueStatus::NotRead ? "not read"
                                                                  : "unterminated";
    // Cut to 60 bytes so that a text of 1023 characters does not flood the failure message.
    return std::string("gave ") + status + " and " +
           (read.text ? Quoted(read.text->substr(0, 60)) : std::string("no text"));
}

// Status and text are expected separately, since a value can be read and still give no text, as
// the binary and expandable cases do.
struct KeyValueCase {
    const char* name;
    std::string key;
    std::string value;
    KeyValueStatus expectedStatus;
    std::optional<std::string> expectedText;
};

void PrintTo(const KeyValueCase& c, std::ostream* out) { *out << c.name; }

class WinGetKeyValueTest : public testing::TestWithParam<KeyValueCase> {};

TEST_P(WinGetKeyValueTest, ReadsTheValueAsTheScriptWroteIt)
{
    const KeyValueCase& c = GetParam();
    const KeyValue got = GetKeyValue(SystemRegistry(), kHkeyLocalMachine, c.key, c.value);
    // Both parts are checked in one expectation so that a failure prints them together through
    // Describe.
    EXPECT_TRUE(got.status == c.expectedStatus && got.text == c.expectedText) << Describe(got);
}

const KeyValueStatus kRead = KeyValueStatus::Read;
const KeyValueStatus kNotRead = KeyValueStatus::NotRead;

// The long values frame a limit of 1024 bytes: 1023 characters and a NUL just fit, 1100 characters
// are not read, and 1024 bytes without a NUL are reported as unterminated. Numbers come back as
// signed decimal text: 0x105 gives "261" and 0xFFFFFFFF gives "-1".
INSTANTIATE_TEST_SUITE_P(
    Values, WinGetKeyValueTest,
    testing::Values(
        KeyValueCase{"Text", kTestKey, "Text", kRead, "text with blanks"},
        KeyValueCase{"Dword0x105", kTestKey, "Dword261", kRead, "261"},
        KeyValueCase{"Dword0xFFFFFFFF", kTestKey, "DwordMinusOne", kRead, "-1"},
        KeyValueCase{"BinaryGivesNoText", kTestKey, "Binary", kRead, std::nullopt},
        KeyValueCase{"ExpandableTextGivesNoText", kTestKey, "Expand", kRead, std::nullopt},
        KeyValueCase{"TextOf1023CharactersFits", kTestKey, "Fits", kRead, std::string(1023, 'y')},
        KeyValueCase{"TextOf1100CharactersIsTooLong", kTestKey, "TooLong", kNotRead, std::nullopt},
        KeyValueCase{"MissingValue", kTestKey, "Nothing", kNotRead, std::nullopt},
        KeyValueCase{"MissingKey", "SOFTWARE\\Orvanta Missing", "Text", kNotRead, std::nullopt},
        KeyValueCase{"MsinfoPath", kMsinfoKey, kMsinfoPathValue, kRead, kTool},
        KeyValueCase{"Bytes1024WithoutNulAreAnError", kTestKey, "FullBinary",
                     KeyValueStatus::Unterminated, std::nullopt}),
    [](const testing::TestParamInfo<KeyValueCase>& info) { return std::string(info.param.name); });

TEST(WinFileExistsTest, TellsFilesFromFoldersAndMissingOnes)
{
    EXPECT_TRUE(SystemRegistry().FileExists(kTool));
    EXPECT_FALSE(SystemRegistry().FileExists(kToolFolder)) << "a folder";
    EXPECT_FALSE(SystemRegistry().FileExists(kToolFolder + "\\missing.exe"));
}

TEST(WinLauncherTest, ArgumentsArriveIntactAtAProgramWithABlankInItsPath)
{
    // Each argument strains a different part of command line quoting. The empty one vanishes
    // unless it is quoted; "C:\Program Files\" needs quotes for its blank, and then its last
    // backslash must be doubled or it would escape the closing quote; the last one has a blank and
    // characters outside ASCII.
    const std::vector<std::string> args = {
        "plain",
        "two words",
        "",
        "quote\"inside",
        "trail\\",
        "C:\\Program Files\\",
        "back\\\\slash \\\"mix",
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE3\x83\x86\xE3\x82\xAD",
    };
    std::string expected;
    for (const std::string& arg : args) {
        // Matches the marker's format of one argument a line, so the empty argument shows as an
        // empty line and a lost one would shift the rest.
        expected += arg + "\n";
    }
    ForgetMarker(kArgsDump);
    // Stops at a failed start, which would otherwise cost the whole wait for a marker that cannot
    // come.
    ASSERT_TRUE(SystemLauncher().Start(Command{kArgsDump, args}));
    const std::optional<std::string> text = WaitForMarker(kArgsDump);
    ASSERT_TRUE(text.has_value()) << "the program never ran";
    EXPECT_EQ(*text, expected);
}

TEST(WinLauncherTest, FailsForWhatIsNoProgram)
{
    // Start itself has to report these failures, as no marker would ever tell of them.
    EXPECT_FALSE(SystemLauncher().Start(Command{kToolFolder + "\\missing.exe", {}}));
    EXPECT_FALSE(SystemLauncher().Start(Command{"", {}}));
    EXPECT_FALSE(SystemLauncher().Start(Command{kToolFolder, {}})) << "a folder";
}

// Compares the commands' programs with the system's folders while copies of the same names lie in
// the current folder. The paths are kept in lower case because Windows paths ignore case.
class WinSystemCommandsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Without the planted copy, the checks that it is not chosen would pass and prove nothing.
        // A failed assertion here also skips the test's body.
        ASSERT_TRUE(SystemRegistry().FileExists(m_planted))
            << "the script plants a notepad.exe and an hh.exe in the current folder";
    }

    // Whether the program is the system's own copy of the named one.
    bool InSystemFolder(const std::string& program, const std::string& name) const
    {
        // Only the program is lowered here; the folders already are, and the name must be passed
        // in lower case.
        const std::string lower = Lower(program);
        return lower == m_systemFolder + "\\" + name || lower == m_windowsFolder + "\\" + name;
    }

    const std::string m_systemFolder = Lower(Folder(&GetSystemDirectoryW));
    const std::string m_windowsFolder = Lower(Folder(&GetSystemWindowsDirectoryW));
    const std::string m_planted = Lower(CurrentFolder() + "\\notepad.exe");
};

TEST_F(WinSystemCommandsTest, ReadmeOpensTheRelativeReadmeInTheSystemEditor)
{
    const Command readme = ReadmeCommand();
    EXPECT_TRUE(InSystemFolder(readme.program, "notepad.exe")) << readme.program;
    // A bare "notepad.exe" would resolve to the planted copy and fail here, so the command has to
    // carry a full path.
    EXPECT_NE(Lower(FullPath(readme.program)), m_planted) << "the current folder's copy";
    EXPECT_TRUE(SystemRegistry().FileExists(readme.program)) << readme.program;
    EXPECT_EQ(readme.args, std::vector<std::string>{"orvanta.txt"});
}

TEST_F(WinSystemCommandsTest, ReadmeAtAPathOpensThatPathInTheSystemEditor)
{
    // Blanks and Japanese characters in the path must not split or change it: it has to arrive as
    // one argument.
    const std::string path = "C:\\ポータブル 版\\計算 ツール\\orvanta.txt";
    const Command readme = ReadmeCommand(path);
    EXPECT_TRUE(InSystemFolder(readme.program, "notepad.exe")) << readme.program;
    EXPECT_NE(Lower(FullPath(readme.program)), m_planted) << "the current folder's copy";
    EXPECT_EQ(readme.args, std::vector<std::string>{path});
}

TEST_F(WinSystemCommandsTest, ExplanationOpensTheAddressInTheSystemViewer)
{
    const std::string url = "https://www.example.com/docs/orvanta.pdf";
    const Command explan = ExplanCommand(url);
    EXPECT_TRUE(InSystemFolder(explan.program, "hh.exe")) << explan.program;
    EXPECT_TRUE(SystemRegistry().FileExists(explan.program)) << explan.program;
    // The address is passed on unchanged as the only argument.
    EXPECT_EQ(explan.args, std::vector<std::string>{url});
}

TEST(WinSysInfoTest, StartsThePathValueThenTheFolderAndNeverASplitPath)
{
    // All three markers go first, so that each one found below comes from a start made in this
    // test.
    ForgetMarker(kTool);
    ForgetMarker(kMsinfoTool);
    ForgetMarker(kPlanted);

    ASSERT_TRUE(StartSysInfo(SystemRegistry(), SystemLauncher()));
    const std::optional<std::string> tool = WaitForMarker(kTool);
    ASSERT_TRUE(tool.has_value()) << "the tool behind PATH never ran";
    // An empty marker differs from a missing one: the program ran and was given no arguments.
    EXPECT_EQ(*tool, std::string()) << "it runs without arguments";

    // With the key of the path value hidden, the look-up has to fall back to the shared tools
    // folder and start the MSINFO32.EXE there.
    HidingRegistry withoutPath(SystemRegistry(), {kMsinfoKey});
    ASSERT_TRUE(StartSysInfo(withoutPath, SystemLauncher()));
    EXPECT_TRUE(WaitForMarker(kMsinfoTool).has_value()) << "the folder's MSINFO32.EXE never ran";

    // With both keys hidden no program is left to start, so the call must return false.
    HidingRegistry withoutBoth(SystemRegistry(), {kMsinfoKey, kSharedToolsLocationKey});
    EXPECT_FALSE(StartSysInfo(withoutBoth, SystemLauncher()));

    // Looked at once, after the markers of both starts have been waited for; waiting for a file
    // that must not appear would take the full 20 seconds.
    EXPECT_FALSE(ReadMarker(kPlanted).has_value()) << "C:\\Program.exe ran";
}

// Whether a process holds a mutex of that name, asked as the installer asks it.
bool MutexHeld(const std::wstring& name)
{
    // OpenMutexW opens an existing mutex and never creates one, so asking does not itself leave a
    // mark. Any failure to open counts as not held.
    const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    if (!mutex) return false;
    // An open handle keeps a mutex alive, so a handle left open here would make the later checks
    // find a mark whose owners are gone.
    CloseHandle(mutex);
    return true;
}

// The installer looks for the name in the global namespace and in the
// session's own; a second copy that ends leaves the first one's mark.
TEST(WinRunningMarkTest, HeldUnderBothNamesWhileAnyCopyLives)
{
    // The second name adds a blank and characters outside ASCII, so the name's conversion to wide
    // text is covered too.
    for (const std::string& name :
         {std::string("Orvanta-test-mark"), std::string("Orvanta 試験の印")}) {
        SCOPED_TRACE(name);
        // A name without a prefix belongs to the session's own namespace.
        const std::vector<std::wstring> names = {L"Global\\" + Wide(name), Wide(name)};
        // A mark left by another process would make the checks below meaningless, so the test
        // stops if either name is already taken.
        for (const std::wstring& full : names) ASSERT_FALSE(MutexHeld(full));
        {
            const RunningMark first(name);
            for (const std::wstring& full : names) EXPECT_TRUE(MutexHeld(full));
            {
                // Lives only to the end of this inner block, standing for a second copy that
                // starts and ends while the first still runs.
                const RunningMark second(name);
            }
            for (const std::wstring& full : names)
                EXPECT_TRUE(MutexHeld(full)) << "after the second";
        }
        // Windows removes a named mutex when its last handle closes, so this fails if either mark
        // left a handle open.
        for (const std::wstring& full : names) EXPECT_FALSE(MutexHeld(full)) << "after both";
    }
}

}  // namespace
}  // namespace orvanta::platform
