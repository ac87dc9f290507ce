#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <span>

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
struct ControlRow {
    const char* name;
    Kind kind;
    const char* caption;    // nullptr: none
    const char* container;  // nullptr: the window itself
    int left, top, width, height;
    int tab;  // place in the focus order; -1 for none
    unsigned flags;
    const char* buddy = nullptr;  // a label names this field
};

inline constexpr int kTwipsPerPixel = 15;

// Twips to device-independent pixels; a high-DPI screen scales these further.
constexpr int Px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }
constexpr QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

// "ＭＳ Ｐゴシック" 9 pt and its metric-compatible stand-ins.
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

    // The focusable controls in their tab order.
    const QList<QWidget*>& FocusOrder() const { return m_focusOrder; }
    QWidget* DefaultButton() const { return m_default; }
    QWidget* CancelButton() const { return m_cancel; }

private:
    friend Controls BuildControls(QWidget* window, std::span<const ControlRow> rows);

    QWidget* Find(const char* name) const { return m_byName.value(QString::fromUtf8(name)); }
    [[noreturn]] void Fail(const char* name, const QWidget* found, const char* kind) const;

    QString m_window;
    QHash<QString, QWidget*> m_byName;
    QList<QWidget*> m_focusOrder;
    QWidget* m_default = nullptr;
    QWidget* m_cancel = nullptr;
};

// Creates every control of the table inside `window`: objectName, geometry,
// caption, font, start state, focus order and label buddies.
Controls BuildControls(QWidget* window, std::span<const ControlRow> rows);

// Places a top-level window's client area (twips on the screen).
void PlaceClientArea(QWidget* window, int left, int top, int width, int height);

}  // namespace orvanta::ui
