// Measures a program's start-up from outside, as the X server sees it: the time
// from exec to its first top-level window being mapped, and to the last drawing
// into that window before a quiet period (visually complete). Then the
// program's resident memory, and optionally the same for a window opened by a
// synthetic click. Prints one JSON line per run and ends the program.
//
//   xstartup [options] -- command [arguments...]
//     --label NAME        name printed in the result line
//     --quiet-ms N        quiet period that ends a window's drawing (1000)
//     --timeout-ms N      limit for each window to appear and for its drawing to end (30000)
//     --settle-ms N       pause before the start, so that the last run's teardown is over (300)
//     --netns             run the command in a new network namespace (no network)
//     --trace             list the windows' events on stderr
//     --click X,Y         once the window is complete, click at X,Y of its client area
//     --click-title TEXT  the title of the window that the click opens
//
// Times are taken on CLOCK_MONOTONIC when the events are read; t0 is taken in
// the child right before execvp, after the network namespace exists.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

double NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void SleepMs(int ms)
{
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

[[noreturn]] void Fail(const std::string& label, const std::string& why)
{
    std::printf("{\"label\":\"%s\",\"status\":\"error\",\"error\":\"%s\"}\n", label.c_str(),
                why.c_str());
    std::fflush(stdout);
    std::exit(1);
}

struct Options {
    std::string label = "program";
    int quietMs = 1000;
    int timeoutMs = 30000;
    int settleMs = 300;
    bool netns = false;
    bool trace = false;
    bool click = false;
    int clickX = 0;
    int clickY = 0;
    std::string clickTitle;
    std::vector<char*> command;
};

Options ParseOptions(int argc, char** argv)
{
    Options o;
    int k = 1;
    auto value = [&](const char* name) -> const char* {
        if (k + 1 >= argc) Fail(o.label, std::string("missing value for ") + name);
        return argv[++k];
    };
    for (; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--") {
            ++k;
            break;
        }
        if (a == "--label")
            o.label = value("--label");
        else if (a == "--quiet-ms")
            o.quietMs = std::atoi(value("--quiet-ms"));
        else if (a == "--timeout-ms")
            o.timeoutMs = std::atoi(value("--timeout-ms"));
        else if (a == "--settle-ms")
            o.settleMs = std::atoi(value("--settle-ms"));
        else if (a == "--netns")
            o.netns = true;
        else if (a == "--trace")
            o.trace = true;
        else if (a == "--click") {
            o.click = std::sscanf(value("--click"), "%d,%d", &o.clickX, &o.clickY) == 2;
            if (!o.click) Fail(o.label, "--click wants X,Y");
        } else if (a == "--click-title")
            o.clickTitle = value("--click-title");
        else
            Fail(o.label, "unknown option " + a);
    }
    for (; k < argc; ++k) o.command.push_back(argv[k]);
    if (o.command.empty()) Fail(o.label, "no command given");
    o.command.push_back(nullptr);
    return o;
}

bool WriteFile(const char* path, const std::string& text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

// A network namespace of its own; without the right to make one, inside a user
// namespace that maps only our own ids (what `unshare -rn` does, minus root).
bool EnterNetworkNamespace()
{
    if (unshare(CLONE_NEWNET) == 0) return true;
    if (errno != EPERM) return false;
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
    WriteFile("/proc/self/setgroups", "deny");
    return WriteFile("/proc/self/uid_map",
                     std::to_string(uid) + " " + std::to_string(uid) + " 1") &&
           WriteFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
}

struct Child {
    pid_t pid = -1;  // also the process group
    double t0 = 0;
    bool reaped = false;
};

Child Start(const Options& o)
{
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) Fail(o.label, "pipe");
    const pid_t pid = fork();
    if (pid < 0) Fail(o.label, "fork");
    if (pid == 0) {
        setpgid(0, 0);
        close(report[0]);
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, 0);
        dup2(2, 1);  // our stdout carries only the result line
        int err = 0;
        if (o.netns && !EnterNetworkNamespace()) err = errno ? errno : EPERM;
        const double t0 = NowMs();
        if (write(report[1], &t0, sizeof t0) != sizeof t0) _exit(126);
        if (err == 0) {
            execvp(o.command[0], o.command.data());
            err = errno;
        }
        if (write(report[1], &err, sizeof err) != sizeof err) _exit(126);
        _exit(127);
    }
    setpgid(pid, pid);
    close(report[1]);
    Child c{pid, 0, false};
    int err = 0;
    const bool gotT0 = read(report[0], &c.t0, sizeof c.t0) == sizeof c.t0;
    const bool failed = read(report[0], &err, sizeof err) == sizeof err;  // EOF: exec went through
    close(report[0]);
    if (!gotT0 || failed) {
        waitpid(pid, nullptr, 0);
        Fail(o.label, std::string("cannot start ") + o.command[0] + ": " + std::strerror(err));
    }
    return c;
}

