#pragma once

#include <QFont>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

#include "ui/kit/Pictures.h"

namespace orvanta::ui {

enum class Kind { Option, Frame, Label, Edit, Memo, Button, Picture };

enum Flag : unsigned {
    kPlain = 0,
    kBold = 1u << 0,      // the window font in bold (frmForm1, frmAbout)
    kRegular = 1u << 1,   // the regular font on a bold window (help text boxes)
    kSelected = 1u << 2,  // option button checked at start
    kDisabled = 1u << 3,  // disabled at start
    kDefault = 1u << 4,   // the default button: Enter presses it
    kCancel = 1u << 5,    // the cancel button: Esc presses it
    kCentred = 1u << 6,   // label text centred
};

// One control of a window, in twips relative to its container's client area.
struct ControlSpec {
    const char* name;
    Kind kind;
    const char* caption;    // nullptr: none
    const char* container;  // nullptr: the window itself
    int left, top, width, height;
    int tab;  // place in the focus order; -1 for none
    unsigned flags;
};

// The member of a window's Ui struct that holds a row's control, of the class
// that the row's kind builds; none for a control the code never touches.
template <class Ui>
using Handle = std::variant<std::monostate, QRadioButton * Ui::*, QGroupBox * Ui::*, QLabel * Ui::*,
                            QLineEdit * Ui::*, QPlainTextEdit * Ui::*, QPushButton * Ui::*,
                            PictureBox * Ui::*>;

// A row of a window's layout table: the control and where the window keeps it,
// so that each control is named once.
template <class Ui>
struct ControlRow : ControlSpec {
    Handle<Ui> handle = {};
    const char* buddy = nullptr;  // a label names this field
};

// An option button of a window's own selectors: clicked, it writes `code` into `selector`.
template <class Ui, class Selector>
struct OptionRow {
    QRadioButton* Ui::*button;
    Selector selector;
    std::int16_t code;
};

inline constexpr int kTwipsPerPixel = 15;

// Twips to device-independent pixels; a high-DPI screen scales these further.
constexpr int Px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }
constexpr QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

// "ＭＳ Ｐゴシック" 9 pt and its metric-compatible stand-ins (the installed ones).
QFont WindowFont(bool bold);

// The built controls of one window, by name.
class Controls {
public:
    // The control of that name as a T. A name the table lacks or a control of
    // another kind is a fault in the window's code, so it ends the program in
    // every build, naming both, instead of leaving a null handle behind.
    template <class T>
    T* Get(const char* name) const
    {
        QWidget* w = Find(name);
        T* control = qobject_cast<T*>(w);
        if (!control) Fail(name, w, T::staticMetaObject.className());
        return control;
    }
    const QHash<QString, QWidget*>& All() const { return m_byName; }

    // The window's Ui struct, every handle of the table filled through Get.
    template <class Ui>
    Ui Handles(std::span<const ControlRow<Ui>> rows) const
    {
        Ui ui{};
        for (const ControlRow<Ui>& row : rows) {
            std::visit([&](auto member) { Fill(ui, member, row.name); }, row.handle);
        }
        return ui;
    }

    // The focusable controls in their tab order.
    const QList<QWidget*>& FocusOrder() const { return m_focusOrder; }
    QWidget* DefaultButton() const { return m_default; }
    QWidget* CancelButton() const { return m_cancel; }

private:
    friend Controls BuildControls(QWidget* window, std::span<const ControlSpec> rows,
                                  std::span<const std::pair<const char*, const char*>> buddies);

    template <class Ui>
    void Fill(Ui&, std::monostate, const char*) const
    {
    }
    template <class Ui, class T>
    void Fill(Ui& ui, T* Ui::*member, const char* name) const
    {
        ui.*member = Get<T>(name);
    }

    QWidget* Find(const char* name) const { return m_byName.value(QString::fromUtf8(name)); }
    [[noreturn]] void Fail(const char* name, const QWidget* found, const char* kind) const;

    QString m_window;
    QHash<QString, QWidget*> m_byName;
    QList<QWidget*> m_focusOrder;
    QWidget* m_default = nullptr;
    QWidget* m_cancel = nullptr;
};

// Creates every control of the table inside `window`: objectName, geometry,
// caption, font, start state, focus order and label buddies {label, field}.
Controls BuildControls(QWidget* window, std::span<const ControlSpec> rows,
                       std::span<const std::pair<const char*, const char*>> buddies);

template <class Ui, std::size_t N>
Controls BuildControls(QWidget* window, const ControlRow<Ui> (&rows)[N])
{
    const std::vector<ControlSpec> specs(std::begin(rows), std::end(rows));  // without handles
    std::vector<std::pair<const char*, const char*>> buddies;
    for (const ControlRow<Ui>& row : rows) {
        if (row.buddy) buddies.emplace_back(row.name, row.buddy);
    }
    return BuildControls(window, specs, buddies);
}

// The label names the field: its buddy, and the field's accessible name.
void NameByLabel(QLabel* label, QWidget* field);

// Places a top-level window's client area (twips on the screen).
void PlaceClientArea(QWidget* window, int left, int top, int width, int height);

}  // namespace orvanta::ui
