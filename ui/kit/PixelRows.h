#pragma once

// The rows of the generated WindowPixels.h (written by generators/window-pixels.cpp) as
// three tables, for what builds or clicks the windows from outside: the start-up
// benchmark's bare window and the test that a click at a control's centre lands on it.
// Include it where WindowPixels.h is on the include path; it needs nothing of Qt.

namespace orvanta::pixels {

enum class Kind { MenuBar, Client, Frame, Option, Button, Label, Edit, Memo, Picture };
// The words of a row's flags expression.
enum : unsigned { kBold = 1, kChecked = 2, kDisabled = 4, kDefault = 8 };

// A window on the screen, its menu bar included.
struct Place {
    const char* window;
    int left, top, width, height;
};

// A menu of the bar (command nullptr), a command, or a separator (both nullptr).
struct MenuRow {
    const char* window;
    const char* menu;
    const char* command;
    const char* caption;
};

struct Control {
    const char* window;
    const char* name;
    Kind kind;
    const char* container;    // an earlier row, or the window
    int x, y, width, height;  // in the container
    int windowX, windowY;     // in the window
    unsigned flags;
    const char* caption;
};

// Every row becomes the entry of its table; each table keeps the entries of its kind.
#define ORVANTA_WINDOW(window, left, top, width, height, caption) \
    ORVANTA_KEEP_WINDOW({#window, left, top, width, height})
#define ORVANTA_MENU(window, name, caption) ORVANTA_KEEP_MENU({#window, #name, nullptr, caption})
#define ORVANTA_COMMAND(window, menu, name, caption) \
    ORVANTA_KEEP_MENU({#window, #menu, #name, caption})
#define ORVANTA_SEPARATOR(window, menu) ORVANTA_KEEP_MENU({#window, #menu, nullptr, nullptr})
#define ORVANTA_CONTROL(window, name, kind, container, x, y, width, height, wx, wy, flags, \
                        caption)                                                           \
    ORVANTA_KEEP_CONTROL(                                                                  \
        {#window, #name, Kind::kind, #container, x, y, width, height, wx, wy, flags, caption})

#define ORVANTA_KEEP_WINDOW(...) __VA_ARGS__,
#define ORVANTA_KEEP_MENU(...)
#define ORVANTA_KEEP_CONTROL(...)
inline constexpr Place kWindows[] = {
#include "WindowPixels.h"
};
#undef ORVANTA_KEEP_WINDOW
#undef ORVANTA_KEEP_MENU

#define ORVANTA_KEEP_WINDOW(...)
#define ORVANTA_KEEP_MENU(...) __VA_ARGS__,
inline constexpr MenuRow kMenus[] = {
#include "WindowPixels.h"
};
#undef ORVANTA_KEEP_MENU
#undef ORVANTA_KEEP_CONTROL

#define ORVANTA_KEEP_MENU(...)
#define ORVANTA_KEEP_CONTROL(...) __VA_ARGS__,
inline constexpr Control kControls[] = {
#include "WindowPixels.h"
};
#undef ORVANTA_KEEP_WINDOW
#undef ORVANTA_KEEP_MENU
#undef ORVANTA_KEEP_CONTROL
#undef ORVANTA_WINDOW
#undef ORVANTA_MENU
#undef ORVANTA_COMMAND
#undef ORVANTA_SEPARATOR
#undef ORVANTA_CONTROL

}  // namespace orvanta::pixels