pid_t ParentOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    const auto close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

bool DescendsFrom(pid_t pid, pid_t ancestor)
{
    for (int depth = 0; pid > 1 && depth < 64; ++depth, pid = ParentOf(pid)) {
        if (pid == ancestor) return true;
    }
    return false;
}

struct Memory {
    long rssKb = -1;
    long hwmKb = -1;
};

Memory ReadMemory(pid_t pid)
{
    Memory m;
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) m.rssKb = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) m.hwmKb = std::atol(line.c_str() + 6);
    }
    return m;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // windows vanish under our requests

// A top-level window created after the start, with every damage it got.
struct TopLevel {
    struct Hit {
        double ms;
        short x, y;
        unsigned short w, h;
        bool operator<(const Hit& o) const
        {
            return std::tie(x, y, w, h) < std::tie(o.x, o.y, o.w, o.h);
        }
    };
    Damage damage = 0;
    bool mapped = false;
    double mapMs = 0;
    std::vector<Hit> hits;

    double FirstDamageMs() const { return hits.empty() ? mapMs : hits.front().ms; }

    // A small rectangle repainted again and again in the same place is a
    // blinking text cursor, not drawing that the window still owes.
    static bool Small(const Hit& h) { return h.w <= 32 && h.h <= 64; }

    long Blinks() const
    {
        std::map<Hit, int> seen;
        for (const Hit& h : hits) {
            if (Small(h)) ++seen[h];
        }
        long n = 0;
        for (const auto& [hit, count] : seen) {
            if (count >= 2) n += count;
        }
        return n;
    }

    // The last drawing before the window went quiet: its visually complete time.
    double LastDrawingMs() const
    {
        std::map<Hit, int> seen;
        for (const Hit& h : hits) {
            if (Small(h)) ++seen[h];
        }
        double last = mapMs;
        for (const Hit& h : hits) {
            if (!(Small(h) && seen[h] >= 2)) last = std::max(last, h.ms);
        }
        return last;
    }
};

class Session {
public:
    Session(Display* dpy, const Options& o) : m_dpy(dpy), m_o(o), m_root(DefaultRootWindow(dpy))
    {
        int error = 0;
        if (!XDamageQueryExtension(dpy, &m_damageEvent, &error))
            Fail(o.label, "no DAMAGE extension");
        int major = 1, minor = 1;
        XDamageQueryVersion(dpy, &major, &minor);
        int fixesEvent = 0;
        if (!XFixesQueryExtension(dpy, &fixesEvent, &error)) Fail(o.label, "no XFIXES extension");
        major = 5;
        minor = 0;
        XFixesQueryVersion(dpy, &major, &minor);
        if (o.click) {
            int ev = 0, op = 0;
            if (!XTestQueryExtension(dpy, &ev, &error, &op, &op))
                Fail(o.label, "no XTEST extension");
        }
        m_netWmPid = XInternAtom(dpy, "_NET_WM_PID", False);
        m_netWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
        m_utf8 = XInternAtom(dpy, "UTF8_STRING", False);
        XSetErrorHandler(IgnoreErrors);
    }

    // Puts the pointer in the screen's far corner, over no window, so that no
    // program gets the keyboard focus (and a blinking text cursor) by chance.
    void ParkPointer()
    {
        const int screen = DefaultScreen(m_dpy);
        XWarpPointer(m_dpy, None, m_root, 0, 0, 0, 0, DisplayWidth(m_dpy, screen) - 1,
                     DisplayHeight(m_dpy, screen) - 1);
        XSetInputFocus(m_dpy, PointerRoot, RevertToPointerRoot, CurrentTime);
        XSync(m_dpy, False);
    }

    void Watch()
    {
        XSelectInput(m_dpy, m_root, SubstructureNotifyMask);
        XSync(m_dpy, False);
    }

    int Run()
    {
        ParkPointer();
        Watch();
        SleepMs(m_o.settleMs);
        Drain();
        m_windows.clear();

        m_child = Start(m_o);
        const double t0 = m_child.t0;

        const Window main = WaitForWindow(t0, [this](Window w) { return IsOurs(w); });
        if (!main) return Finish("no window mapped", t0);
        m_main = main;
        const TopLevel done = WaitForQuiet(main);
        const Memory memory = ReadMemory(m_ownerPid);
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_dpy, main, &attributes);

