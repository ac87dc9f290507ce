// The About window: its load steps, its keys, its frame and the
// system-information launch.
#include <QLabel>
#include <QLocale>

#include <cstring>
#include <map>

#include "GuiTest.h"
#include "platform/SysInfo.h"
#include "ui/windows/frmAbout.h"
#include "ui/windows/frmForm1.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::ui::test::GuiSession;

namespace {

// Text values under HKEY_LOCAL_MACHINE, by key and value name; records which
// keys were opened and whether every open key was closed again.
class TextRegistry : public platform::Registry {
public:
    std::map<std::string, std::map<std::string, std::string>> values;
    // Sub-keys in the order they were tried, failed tries included; its length also supplies the
    // key numbers.
    std::vector<std::string> opened;
    // Successful opens less closes, so 0 means that they balance.
    int openKeys = 0;

    long OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t, std::uint32_t,
                 Key* key) override
    {
        // Recorded before the check, so that a refused key shows up too. The position counted from
        // 1 then serves as the key: the first try gives 1, and a failed try uses up its number as
        // well.
        opened.push_back(subKey);
        if (root != platform::kHkeyLocalMachine || !values.count(subKey))
            return platform::kErrorFileNotFound;
        *key = opened.size();
        ++openKeys;
        return platform::kErrorSuccess;
    }
    long QueryValue(Key key, const std::string& valueName, std::uint32_t* type, unsigned char* data,
                    std::uint32_t* size) override
    {
        // Turns the key back into its sub-key, key 1 being opened[0]. Both at() calls throw on a
        // key that no successful OpenKey gave, which ends the test instead of reading a wrong
        // entry.
        const auto& key_values = values.at(opened.at(key - 1));
        const auto found = key_values.find(valueName);
        if (found == key_values.end()) return platform::kErrorFileNotFound;
        const std::string& text = found->second;
        // The size counts the closing NUL: a text of 5 characters needs a *size of at least 6.
        // When it does not fit, data and *size are left untouched.
        if (text.size() + 1 > *size) return platform::kErrorMoreData;
        std::memcpy(data, text.c_str(), text.size() + 1);
        *type = platform::kRegSz;
        *size = static_cast<std::uint32_t>(text.size() + 1);
        return platform::kErrorSuccess;
    }
    void CloseKey(Key) override { --openKeys; }
    // Denies every file, so a lookup that depends on finding the program on disk comes up empty
    // here.
    bool FileExists(const std::string&) override { return false; }
};

const QString kTitle = QStringLiteral("Orvantaのﾊﾞｰｼﾞｮﾝ情報");
constexpr char kMsinfoPath[] =
    "C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe";

}  // namespace

class AboutWindowTest : public test::GuiTest {
    Q_OBJECT

private:
    TextRegistry m_registry;
    // A fresh registry, so that the values, tried keys and open count of one test do not reach the
    // next.
    void beforeSession() override { m_registry = TextRegistry{}; }
    QString label(const char* name) const
    {
        // A missing label gives a text with its name, so the comparison fails with a readable
        // message instead of a null dereference.
        auto* l = GuiSession::find<QLabel>(about(), name);
        return l ? l->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
    }
    void open() { GuiSession::click(main(), "cmdVersion"); }

    // The same session, but its App reads m_registry.
    void useTextRegistry()
    {
        // The old App is destroyed before the new one is built. A plain assignment would construct
        // the new one first, and for a moment two would share the state and the launcher. Window
        // pointers taken before this call must not be used after it.
        s->app.reset();
        GuiSession::settle();
        s->app = std::make_unique<App>(s->state, s->help, s->messages, s->launcher, m_registry);
        s->app->Start();
    }

private slots:
    void loadStepsSetCaptionTitleAndVersion()
    {
        // The window does not exist until the version button asks for it.
        QCOMPARE(about(), nullptr);
        open();
        QVERIFY(about() && about()->isVisible());
        QCOMPARE(about()->windowTitle(), kTitle);
        QCOMPARE(label("lblTitle"), QStringLiteral("Orvanta"));
        QCOMPARE(label("lblVersion"), QStringLiteral("ﾊﾞｰｼﾞｮﾝ 3.3.0"));
        QCOMPARE(label("lblDescription"), QStringLiteral("いろいろな価値の相互変換を行う"));
        QVERIFY(!label("lblDisclaimer").isEmpty());
        // The initial focus decides what Enter does: on cmdOK it closes the window.
        QCOMPARE(about()->focusWidget(), GuiSession::find(about(), "cmdOK"));
    }

