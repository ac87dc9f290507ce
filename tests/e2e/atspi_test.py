#!/usr/bin/python3
"""Drives the running program through AT-SPI, as a screen reader would reach it.

Started by run-atspi.sh, which provides the X server, the session bus and the
accessibility bus. Everything is found by role and accessible name: the
windows, the fields by the captions of their labels, the buttons by theirs.
Typing goes through the editable-text interface, clicks through the action
interface and results are read through the text interface.
"""

import argparse
import os
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

Role = Atspi.Role
PATIENCE = 20.0  # seconds for the program to answer; a run takes about one
program_pid = None  # when set, waiting stops as soon as the program has gone


class Failure(AssertionError):
    pass


def wait_for(what, probe, timeout=PATIENCE):
    """Polls probe() until it gives something true, which it returns."""
    end = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            found = probe()
            if found:
                return found
        except GLib.Error as error:  # an object went away meanwhile
            last_error = error
        if program_pid is not None and not os.path.exists(f"/proc/{program_pid}"):
            raise Failure(f"the program ended while waiting for {what}")
        if time.monotonic() > end:
            raise Failure(f"timed out waiting for {what}" + (f" ({last_error.message})" if last_error else ""))
        time.sleep(0.05)


def children(node):
    node.clear_cache()
    for k in range(node.get_child_count()):
        child = node.get_child_at_index(k)
        if child is not None:
            yield child


def descendants(node, depth=12):
    for child in children(node):
        yield child
        if depth > 0:
            yield from descendants(child, depth - 1)


def find(node, role, name=None, depth=12):
    for child in descendants(node, depth):
        if child.get_role() == role and (name is None or child.get_name() == name):
            return child
    return None


def text_of(node):
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def has_state(node, state):
    return node.get_state_set().contains(state)


def action_names(node):
    with warnings.catch_warnings():
        # Deprecated in the library, but its replacement is not in the bindings.
        warnings.simplefilter("ignore", DeprecationWarning)
        return [Atspi.Action.get_action_name(node, k) for k in range(Atspi.Action.get_n_actions(node))]


def do_action(node, wanted):
    names = action_names(node)
    for choice in wanted:
        if choice in names:
            Atspi.Action.do_action(node, names.index(choice))
            return
    raise Failure(f"{node.get_name()!r} offers {names}, none of {wanted}")


class Program:
    def __init__(self, pid):
        self.pid = pid
        desktop = Atspi.get_desktop(0)
        self.app = wait_for("the application on the accessibility bus",
                            lambda: next((a for a in children(desktop) if a.get_process_id() == pid), None))

    def window(self, name):
        """A top-level window of the program, by its title."""
        return wait_for(f"window {name!r}",
                        lambda: next((w for w in children(self.app)
                                      if w.get_role() in (Role.FRAME, Role.DIALOG, Role.WINDOW)
                                      and w.get_name() == name and has_state(w, Atspi.StateType.SHOWING)), None))

    def alert(self):
        return wait_for("a message box",
                        lambda: next((w for w in children(self.app) if w.get_role() == Role.ALERT
                                      and has_state(w, Atspi.StateType.SHOWING)), None))

    def gone(self, node):
        def probe():
            try:
                return not has_state(node, Atspi.StateType.SHOWING)
            except GLib.Error:
                return True
        return wait_for(f"{node.get_name()!r} to close", probe)


def control(window, role, name):
    return wait_for(f"{role.value_nick} {name!r} in {window.get_name()!r}", lambda: find(window, role, name))


def field(window, name):
    return control(window, Role.TEXT, name)


def press(window, caption):
    do_action(control(window, Role.PUSH_BUTTON, caption), ["Press"])


def type_into(window, name, text):
    box = field(window, name)
    if not has_state(box, Atspi.StateType.EDITABLE):
        raise Failure(f"{name!r} is not editable")
    Atspi.EditableText.set_text_contents(box, text)
    wait_for(f"{name!r} to read {text!r}", lambda: text_of(box) == text)


def expect_text(window, name, expected):
    box = field(window, name)
    try:
        wait_for(f"{name!r} to read {expected!r}", lambda: text_of(box) == expected)
    except Failure:
        raise Failure(f"{name!r} reads {text_of(box)!r}, expected {expected!r}") from None


def expect(condition, message):
    if not condition:
        raise Failure(message)


# --- The cases, in the order a user would meet them ------------------------------

def open_value_window(program):
    main = program.window("Orvanta")
    mode = control(main, Role.RADIO_BUTTON, "価値変換")
    expect(has_state(mode, Atspi.StateType.CHECKED), "価値変換 is not selected at start")
    press(main, "OK")
    return program.window("価値変換")


