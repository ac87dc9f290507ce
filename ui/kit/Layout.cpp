/*
 * Turns a window's table of control rows into live Qt widgets. BuildControls walks the rows once,
 * has each widget made by kind, then gives it its name, geometry, font and start state and files
 * it by name in a Controls object. Label buddies and the tab order are set after that walk, when
 * every widget exists. A fault in a table, such as an unknown name, a duplicate or a wrong kind,
 * ends the program through qFatal.
 */
#include "ui/kit/Layout.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <limits>
#include <vector>

#include "ui/kit/ConceptPicture.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Pictures.h"

namespace orvanta::ui {

QFont WindowFont(bool bold)
{
    QFont font;
    font.setFamilies(InstalledGothicFamilies());
    font.setPointSize(9);
    font.setBold(bold);
    return font;
}

namespace {

struct Picture {
    const char* name;
    void (*paint)(QPainter&, const QRectF&);
    QSize size;
};

// The pictures that picture boxes show, by the box's name.
const Picture* PictureNamed(const char* name)
{
    static const Picture pictures[] = {
        {"picConcept", &PaintConceptPicture, QSize(235, 350)},
        {"picIcon", &PaintAboutPicture, QSize(32, 32)},
    };
    for (const Picture& p : pictures) {
        if (qstrcmp(p.name, name) == 0) return &p;
    }
    return nullptr;
}

QWidget* Create(const ControlSpec& row, QWidget* parent)
{
    const QString caption = row.caption ? QString::fromUtf8(row.caption) : QString();
    switch (row.kind) {
        case Kind::Option: {
            auto* b = new QRadioButton(caption, parent);
            b->setChecked(row.flags & kSelected);
            return b;
        }
        case Kind::Frame: return new QGroupBox(caption, parent);
        case Kind::Label: {
            auto* l = new QLabel(caption, parent);
            l->setAlignment((row.flags & kCentred) ? Qt::AlignHCenter | Qt::AlignTop
                                                   : Qt::AlignLeft | Qt::AlignTop);
            return l;
        }
        case Kind::Edit: {
            auto* e = new QLineEdit(parent);
            // QLineEdit cuts its text at 32767 characters by default; this lifts that limit.
            e->setMaxLength(std::numeric_limits<int>::max());
            return e;
        }
        case Kind::Memo: {
            auto* m = new QPlainTextEdit(parent);
            m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            // Tab moves on to the next control instead of typing a tab character into the text.
            m->setTabChangesFocus(true);
            return m;
        }
        case Kind::Button: {
            auto* b = new QPushButton(caption, parent);
            // In a QDialog, push buttons are auto-default and would take Enter while focused; here
            // only the row's kDefault flag decides.
            b->setAutoDefault(false);
            b->setDefault(row.flags & kDefault);
            return b;
        }
        case Kind::Picture: {
            const Picture* picture = PictureNamed(row.name);
            if (!picture) qFatal("no picture for the picture box %s", row.name);
            auto* box = new PictureBox(picture->paint, picture->size, parent);
            box->setAccessibleName(caption);
            return box;
        }
    }
    return nullptr;
}

}  // namespace

void Controls::Fail(const char* name, const QWidget* found, const char* kind) const
{
    // A null widget means the name is not in the table; otherwise the name exists but its class
    // differs from the one asked for.
    if (!found) qFatal("%s has no control %s", qUtf8Printable(m_window), name);
    qFatal("%s: %s is a %s, not a %s", qUtf8Printable(m_window), name,
           found->metaObject()->className(), kind);
}

Controls BuildControls(QWidget* window, std::span<const ControlSpec> rows,
                       std::span<const std::pair<const char*, const char*>> buddies)
{
    Controls controls;
    // The object name is copied here for the fatal messages, so the window must be named before
    // its controls are built.
    controls.m_window = window->objectName();
    std::vector<std::pair<int, QWidget*>> focusOrder;
    QHash<QWidget*, QButtonGroup*> groups;
    for (const ControlSpec& row : rows) {
        // Containers come before their contents.
        QWidget* parent = row.container ? controls.Get<QWidget>(row.container) : window;
        QWidget* w = Create(row, parent);
        w->setObjectName(QString::fromUtf8(row.name));
        // Each of the four numbers is rounded to whole pixels by itself: a width of 1000 twips
        // gives (1000 + 7) / 15 = 67.
        w->setGeometry(TwipsRect(row.left, row.top, row.width, row.height));
        // Every control names its font, so a bold frame does not pass bold on
        // to the option buttons inside it.
        w->setFont((row.flags & kBold)      ? WindowFont(true)
                   : (row.flags & kRegular) ? WindowFont(false)
                                            : window->font());
        if (row.flags & kDisabled) w->setEnabled(false);
        // A tab of -1 only leaves the control out of this list; its focus policy stays as it was.
        if (row.tab >= 0 && w->focusPolicy() != Qt::NoFocus) focusOrder.emplace_back(row.tab, w);
        if (controls.m_byName.contains(w->objectName()))
            qFatal("%s has two controls named %s", qUtf8Printable(controls.m_window), row.name);
        controls.m_byName.insert(w->objectName(), w);
        if (row.kind == Kind::Option) {
            // One exclusive group per container: Qt's automatic exclusivity
            // would also reach the option buttons of nested frames.
            auto*& group = groups[parent];
            // A new hash entry starts as null, so the container's first option button creates the
            // group, and the reference stores it for the next ones. The container owns the group.
            if (!group) group = new QButtonGroup(parent);
            group->addButton(static_cast<QRadioButton*>(w));
        }
        if (row.kind == Kind::Button && (row.flags & kDefault)) controls.m_default = w;
        if (row.kind == Kind::Button && (row.flags & kCancel)) controls.m_cancel = w;
    }
    // Done after the loop, so a label's row may come before the row of the field it names.
    for (const auto& [name, buddy] : buddies)
        NameByLabel(controls.Get<QLabel>(name), controls.Get<QWidget>(buddy));
    // Rows with equal tab numbers keep their table order.
    std::stable_sort(focusOrder.begin(), focusOrder.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Links neighbours in ascending order: tabs 0, 1, 2 give the calls (0, 1) and (1, 2). With
    // fewer than two entries nothing is linked.
    for (std::size_t k = 1; k < focusOrder.size(); ++k) {
        QWidget::setTabOrder(focusOrder[k - 1].second, focusOrder[k].second);
    }
    for (const auto& entry : focusOrder) controls.m_focusOrder.append(entry.second);
    return controls;
}

void NameByLabel(QLabel* label, QWidget* field)
{
    // The label's text is copied once, so a later change of the label does not reach the
    // accessible name.
    label->setBuddy(field);
    field->setAccessibleName(label->text());
}

void PlaceClientArea(QWidget* window, int left, int top, int width, int height)
{
    window->setGeometry(TwipsRect(left, top, width, height));
}

}  // namespace orvanta::ui