    void keys_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("launches");  // system-information attempts (one message each)
        // Esc closes from either button, while Enter presses the focused one: cmdOK closes,
        // cmdSysInfo tries the launch and leaves the window open.
        QTest::newRow("Esc") << "cmdOK" << int(Qt::Key_Escape) << true << 0;
        QTest::newRow("Esc on ｼｽﾃﾑ情報") << "cmdSysInfo" << int(Qt::Key_Escape) << true << 0;
        QTest::newRow("Enter") << "cmdOK" << int(Qt::Key_Return) << true << 0;
        QTest::newRow("keypad Enter") << "cmdOK" << int(Qt::Key_Enter) << true << 0;
        QTest::newRow("Enter on ｼｽﾃﾑ情報") << "cmdSysInfo" << int(Qt::Key_Return) << false << 1;
    }
    void keys()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, closes);
        QFETCH(int, launches);
        open();
        // A QPointer turns null when its widget is destroyed, so the check below tells a deleted
        // window from one that is merely hidden.
        QPointer<QWidget> window = about();
        QWidget* target = GuiSession::find(window, qPrintable(focus));
        target->setFocus();
        // If the focus had not moved, the row would test the wrong button.
        QCOMPARE(window->focusWidget(), target);
        QTest::keyClick(target, static_cast<Qt::Key>(key));
        GuiSession::settle();
        QCOMPARE(window.isNull(), closes);
        QCOMPARE(about() == nullptr, closes);
        QCOMPARE(int(s->messages.shown.size()), launches);
        s->messages.shown.clear();
        QVERIFY(main() && main()->isVisible());
    }

    // Alt+S is the access key of ｼｽﾃﾑ情報; the plain letter is none.
    void altSStartsTheSystemInformation()
    {
        open();
        QPointer<QWidget> window = about();
        window->activateWindow();
        // Qt matches shortcuts in the active window, so Alt+S could go unheard without this wait.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(window->focusWidget(), GuiSession::find(window, "cmdOK"));
        auto* sysInfo = GuiSession::find<QPushButton>(window, "cmdSysInfo");
        // The key goes to cmdOK, which has the focus, so a press of cmdSysInfo can come only from
        // the access key.
        QTest::keyClick(window->focusWidget(), Qt::Key_S, Qt::AltModifier);
        // An access key presses its button the way the window system shows it: pressed
        // first, clicked a moment later.
        QVERIFY(sysInfo->isDown());
        // The click is still pending, so this runs the event loop until the message arrives; a
        // plain QCOMPARE would see 0.
        QTRY_COMPARE(s->messages.shown.size(), std::size_t{1});
        // No key of the empty registry opens: one message, no icon, the application title.
        QCOMPARE(s->messages.shown[0].text, QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません"));
        QCOMPARE(s->messages.shown[0].icon, Messages::Icon::None);
        QCOMPARE(s->messages.shown[0].title, QString());
        QVERIFY(s->launcher.started.empty());
        // The window stays open and unchanged.
        QVERIFY(window);
        QCOMPARE(about(), window.data());
        QVERIFY(window->isVisible());
        QCOMPARE(label("lblTitle"), QStringLiteral("Orvanta"));
        // The plain letter is no access key.
        QTest::keyClick(window->focusWidget(), Qt::Key_S);
        // An access key would have the button down at once, as Alt+S did above, so no wait is
        // needed to rule it out.
        QVERIFY(!sysInfo->isDown());
        QCOMPARE(s->messages.shown.size(), std::size_t{1});
        s->messages.shown.clear();
    }

    void sysInfoClick_data()
    {
        QTest::addColumn<bool>("pathFound");
        QTest::addColumn<bool>("startSucceeds");
        QTest::addColumn<int>("messages");
        // A message appears when the lookup or the start fails. In the last row the launcher would
        // succeed, so the message there can come only from the lookup.
        QTest::newRow("PATH found") << true << true << 0;
        QTest::newRow("PATH found, start fails") << true << false << 1;
        QTest::newRow("nothing found") << false << true << 1;
    }
    void sysInfoClick()
    {
        QFETCH(bool, pathFound);
        QFETCH(bool, startSucceeds);
        QFETCH(int, messages);
        // The registry and the launcher are set up before useTextRegistry builds the App, so it
        // meets them complete whenever it reads them.
        if (pathFound)
            m_registry.values[platform::kMsinfoKey][platform::kMsinfoPathValue] = kMsinfoPath;
        s->launcher.succeed = startSucceeds;
        useTextRegistry();
        open();
        GuiSession::click(about(), "cmdSysInfo");
        QCOMPARE(int(s->messages.shown.size()), messages);
        if (messages)
            QCOMPARE(s->messages.shown[0].text, QString::fromUtf8(platform::kSysInfoUnavailable));
        s->messages.shown.clear();
        if (pathFound) {
            // The path is the program, unchanged and not split at its blanks.
            QCOMPARE(s->launcher.started.size(), std::size_t{1});
            QCOMPARE(s->launcher.started[0].program, std::string(kMsinfoPath));
            QVERIFY(s->launcher.started[0].args.empty());
            // The comparison is of the whole list: the lookup has to stop at the first key that
            // yields a path.
            QCOMPARE(m_registry.opened, std::vector<std::string>{platform::kMsinfoKey});
        } else {
            QVERIFY(s->launcher.started.empty());
        }
        // Holds after a failed start too. With nothing found no key was opened, so there it is 0
        // from the outset.
        QCOMPARE(m_registry.openKeys, 0);
        QVERIFY(about() && about()->isVisible());
    }

    void versionWhileOpenBringsTheSameWindowBack()
    {
        open();
        QPointer<QWidget> window = about();
        // Marks the window with texts that the load steps would overwrite, so a second run of them
        // would show.
        GuiSession::find<QLabel>(window, "lblTitle")->setText(QStringLiteral("changed by hand"));
        window->setWindowTitle(QStringLiteral("caption by hand"));
        open();
        QVERIFY(window);
        QCOMPARE(about(), window.data());
        // Guards against a second window beside the first, which the pointer comparison alone
        // might miss.
        QCOMPARE(GuiSession::topLevelsNamed("frmAbout"), 1);
        QVERIFY(window->isVisible());
        QCOMPARE(label("lblTitle"),
                 QStringLiteral("changed by hand"));  // load steps did not run again
        QCOMPARE(window->windowTitle(), QStringLiteral("caption by hand"));

        // Closing discards the window with its changed texts; the next open builds a new one,
        // whose load steps set the usual texts again.
        GuiSession::click(window, "cmdOK");
        GuiSession::settle();
        QCOMPARE(about(), nullptr);
        QCOMPARE(GuiSession::topLevelsNamed("frmAbout"), 0);
        open();
        QVERIFY(about());
        QCOMPARE(label("lblTitle"), QStringLiteral("Orvanta"));
        QCOMPARE(about()->windowTitle(), kTitle);
    }

    void aFixedFrameWithATaskbarButton()
    {
        open();
        QWidget* window = about();
        // The type is compared through the mask because Qt::Tool and Qt::Dialog both contain the
        // Qt::Window bit: testFlag(Qt::Window) would accept a tool window as well.
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(window->isWindow());
        QCOMPARE(window->parentWidget(), nullptr);
        QCOMPARE(window->windowModality(), Qt::NonModal);
        // An ordinary window without an owner has a task bar button; a tool
        // window, minimized, would be out of reach.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
        // This hint switches off the default title bar buttons, so that just the ones named are
        // present: close, but neither minimize nor maximize.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // windowIcon() falls back to the application's icon, so this also requires that none is
        // set there.
        QVERIFY(window->windowIcon().isNull());
        // 5730 × 3555 twips, and no other size.
        const QSize size(382, 237);
        // At 96 dpi a pixel is 1440 / 96 = 15 twips: 5730 / 15 = 382 and 3555 / 15 = 237.
        QCOMPARE(window->size(), size);
        QCOMPARE(window->minimumSize(), size);
        QCOMPARE(window->maximumSize(), size);
        // Equal minimum and maximum sizes make Qt clamp the request back to the fixed size.
        window->resize(600, 400);
        QCOMPARE(window->size(), size);
    }
};

// Supplies main() with a QApplication. The moc include after it is needed because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(AboutWindowTest)
#include "AboutWindowTest.moc"