        std::string clickPart;
        if (m_o.click) {
            const double tClick = Click(main);
            const Window second = WaitForWindow(tClick, [this, main](Window w) {
                return w != main && IsOurs(w) &&
                       (m_o.clickTitle.empty() || TitleOf(w) == m_o.clickTitle);
            });
            if (!second) return Finish("the click opened no window", t0);
            const TopLevel opened = WaitForQuiet(second);
            char buf[256];
            std::snprintf(buf, sizeof buf,
                          ",\"click_mapped_ms\":%.2f,\"click_complete_ms\":%.2f,"
                          "\"click_damage_events\":%zu,\"click_cursor_blinks\":%ld",
                          opened.mapMs - tClick, opened.LastDrawingMs() - tClick,
                          opened.hits.size(), opened.Blinks());
            clickPart = buf;
            ParkPointer();
        }

        std::printf(
            "{\"label\":\"%s\",\"status\":\"%s\",\"pid\":%d,\"mapped_ms\":%.2f,"
            "\"first_paint_ms\":%.2f,\"complete_ms\":%.2f,\"damage_events\":%zu,"
            "\"cursor_blinks\":%ld,"
            "\"rss_kb\":%ld,\"hwm_kb\":%ld,\"size\":\"%dx%d\"%s}\n",
            m_o.label.c_str(), m_quietTimedOut ? "noisy" : "ok", static_cast<int>(m_ownerPid),
            done.mapMs - t0, done.FirstDamageMs() - t0, done.LastDrawingMs() - t0, done.hits.size(),
            done.Blinks(), memory.rssKb, memory.hwmKb, attributes.width, attributes.height,
            clickPart.c_str());
        std::fflush(stdout);
        Stop();
        return 0;
    }

