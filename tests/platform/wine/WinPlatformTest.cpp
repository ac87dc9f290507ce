// The Windows registry, file test and process start of platform/ against a real
// Windows API (Wine). tools/wine-test.sh puts the values and programs named
// below into a fresh prefix before it runs this.
#include <windows.h>

#include <cstdio>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/Launcher.h"
#include "platform/Registry.h"
#include "platform/SysInfo.h"
#include "platform/System.h"
#include "platform/win/WinText.h"

namespace orvanta::platform {
namespace {

// Must match tools/wine-test.sh.
const std::string kToolFolder = "C:\\Program Files\\Orvanta Test";
// Named by the msinfo PATH value, which the "msinfo path" case compares with this text and
// StartSysInfo is expected to start.
const std::string kTool = kToolFolder + "\\tool.exe";
// Started only when the msinfo key is hidden and StartSysInfo falls back to the folder value.
const std::string kMsinfoTool = kToolFolder + "\\MSInfo Dir\\MSINFO32.EXE";
const std::string kArgsDump = kToolFolder + "\\args dump.exe";
// Windows tries this file first when an unquoted command line starts with C:\Program Files\, so
// its marker betrays a path that was split at the blank.
const std::string kPlanted = "C:\\Program.exe";
const std::string kTestKey = "SOFTWARE\\Orvanta Test";

// Counted by Check alone; main prints both and takes its exit code from the failures.
int g_passed = 0;
int g_failed = 0;

// Records one result and goes on, so a failed check does not keep the later ones from running.
// Code that depends on an earlier success has to test for it itself, as TestLauncher does. The
// detail is printed only on failure, but callers build it every time.
void Check(bool ok, const std::string& name, const std::string& detail = {})
{
    if (ok) {
        ++g_passed;
        std::printf("ok   %s\n", name.c_str());
    } else {
        ++g_failed;
        std::printf("FAIL %s%s%s\n", name.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    }
    // Pushes each line out at once, so the results so far are still seen if a later check crashes
    // or hangs.
    std::fflush(stdout);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Where the conversion gives no value, the result is an empty wide string.
std::wstring Wide(const std::string& text) { return Utf8ToWide(text).value_or(std::wstring()); }

// Looks for the program's path with .ran appended, such as "args dump.exe.ran". No value stands
// for a marker that cannot be opened, an empty string for one without content; TestStartSysInfo
// relies on the two being different.
std::optional<std::string> ReadMarker(const std::string& program)
{
    // Without write sharing this open fails as long as the started program is still writing, so
    // WaitForMarker polls on and gets the text only when the writer has closed the file.
    const HANDLE file = CreateFileW(Wide(program + ".ran").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    // ReadFile reports the end of a file as success with zero bytes, hence the second condition.
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        text.append(buffer, read);
    }
    CloseHandle(file);
    return text;
}

// Call this before a start, never after it: it removes what an earlier run left, which
// WaitForMarker would take for the new program's marker.
void ForgetMarker(const std::string& program) { DeleteFileW(Wide(program + ".ran").c_str()); }

// The launcher never waits, so the started program's marker comes later; bounded
// so that a program that never runs fails the check instead of hanging it.
std::optional<std::string> WaitForMarker(const std::string& program)
{
    // The limit is 400 × 50 ms, about 20 seconds, and one last read follows for a marker written
    // during the final sleep.
    for (int i = 0; i < 400; ++i) {
        if (std::optional<std::string> text = ReadMarker(program)) {
            return text;
        }
        Sleep(50);
    }
    return ReadMarker(program);
}

// Windows paths ignore case, so both sides of a path comparison go through this first. Each byte
// is made unsigned, since towlower must not be given a negative number.
std::string Lower(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::towlower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string Folder(UINT(WINAPI* query)(LPWSTR, UINT))
{
    wchar_t buffer[MAX_PATH + 1] = {};
    // Both queries passed in return the length without the NUL, which makes the string end where
    // the path ends.
    const UINT length = query(buffer, MAX_PATH + 1);
    return WideToUtf8(std::wstring(buffer, length));
}

// The file that CreateProcess would run for this application name.
std::string FullPath(const std::string& program)
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetFullPathNameW(Wide(program).c_str(), MAX_PATH + 1, buffer, nullptr);
    return WideToUtf8(std::wstring(buffer, length));
}

// Used to build the full path of the planted notepad.exe, so that it can be compared with what
// FullPath resolves.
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
    // Only a reference to the real registry is kept, so that object must live longer. Keys to hide
    // must be spelled exactly as the look-up passes them.
    HidingRegistry(Registry& real, std::vector<std::string> hidden)
        : m_real(real), m_hidden(std::move(hidden))
    {
    }
    long OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t options,
                 std::uint32_t access, Key* key) override
    {
        // Answers with the error of a missing key before the real registry is asked. The look-up
        // then takes its ordinary path for a key that is not there.
        for (const std::string& hidden : m_hidden) {
            if (hidden == subKey) {
                return kErrorFileNotFound;
            }
        }
        return m_real.OpenKey(root, subKey, options, access, key);
    }
    long QueryValue(Key key, const std::string& valueName, std::uint32_t* type, unsigned char* data,
                    std::uint32_t* size) override
    {
        // Keys come from the real registry's OpenKey, so reading and closing are passed on with
        // the same key.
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

// Says what a read gave, for the detail of a failed check. The text is cut to 60 characters
// because one case expects 1023 of them.
std::string Describe(const KeyValue& read)
{
    const char* status = read.status == KeyValueStatus::Read      ? "read"
                         : read.status == KeyValueStatus::NotRead ? "not read"
                                                                  : "unterminated";
    return std::string("gave ") + status + " and " +
           (read.text ? Quoted(read.text->substr(0, 60)) : std::string("no text"));
}

// Reads each prepared value through the real registry and compares status and text together.
// Success without text is a result of its own: binary and expandable values are read but give
// none.
void TestGetKeyValue()
{
    struct Case {
        const char* name;
        std::string key;
        std::string value;
        KeyValueStatus expectedStatus;
        std::optional<std::string> expectedText;
    };
    const KeyValueStatus read = KeyValueStatus::Read;
    const KeyValueStatus notRead = KeyValueStatus::NotRead;
    // Numbers come back as signed decimals, so 0x105 gives 261 and 0xFFFFFFFF gives -1. For text
    // the closing NUL counts: 1023 characters make 1024 bytes and fit, 1100 characters do not. A
    // value of 1024 bytes with no NUL among them has its own status, apart from "not read".
    const std::vector<Case> cases = {
        {"text", kTestKey, "Text", read, "text with blanks"},
        {"dword 0x105", kTestKey, "Dword261", read, "261"},
        {"dword 0xFFFFFFFF", kTestKey, "DwordMinusOne", read, "-1"},
        {"binary gives no text", kTestKey, "Binary", read, std::nullopt},
        {"expandable text gives no text", kTestKey, "Expand", read, std::nullopt},
        {"text of 1023 characters fits", kTestKey, "Fits", read, std::string(1023, 'y')},
        {"text of 1100 characters is too long", kTestKey, "TooLong", notRead, std::nullopt},
        {"missing value", kTestKey, "Nothing", notRead, std::nullopt},
        {"missing key", "SOFTWARE\\Orvanta Missing", "Text", notRead, std::nullopt},
        {"msinfo path", kMsinfoKey, kMsinfoPathValue, read, kTool},
        {"1024 bytes without NUL is an error", kTestKey, "FullBinary", KeyValueStatus::Unterminated,
         std::nullopt},
    };
    for (const Case& c : cases) {
        const KeyValue got = GetKeyValue(SystemRegistry(), kHkeyLocalMachine, c.key, c.value);
        Check(got.status == c.expectedStatus && got.text == c.expectedText,
              std::string("GetKeyValue ") + c.name, Describe(got));
    }
}

void TestFileExists()
{
    Check(SystemRegistry().FileExists(kTool), "FileExists ordinary file");
    // A folder exists as a path but cannot be started, so the file test must refuse it.
    Check(!SystemRegistry().FileExists(kToolFolder), "FileExists refuses a folder");
    Check(!SystemRegistry().FileExists(kToolFolder + "\\missing.exe"), "FileExists missing file");
}

void TestLauncher()
{
    // A set of hard cases for command-line quoting: a blank, an empty argument, a quote inside,
    // backslashes at the end and backslashes before a quote. In "C:\Program Files\" two rules
    // meet: the blank calls for quotes, and the last backslash must then be doubled so that it
    // does not swallow the closing one. The last entry tests text outside ASCII.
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
    // One line per argument, in order. "two words" must stay on one line, and the empty argument
    // must leave a blank line.
    std::string expected;
    for (const std::string& arg : args) {
        expected += arg + "\n";
    }
    ForgetMarker(kArgsDump);
    const bool started = SystemLauncher().Start(Command{kArgsDump, args});
    Check(started, "Start a program with a blank in its path");
    // Waiting makes sense only after a successful start; otherwise the poll would run through its
    // whole 20 seconds for nothing.
    if (started) {
        const std::optional<std::string> text = WaitForMarker(kArgsDump);
        // An optional without a value never equals a string, so a program that did not run fails
        // here as well, and the detail says which of the two happened.
        Check(text == expected, "arguments arrive intact",
              text ? "got " + Quoted(*text) : "the program never ran");
    }

    // These three must fail in the result of Start itself; no marker is awaited for them.
    Check(!SystemLauncher().Start(Command{kToolFolder + "\\missing.exe", {}}),
          "Start a missing program fails");
    Check(!SystemLauncher().Start(Command{"", {}}), "Start an empty program fails");
    Check(!SystemLauncher().Start(Command{kToolFolder, {}}), "Start a folder fails");
}

void TestSystemCommands()
{
    const std::string systemFolder = Lower(Folder(&GetSystemDirectoryW));
    const std::string windowsFolder = Lower(Folder(&GetSystemWindowsDirectoryW));
    const std::string planted = Lower(CurrentFolder() + "\\notepad.exe");
    // The later comparison with this path means something only if the file is really there, so its
    // presence is a check of its own.
    Check(SystemRegistry().FileExists(planted), "a notepad.exe is planted in the current folder");

    const Command readme = ReadmeCommand();
    const std::string program = Lower(readme.program);
    // Either folder is accepted, since Windows can keep notepad.exe in both. The names are written
    // in lower case because the program's path was lowered.
    Check(program == systemFolder + "\\notepad.exe" || program == windowsFolder + "\\notepad.exe",
          "ReadmeCommand names the system folder's notepad.exe", readme.program);
    // Resolves the name as a relative one would be: "notepad.exe" alone would turn into the
    // current folder's path and match the planted copy.
    Check(Lower(FullPath(readme.program)) != planted,
          "ReadmeCommand ignores the current folder's notepad.exe");
    Check(SystemRegistry().FileExists(readme.program), "ReadmeCommand's editor exists");
    Check(readme.args == std::vector<std::string>{"orvanta.txt"},
          "ReadmeCommand passes the relative orvanta.txt");

    const std::string url = "https://www.example.com/docs/orvanta.pdf";
    const Command explan = ExplanCommand(url);
    const std::string viewer = Lower(explan.program);
    Check(viewer == systemFolder + "\\hh.exe" || viewer == windowsFolder + "\\hh.exe",
          "ExplanCommand names the system's hh.exe", explan.program);
    Check(SystemRegistry().FileExists(explan.program), "ExplanCommand's viewer exists");
    // The address must be the one and only argument, unchanged.
    Check(explan.args == std::vector<std::string>{url}, "ExplanCommand passes the address");
}

void TestStartSysInfo()
{
    // Clears the markers of all three programs, so that the checks below see only what this
    // function started.
    ForgetMarker(kTool);
    ForgetMarker(kMsinfoTool);
    ForgetMarker(kPlanted);

    Check(StartSysInfo(SystemRegistry(), SystemLauncher()), "StartSysInfo starts the PATH value");
    const std::optional<std::string> tool = WaitForMarker(kTool);
    // Compares with an empty string, which an optional without a value does not equal. The check
    // thus demands both that the tool ran and that it was given no arguments.
    Check(tool == std::string(), "the tool behind PATH ran, without arguments",
          tool ? "got " + Quoted(*tool) : "it never ran");

    // Hiding the msinfo key leaves the shared tools folder as the only source, so this start must
    // end at MSINFO32.EXE.
    HidingRegistry withoutPath(SystemRegistry(), {kMsinfoKey});
    Check(StartSysInfo(withoutPath, SystemLauncher()), "StartSysInfo falls back to the folder");
    const std::optional<std::string> msinfo = WaitForMarker(kMsinfoTool);
    Check(msinfo.has_value(), "the folder's MSINFO32.EXE ran");

    HidingRegistry withoutBoth(SystemRegistry(), {kMsinfoKey, kSharedToolsLocationKey});
    Check(!StartSysInfo(withoutBoth, SystemLauncher()), "StartSysInfo without either value fails");

    // Stands after both waits, when the two started programs have already left their markers. A
    // split path would have started this one in their place.
    Check(!ReadMarker(kPlanted).has_value(), "C:\\Program.exe never ran");
}

}  // namespace
}  // namespace orvanta::platform

int main()
{
    using namespace orvanta::platform;
    TestGetKeyValue();
    TestFileExists();
    TestLauncher();
    TestSystemCommands();
    TestStartSysInfo();
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    // One failed check is enough for exit code 1, which lets a calling script see the outcome
    // without reading the output.
    return g_failed == 0 ? 0 : 1;
}