def value_conversion_defaults(program):
    value = open_value_window(program)
    given = field(value, "現価（P）")
    relations = [r for r in given.get_relation_set() if r.get_relation_type() == Atspi.RelationType.LABELLED_BY]
    expect(any(r.get_target(k).get_name() == "現価（P）" and r.get_target(k).get_role() == Role.LABEL
               for r in relations for k in range(r.get_n_targets())), "現価（P） has no label relation")
    for name, text in (("現価（P）", "1"), ("利率（i）", "0.03"), ("期間（n）", "10")):
        expect_text(value, name, text)
    periodic = next((b for b in descendants(value) if b.get_role() == Role.TEXT
                     and b.get_name().startswith("年価（M/U/A）")), None)
    expect(periodic is not None and periodic.get_name().rstrip().endswith("M"),
           f"the periodic field reads {periodic.get_name() if periodic else None!r}")
    expect(not has_state(periodic, Atspi.StateType.ENABLED), "the periodic field accepts input")
    press(value, "計　算")
    expect_text(value, periodic.get_name(), "0.1172305")
    expect_text(value, "終価（S）", "1.343916")


def value_conversion_typed(program):
    value = program.window("価値変換")
    type_into(value, "現価（P）", "2")
    type_into(value, "期間（n）", "20")
    press(value, "計　算")
    expect_text(value, "年価（M/U/A）: M", "0.1344314")
    expect_text(value, "終価（S）", "3.612223")


def refusal(program):
    value = program.window("価値変換")
    type_into(value, "現価（P）", "abc")
    press(value, "計　算")
    box = program.alert()
    wait_for("the message 現価が不正です。 in the box", lambda: find(box, Role.LABEL, "現価が不正です。"))
    press(box, "OK")
    program.gone(box)
    # Nothing was calculated: the last results stay.
    expect_text(value, "終価（S）", "3.612223")


def payback_period(program):
    main = program.window("Orvanta")
    mode = control(main, Role.RADIO_BUTTON, "回収期間")
    do_action(mode, ["Toggle", "Press"])
    wait_for("回収期間 to be selected", lambda: has_state(mode, Atspi.StateType.CHECKED))
    press(main, "OK")
    period = program.window("回収期間")
    for name, text in (("投資（C）", "3"), ("報収（R）", "0.3"), ("利率（i）", "0.03")):
        expect_text(period, name, text)
    expect(not has_state(field(period, "回収期間（n）"), Atspi.StateType.ENABLED), "回収期間（n） accepts input")
    press(period, "計　算")
    expect_text(period, "回収期間（n）", "12.06662")


def menu_bar(program):
    main = program.window("Orvanta")
    bar = control(main, Role.MENU_BAR, None)
    menus = [item.get_name() for item in children(bar)]
    expect(menus == ["計算(C)", "ヘルプ(H)"], f"the menu bar reads {menus}")
    entries = {}
    for item in children(bar):
        entries[item.get_name()] = [entry.get_name() for entry in descendants(item)
                                    if entry.get_role() in (Role.MENU_ITEM, Role.SEPARATOR)]
    expect(entries == {"計算(C)": ["利率を求める(R)...", "キャッシュフロー(F)...", "", "終了(X)"],
                       "ヘルプ(H)": ["ヘルプ(H)", "バージョン情報(A)..."]},
           f"the menus read {entries}")
    # A command run through the reader's action does what its button does.
    do_action(control(bar, Role.MENU_ITEM, "バージョン情報(A)..."), ["Press", "Click", "Activate"])
    about = program.window("Orvantaのﾊﾞｰｼﾞｮﾝ情報")
    press(about, "OK")
    program.gone(about)


def rate_window(program):
    main = program.window("Orvanta")
    bar = control(main, Role.MENU_BAR, None)
    do_action(control(bar, Role.MENU_ITEM, "利率を求める(R)..."), ["Press", "Click", "Activate"])
    rate = program.window("利率")
    known = control(rate, Role.RADIO_BUTTON, "現価と終価")
    do_action(known, ["Toggle", "Press"])
    wait_for("現価と終価 to be selected", lambda: has_state(known, Atspi.StateType.CHECKED))
    # A result: reached and read, not edited.
    expect(has_state(field(rate, "利率（i）"), Atspi.StateType.ENABLED), "利率（i） is disabled")
    expect(has_state(field(rate, "利率（i）"), Atspi.StateType.READ_ONLY), "利率（i） accepts input")
    type_into(rate, "現価（P）", "100")
    type_into(rate, "終価（S）", "200")
    type_into(rate, "期間（n）", "10")
    press(rate, "計　算")
    expect_text(rate, "利率（i）", "0.07177346")
    expect_text(rate, "年価（M/U/A）: M", "14.35469")
    press(rate, "閉じる")
    program.gone(rate)


CASES = [value_conversion_defaults, value_conversion_typed, refusal, payback_period, menu_bar,
         rate_window]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--pid", type=int, required=True, help="process id of the running program")
    args = parser.parse_args()
    global program_pid
    program_pid = args.pid

    passed = failed = 0
    try:
        program = Program(args.pid)
        name = program.app.get_name()
        expect(name.lower() == "orvanta", f"the application is called {name!r}")
    except Failure as failure:
        print(f"not ok - the program on the bus: {failure}")
        print("atspi: 0 passed, 1 failed")
        return 1
    for case in CASES:
        label = case.__name__.replace("_", " ")
        try:
            case(program)
            passed += 1
            print(f"ok - {label}")
        except (Failure, GLib.Error) as failure:
            failed += 1
            print(f"not ok - {label}: {failure}")
    print(f"atspi: {passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