private:
    int Finish(const char* why, double)
    {
        std::printf("{\"label\":\"%s\",\"status\":\"error\",\"error\":\"%s\"}\n", m_o.label.c_str(),
                    why);
        std::fflush(stdout);
        Stop();
        return 1;
    }

    std::optional<long> CardinalProperty(Window w, Atom name)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::optional<long> value;
        if (XGetWindowProperty(m_dpy, w, name, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success &&
            data && format == 32 && count == 1) {
            value = *reinterpret_cast<long*>(data);
        }
        if (data) XFree(data);
        return value;
    }

    std::string TitleOf(Window w)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(m_dpy, w, m_netWmName, 0, 1024, False, m_utf8, &type, &format,
                               &count, &after, &data) == Success &&
            data && format == 8) {
            title.assign(reinterpret_cast<char*>(data), count);
        }
        if (data) XFree(data);
        if (title.empty()) {
            char* name = nullptr;
            if (XFetchName(m_dpy, w, &name) && name) title = name;
            if (name) XFree(name);
        }
        return title;
    }

    // A window of the started program: its _NET_WM_PID names the child or a
    // descendant; a window without one is ours too, as nothing else starts here.
    bool IsOurs(Window w)
    {
        const auto pid = CardinalProperty(w, m_netWmPid);
        if (!pid) {
            if (m_ownerPid < 0) m_ownerPid = m_child.pid;
            return true;
        }
        const auto p = static_cast<pid_t>(*pid);
        if (p != m_child.pid && !DescendsFrom(p, m_child.pid)) return false;
        if (m_ownerPid < 0) m_ownerPid = p;
        return true;
    }

    void Drain()
    {
        while (XPending(m_dpy)) {
            XEvent ev;
            XNextEvent(m_dpy, &ev);
        }
    }

    // Reads what the server has sent, stamping it with the time of reading.
    // Returns a window that was mapped and passed `accept`, if one was.
    template <class Accept>
    Window Pump(int waitMs, Accept&& accept)
    {
        XFlush(m_dpy);
        if (!XPending(m_dpy)) {
            pollfd p{ConnectionNumber(m_dpy), POLLIN, 0};
            poll(&p, 1, std::max(0, waitMs));
        }
        Window found = 0;
        while (XPending(m_dpy)) {
            XEvent ev;
            XNextEvent(m_dpy, &ev);
            const double now = NowMs();
            if (ev.type == m_damageEvent + XDamageNotify) {
                const auto* d = reinterpret_cast<XDamageNotifyEvent*>(&ev);
                auto it = m_windows.find(d->drawable);
                if (m_o.trace) {
                    std::fprintf(stderr, "xstartup: %9.2f damage 0x%lx %dx%d+%d+%d\n",
                                 now - m_child.t0, d->drawable, d->area.width, d->area.height,
                                 d->area.x, d->area.y);
                }
                if (it != m_windows.end()) {
                    it->second.hits.push_back(
                        {now, d->area.x, d->area.y, d->area.width, d->area.height});
                }
            } else if (ev.type == CreateNotify && ev.xcreatewindow.parent == m_root &&
                       !ev.xcreatewindow.override_redirect) {
                // Damage from birth: a fast program draws before we could react to its map.
                TopLevel t;
                t.damage =
                    XDamageCreate(m_dpy, ev.xcreatewindow.window, XDamageReportRawRectangles);
                XSelectInput(m_dpy, ev.xcreatewindow.window, PropertyChangeMask);
                m_windows[ev.xcreatewindow.window] = t;
            } else if (ev.type == MapNotify && ev.xmap.event == m_root) {
                auto it = m_windows.find(ev.xmap.window);
                if (m_o.trace) {
                    std::fprintf(stderr, "xstartup: %9.2f map 0x%lx \"%s\"\n", now - m_child.t0,
                                 ev.xmap.window, TitleOf(ev.xmap.window).c_str());
                }
                if (it != m_windows.end() && !it->second.mapped) {
                    it->second.mapped = true;
                    it->second.mapMs = now;
                    if (!found && accept(ev.xmap.window)) found = ev.xmap.window;
                }
            } else if (ev.type == PropertyNotify && ev.xproperty.atom == m_netWmName) {
                // A title set after the map.
                auto it = m_windows.find(ev.xproperty.window);
                if (it != m_windows.end() && it->second.mapped && !found && accept(it->first)) {
                    found = it->first;
                }
            } else if (ev.type == DestroyNotify && ev.xdestroywindow.event == m_root) {
                if (ev.xdestroywindow.window == m_main) m_mainGone = true;
                m_windows.erase(ev.xdestroywindow.window);
            }
        }
        return found;
    }

    bool ChildGone()
    {
        if (!m_child.reaped && m_child.pid > 0 &&
            waitpid(m_child.pid, nullptr, WNOHANG) == m_child.pid) {
            m_child.reaped = true;
            m_childEndMs = NowMs();
        }
        return m_child.reaped;
    }

    template <class Accept>
    Window WaitForWindow(double since, Accept&& accept)
    {
        const double deadline = since + m_o.timeoutMs;
        for (;;) {
            const double now = NowMs();
            if (now >= deadline) return 0;
            const Window w = Pump(static_cast<int>(std::min(50.0, deadline - now)) + 1, accept);
            if (w) return w;
            // A program that forks and lets its first process end still gets a while.
            if (ChildGone() && NowMs() - m_childEndMs > 3000) return 0;
        }
    }

    TopLevel WaitForQuiet(Window w)
    {
        const auto none = [](Window) { return false; };
        const double limit = m_windows[w].mapMs + m_o.timeoutMs;
        for (;;) {
            auto it = m_windows.find(w);
            if (it == m_windows.end()) return {};
            const TopLevel& t = it->second;
            const double last = t.LastDrawingMs();
            const double now = NowMs();
            if (now - last >= m_o.quietMs) return t;
            if (now >= limit) {
                m_quietTimedOut = true;
                return t;
            }
            Pump(static_cast<int>(last + m_o.quietMs - now) + 1, none);
        }
    }

    // Moves the pointer onto X,Y of the window's client area and clicks;
    // returns the time of the press.
    double Click(Window w)
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(m_dpy, w, m_root, m_o.clickX, m_o.clickY, &x, &y, &child);
        XTestFakeMotionEvent(m_dpy, DefaultScreen(m_dpy), x, y, CurrentTime);
        XSync(m_dpy, False);
        // Let the hover repaint pass, so that it is not counted in the click.
        const double until = NowMs() + 200;
        while (NowMs() < until)
            Pump(static_cast<int>(until - NowMs()) + 1, [](Window) { return false; });
        const double t = NowMs();
        XTestFakeButtonEvent(m_dpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_dpy, 1, False, CurrentTime);
        XFlush(m_dpy);
        return t;
    }

    void Stop()
    {
        const pid_t group = m_child.pid;
        if (group <= 0) return;
        kill(-group, SIGTERM);
        if (m_ownerPid > 0 && m_ownerPid != group) kill(m_ownerPid, SIGTERM);
        const double deadline = NowMs() + 3000;
        while (!ChildGone() && NowMs() < deadline) SleepMs(10);
        kill(-group, SIGKILL);
        if (!m_child.reaped) waitpid(m_child.pid, nullptr, 0);
        // Wait for the server to drop the windows, so the next run starts on an empty screen.
        const double gone = NowMs() + 2000;
        while (m_main && !m_mainGone && NowMs() < gone) Pump(20, [](Window) { return false; });
    }

    Display* m_dpy;
    const Options& m_o;
    Window m_root;
    int m_damageEvent = 0;
    Atom m_netWmPid = None;
    Atom m_netWmName = None;
    Atom m_utf8 = None;
    Child m_child;
    double m_childEndMs = 0;
    pid_t m_ownerPid = -1;
    Window m_main = 0;
    bool m_mainGone = false;
    bool m_quietTimedOut = false;
    std::map<Window, TopLevel> m_windows;
};

}  // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    const Options o = ParseOptions(argc, argv);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) Fail(o.label, "cannot open the display");
    Session session(dpy, o);
    const int rc = session.Run();
    XCloseDisplay(dpy);
    return rc;
}
