// A filtered edit that already holds text: whatever road puts text in at the caret or over a
// selection gives the text typing the same characters there gives, and Ctrl+Z afterwards gives
// back the text as it stood before, as it does after typing.
#include "FieldRoads.h"
#include "MainWindowHarness.h"
#include "console/EditKeyFilter.h"
#include "console/FDlgKwhInput.h"
#include "console/FFrmMainWidgets.h"
#include "console/QtApp.h"
#include "tests/common/FocusKeys.h"
#include "tests/common/SeededWalk.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>

using namespace fieldroads;
using namespace std::chrono_literals;

namespace {

struct TStart {
    const char* Name;
    TKeyFilterKind Kind;
    int Length;
    QString Text;
    int SelStart, SelLength;  // the caret at SelStart when SelLength is 0
};

} // namespace

namespace {

const TStart Starts[] = {
    {"hex, caret in the middle", TKeyFilterKind::Hex, 12, QStringLiteral("12345678"), 4, 0},
    {"hex, a selection", TKeyFilterKind::Hex, 12, QStringLiteral("123456789012"), 2, 3},
    {"digits, caret at the start", TKeyFilterKind::Digit, 6, QStringLiteral("1234"), 0, 0},
    {"bytes, caret in the middle", TKeyFilterKind::HexSpaced, 767, QStringLiteral("12 34 56"), 3, 0},
    {"bytes, a selection", TKeyFilterKind::HexSpaced, 767, QStringLiteral("12 34 56"), 1, 4},
    {"amount, caret after the point", TKeyFilterKind::Amount, 9, QStringLiteral("000012.50"), 7, 0},
};

// A filtered edit with the keyboard, on a window of its own.
struct TFieldWindow {
    TFieldWindow()
    {
        EnsureQtApp();
        edit = new TFilterEdit(&window);
        edit->resize(300, 24);
        window.show();
        window.activateWindow();
        edit->setFocus();
        focused = SpinUntil([&] { return QApplication::focusWidget() == edit; });
    }
    // The text, caret and selection of `s`.
    void Prepare(const TStart& s)
    {
        SetFieldLength(edit, s.Length);
        edit->SetFilter(s.Kind);
        edit->setText(s.Text);
        if (s.SelLength > 0)
            edit->setSelection(s.SelStart, s.SelLength);
        else
            edit->setCursorPosition(s.SelStart);
    }
    QWidget window;
    TFilterEdit* edit = nullptr;
    bool focused = false;
};

} // namespace

// Into the middle of a field and over a selection, each road gives what typing gives there (the
// middle button and a drop land at the caret and replace no selection, as the edit takes them).
TEST(FieldTextRoads, IntoTextThatStandsEveryRoadGivesTheTypedText)
{
    if (RunOnX())
        return;
    TFieldWindow f;
    ASSERT_TRUE(f.focused);
    for (const TStart& s : Starts) {
        const bool selection = s.SelLength > 0;
        // Over a selection the first character is one the field takes (see the test below for
        // one it refuses).
        const QString texts[] = {selection ? QStringLiteral("9电表zz a") : QStringLiteral("电表zz 9a"), QStringLiteral("7")};
        for (const QString& text : texts) {
            f.Prepare(s);
            Put(f.edit, TRoad::Keys, text);
            const std::string typed = f.edit->text().toStdString();
            for (const auto& [road, name] : Roads) {
                if (!Open(road) || (AtAPoint(road) && selection))
                    continue;
                SCOPED_TRACE(std::string(s.Name) + " by " + name + " of \"" + text.toStdString() + "\"");
                f.Prepare(s);
                Put(f.edit, road, text);
                EXPECT_EQ(f.edit->text().toStdString(), typed);
            }
        }
    }
}

// A key the field refuses, typed over a selection, leaves the selection for the next key, as a
// refused key leaves everything else: the operator who selects the password and slips on a key
// before typing the new one gets the new one.
TEST(FieldTextRoads, ARefusedKeyLeavesTheSelectionForTheNextKey)
{
    TFieldWindow f;
    ASSERT_TRUE(f.focused);
    struct TCase {
        TStart Start;
        QString Keys, Expected;
    };
    const TCase cases[] = {
        {{"the password selected whole", TKeyFilterKind::Hex, 6, QStringLiteral("271828"), 0, 6}, QStringLiteral("z123456"), QStringLiteral("123456")},
        {{"the meter's number selected whole", TKeyFilterKind::Hex, 12, QStringLiteral("888888888888"), 0, 12}, QStringLiteral("电000000000012"), QStringLiteral("000000000012")},
        {{"a count selected whole", TKeyFilterKind::Digit, 2, QStringLiteral("00"), 0, 2}, QStringLiteral("a12"), QStringLiteral("12")},
        {{"a byte of the command selected", TKeyFilterKind::HexSpaced, 767, QStringLiteral("12 34 56"), 3, 2}, QStringLiteral("gAB"), QStringLiteral("12 AB 56")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Start.Name);
        f.Prepare(c.Start);
        Put(f.edit, TRoad::Keys, c.Keys);
        EXPECT_EQ(f.edit->text().toStdString(), c.Expected.toStdString());
    }
}

// Text of which the field takes nothing, by any road, leaves the edit's undo history as it was:
// the key typed next joins the keys before it, or is a step of its own when the caret moved
// before the text came (or the text was pasted: a paste ends the step of typing, taken or not);
// Ctrl+Z takes back that step, and redo puts it in again.
TEST(FieldTextRoads, TextTheFieldRefusesKeepsTheUndoOfTheKeysBefore)
{
    TFieldWindow f;
    ASSERT_TRUE(f.focused);
    const TStart start{"digits, caret at the end", TKeyFilterKind::Digit, 8, QStringLiteral("1234"), 4, 0};
    for (const auto& [road, name] : Roads) {
        if (!Open(road))
            continue;
        for (const bool moved : {false, true}) {
            SCOPED_TRACE(std::string(name) + (moved ? ", the caret moved before" : ""));
            f.Prepare(start);
            Put(f.edit, TRoad::Keys, QStringLiteral("56"));
            if (moved) {
                KeyClick(Qt::Key_Home);
                KeyClick(Qt::Key_End);
            }
            Put(f.edit, road, QStringLiteral("电z"));
            EXPECT_EQ(f.edit->text().toStdString(), "123456");
            Put(f.edit, TRoad::Keys, QStringLiteral("7"));
            Undo();
            const bool pasted = road == TRoad::CtrlV || road == TRoad::ShiftInsert || road == TRoad::Menu || road == TRoad::ProgramPaste;
            EXPECT_EQ(f.edit->text().toStdString(), moved || pasted ? "123456" : "1234") << "Ctrl+Z did not take back the keys of one step";
            KeyClick(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(0x1A)));  // redo
            EXPECT_EQ(f.edit->text().toStdString(), "1234567") << "redo did not put them in again";
        }
    }
}

// Ctrl+Z after text put in by any road gives back the text as it stood before, the changes the
// filter alters (a paste it takes in part, a byte after which it adds a blank) as well.
TEST(FieldTextRoads, UndoAfterEachRoadGivesBackTheTextBefore)
{
    if (RunOnX())
        return;
    TFieldWindow f;
    ASSERT_TRUE(f.focused);
    for (const TStart& s : Starts) {
        for (const QString& text : {QStringLiteral("电表zz 9a"), QStringLiteral("7")}) {
            for (const auto& [road, name] : Roads) {
                if (!Open(road))
                    continue;
                SCOPED_TRACE(std::string(s.Name) + " by " + name + " of \"" + text.toStdString() + "\"");
                f.Prepare(s);
                Put(f.edit, road, text);
                if (f.edit->text() == s.Text)
                    continue;  // nothing went in
                Undo();
                EXPECT_EQ(f.edit->text().toStdString(), s.Text.toStdString()) << "Ctrl+Z did not give back the text before";
            }
        }
    }
}

// A paste the filter takes in part is a step of its own, as one it takes whole: Ctrl+Z after the
// keys typed next takes back those keys, and only the second Ctrl+Z the paste.
TEST(FieldTextRoads, APasteTheFilterAltersIsAStepOfItsOwn)
{
    if (RunOnX())
        return;
    TFieldWindow f;
    ASSERT_TRUE(f.focused);
    const TStart start{"digits, caret at the end", TKeyFilterKind::Digit, 12, QStringLiteral("12"), 2, 0};
    for (const auto& [road, name] : Roads) {
        if (road == TRoad::Keys || road == TRoad::InputMethod || road == TRoad::Drop || road == TRoad::Program || !Open(road))
            continue;  // typed keys, the edit's own drop or commit and its insert() join the typing around them
        for (const QString& text : {QStringLiteral("45"), QStringLiteral("4电z5")}) {
            SCOPED_TRACE(std::string(name) + " of \"" + text.toStdString() + "\"");
            f.Prepare(start);
            Put(f.edit, TRoad::Keys, QStringLiteral("3"));
            Put(f.edit, road, text);
            Put(f.edit, TRoad::Keys, QStringLiteral("6"));
            ASSERT_EQ(f.edit->text().toStdString(), "123456");
            Undo();
            EXPECT_EQ(f.edit->text().toStdString(), "12345") << "Ctrl+Z took back more than the key after the paste";
            Undo();
            EXPECT_EQ(f.edit->text().toStdString(), "123") << "the second Ctrl+Z did not take back the paste alone";
        }
    }
}

// The same in the main window: the operator clicks into "密码", selects it with Ctrl+A, slips on
// a key the field refuses, types the new password and leaves with Tab; the meter takes the new
// password.
TEST(FieldTextRoads, ThePasswordTypedOverItsSelectionAfterARefusedKeyIsTheMetersPassword)
{
    MainWindowHarness h(TMeterTime{}, true);
    TFrmMain& w = h.Shown();
    ASSERT_TRUE(ClickedInAndSelected(&w, w.EditPw));
    Put(w.EditPw, TRoad::Keys, QStringLiteral("g123456"));
    KeyClick(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(w.EditPw->text().toStdString(), "123456");
    const std::uint8_t* password = w.Meter->GetPassword();
    EXPECT_EQ(password[0], 0x56);
    EXPECT_EQ(password[1], 0x34);
    EXPECT_EQ(password[2], 0x12);
}

namespace {

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text = {})
{
    QTest::sendKeyEvent(QTest::Click, w, static_cast<Qt::Key>(key), text, mods);
}

// What the meter's key filter makes of `text` typed one character after another into `s` (a
// character it refuses leaves everything as it was, the selection too), within `limit`.
TEditState TypedByTheFilter(TKeyFilterKind kind, TEditState s, const QString& text, int limit)
{
    for (const QChar c : text) {
        if (c.unicode() < 32 || c.unicode() > 126)
            continue;
        const TKeyResult r = FilterKey(kind, s, static_cast<char>(c.unicode()));
        if (!r.Accepted || static_cast<int>(r.Text.size()) > limit)
            continue;
        s = {r.Text, r.Cursor, r.Cursor, 0};
    }
    return s;
}

TEditState StateOf(const QLineEdit* edit)
{
    TEditState s;
    s.Text = edit->text().toStdString();
    s.Cursor = edit->cursorPosition();
    s.SelStart = edit->hasSelectedText() ? edit->selectionStart() : s.Cursor;
    s.SelLength = edit->hasSelectedText() ? static_cast<int>(edit->selectedText().size()) : 0;
    return s;
}

} // namespace

// A seeded walk over each kind of field: keys that move the caret and select (the edit's own),
// deleting keys, and characters put in by a typed key, Ctrl+V, Shift+Insert, the field menu or
// an input method's commit, one or several at a time. Whatever the road, the field then holds
// what the meter's key filter gives those characters typed one by one, the caret after them;
// Ctrl+Z (or the menu's 撤消) after a paste gives back the text before it and redo the text after.
const walk::Walk kFieldText("FIELD_TEXT", "FieldTextRoads.AWalkOfKeysAndPastesGivesWhatTheFilterGivesKeyByKey", {.seedBits = 32});

TEST(FieldTextRoads, AWalkOfKeysAndPastesGivesWhatTheFilterGivesKeyByKey)
{
    TFieldWindow f;
    ASSERT_TRUE(f.focused);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_EQ(focus, f.edit);
    const TStart starts[] = {
        {"digits", TKeyFilterKind::Digit, 12, QStringLiteral("1234"), 4, 0},
        {"hex", TKeyFilterKind::Hex, 6, QStringLiteral("27"), 2, 0},
        {"bytes", TKeyFilterKind::HexSpaced, 47, QStringLiteral("12 34"), 5, 0},
        {"amount", TKeyFilterKind::Amount, 9, QStringLiteral("12"), 2, 0},
    };
    const QString pool = QStringLiteral("0123456789aAbFfgz. 电");
    kFieldText.Run({85}, [&](walk::Seed seed, walk::Log& log) {
        std::mt19937 random(static_cast<unsigned>(seed));
        const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        for (const TStart& s : starts) {
            f.Prepare(s);
            for (int step = 0; step < 300 && !HasFailure(); ++step) {
                const TEditState before = StateOf(f.edit);
                const int what = pick(12);
                if (what < 4) {
                    static const std::pair<int, Qt::KeyboardModifiers> moves[] = {
                        {Qt::Key_Left, Qt::NoModifier},    {Qt::Key_Right, Qt::NoModifier}, {Qt::Key_Home, Qt::NoModifier},
                        {Qt::Key_End, Qt::NoModifier},     {Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier},
                        {Qt::Key_Home, Qt::ShiftModifier}, {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Delete, Qt::NoModifier},
                    };
                    const auto& [key, mods] = moves[pick(9)];
                    // A move is a step of the log too: the caret and selection the next step meets.
                    log.Step(std::string(s.Name) + " step " + std::to_string(step) + ": key " +
                             QKeySequence(QKeyCombination(mods, Qt::Key(key))).toString().toStdString() + " in \"" + before.Text +
                             "\" caret " + std::to_string(before.Cursor));
                    Key(f.edit, key, mods, key == Qt::Key_Backspace ? QStringLiteral("\b") : key == Qt::Key_Delete ? QString(QChar(0x7F)) : QString());
                    continue;
                }
                QString text;
                for (int n = pick(3) == 0 ? 1 + pick(6) : 1; n > 0; --n)
                    text += pool.at(pick(static_cast<int>(pool.size())));
                const TRoad roads[] = {TRoad::Keys, TRoad::CtrlV, TRoad::ShiftInsert, TRoad::InputMethod, TRoad::Menu};
                const TRoad road = roads[pick(pick(4) == 0 ? 5 : 4)];
                // An input method's composing takes the selection away first, as the edit does.
                TEditState from = before;
                if (road == TRoad::InputMethod && before.SelLength > 0) {
                    from.Text.erase(static_cast<std::size_t>(before.SelStart), static_cast<std::size_t>(before.SelLength));
                    from = {from.Text, before.SelStart, before.SelStart, 0};
                }
                const TEditState expected = TypedByTheFilter(s.Kind, from, text, s.Length);
                const std::string trace = std::string(s.Name) + " step " + std::to_string(step) + ": \"" + text.toStdString() + "\" by road " +
                                          std::to_string(static_cast<int>(road)) + " into \"" + before.Text + "\" caret " + std::to_string(before.Cursor) +
                                          " selection " + std::to_string(before.SelStart) + "+" + std::to_string(before.SelLength);
                log.Step(trace);
                SCOPED_TRACE(trace);
                Put(f.edit, road, text);
                // A selection replaced by the same character is no change the edit asks about: the
                // filter does not judge that key.
                if (before.SelLength > 0 && text.contains(QString::fromStdString(before.Text).mid(before.SelStart, before.SelLength)))
                    continue;
                EXPECT_EQ(f.edit->text().toStdString(), expected.Text);
                if (expected.Text != from.Text) {
                    EXPECT_EQ(f.edit->cursorPosition(), expected.Cursor);
                }
                if (road == TRoad::Keys || road == TRoad::InputMethod || expected.Text == before.Text)
                    continue;
                // A paste is a step of its own.
                const QString after = f.edit->text();
                if (pick(2) == 0)
                    Key(f.edit, Qt::Key_Z, Qt::ControlModifier, QString(QChar(0x1A)));
                else
                    ChooseFromMenu(f.edit, Qt::Key_U, QContextMenuEvent::Keyboard);
                EXPECT_EQ(f.edit->text().toStdString(), before.Text) << "undo did not give back the text before the paste";
                if (pick(2) == 0)
                    Key(f.edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(0x1A)));
                else
                    ChooseFromMenu(f.edit, Qt::Key_R, QContextMenuEvent::Keyboard);
                EXPECT_EQ(f.edit->text(), after) << "redo did not give back the paste";
            }
        }
        return std::string();
    });
}

// An input method that commits word by word, the next word still being composed: the field holds
// what typing the committed characters gives, and Ctrl+Z, pressed until the field stands as before,
// shows on its way only texts the field showed after a word.
TEST(FieldTextRoads, AnInputMethodCommittingWordByWordGivesTheTypedText)
{
    TFieldWindow f;
    ASSERT_TRUE(f.focused);
    const TStart start{"bytes, caret at the end", TKeyFilterKind::HexSpaced, 767, QStringLiteral("12 34"), 5, 0};
    const QString words[] = {QStringLiteral("56a"), QStringLiteral("电b7"), QStringLiteral("8"), QStringLiteral("9电")};
    f.Prepare(start);
    Put(f.edit, TRoad::Keys, QStringLiteral("56a电b789电"));
    const QString typed = f.edit->text();
    f.Prepare(start);
    std::vector<std::string> shown{start.Text.toStdString()};
    for (std::size_t i = 0; i < std::size(words); ++i) {
        QInputMethodEvent word(i + 1 < std::size(words) ? QStringLiteral("ci") : QString(), {});
        word.setCommitString(words[i]);
        QApplication::sendEvent(f.edit, &word);
        QCoreApplication::processEvents();
        shown.push_back(f.edit->text().toStdString());
    }
    EXPECT_EQ(f.edit->text().toStdString(), typed.toStdString());
    for (int n = 0; n < 8 && f.edit->text() != start.Text; ++n) {
        Key(f.edit, Qt::Key_Z, Qt::ControlModifier, QString(QChar(0x1A)));
        EXPECT_NE(std::find(shown.begin(), shown.end(), f.edit->text().toStdString()), shown.end())
            << "Ctrl+Z gave \"" << f.edit->text().toStdString() << "\", never shown";
    }
    EXPECT_EQ(f.edit->text().toStdString(), start.Text.toStdString()) << "Ctrl+Z did not come back to the text before";
}
// The word an input method still composes stays on screen, where typing would leave it, when the
// word it committed with it is one the filter alters or refuses: the field looks as it does when
// the committed word had been typed and the same composing sent after it.
TEST(FieldTextRoads, TheWordStillComposedStaysWhenTheCommittedOneIsAltered)
{
    TFieldWindow f;
    ASSERT_TRUE(f.focused);
    QApplication::setCursorFlashTime(0);
    struct TCase {
        TStart Start;
        QString Commit;
    };
    const TCase cases[] = {
        {{"bytes, a blank added", TKeyFilterKind::HexSpaced, 767, QStringLiteral("12 34"), 5, 0}, QStringLiteral("56")},
        {{"digits, taken in part", TKeyFilterKind::Digit, 12, QStringLiteral("12"), 1, 0}, QStringLiteral("3电4")},
        {{"hex, refused whole", TKeyFilterKind::Hex, 12, QStringLiteral("1234"), 2, 0}, QStringLiteral("电z")},
        {{"hex, over a selection", TKeyFilterKind::Hex, 12, QStringLiteral("123456"), 1, 3}, QStringLiteral("a电b")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Start.Name);
        f.Prepare(c.Start);
        Put(f.edit, TRoad::Keys, c.Commit);
        QInputMethodEvent composing(QStringLiteral("ci"), {});
        QApplication::sendEvent(f.edit, &composing);
        QCoreApplication::processEvents();
        const QImage typed = f.edit->grab().toImage();
        const QString typedText = f.edit->text();

        f.Prepare(c.Start);
        QInputMethodEvent word(QStringLiteral("ci"), {});
        word.setCommitString(c.Commit);
        QApplication::sendEvent(f.edit, &word);
        QCoreApplication::processEvents();
        EXPECT_EQ(f.edit->text().toStdString(), typedText.toStdString());
        EXPECT_TRUE(f.edit->grab().toImage() == typed) << "the word being composed is not shown where typing leaves it";
        QInputMethodEvent cancel;  // the operator gives the word up
        QApplication::sendEvent(f.edit, &cancel);
    }
}

// A change over a selection (a typed key, a paste), undone and redone, then a key: the key acts
// where the caret stands and nothing else in the field changes (also in an edit without a filter:
// the edit's redo leaves it a selection that starts before the text).
TEST(FieldTextRoads, AKeyAfterARedoneChangeOverASelectionChangesOnlyWhereTheCaretIs)
{
    TFieldWindow f;
    ASSERT_TRUE(f.focused);
    struct TCase {
        const char* Name;
        bool Filtered;
        TRoad Road;
        bool RedoByMenu;
        QString Key, Expected;
    };
    const TCase cases[] = {
        {"Ctrl+V, redo by Ctrl+Shift+Z, a key the field refuses", true, TRoad::CtrlV, false, QStringLiteral("a"), QStringLiteral("62234196186")},
        {"Ctrl+V, redo by Ctrl+Shift+Z, a key the field takes", true, TRoad::CtrlV, false, QStringLiteral("7"), QStringLiteral("672234196186")},
        {"a typed key, redo by the menu, a key the field takes", true, TRoad::Keys, true, QStringLiteral("7"), QStringLiteral("672234196186")},
        {"the field menu's paste, redo by the menu, a key the field takes", true, TRoad::Menu, true, QStringLiteral("7"), QStringLiteral("672234196186")},
        {"an edit without a filter, Ctrl+V", false, TRoad::CtrlV, false, QStringLiteral("a"), QStringLiteral("6a2234196186")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        f.Prepare({"digits", TKeyFilterKind::Digit, 12, QStringLiteral("32234196186"), 1, 0});
        if (!c.Filtered) {
            f.edit->SetFilter(std::nullopt);
            f.edit->setText(QStringLiteral("32234196186"));
            f.edit->setCursorPosition(1);
        }
        Key(f.edit, Qt::Key_Home, Qt::ShiftModifier);
        Put(f.edit, c.Road, QStringLiteral("6"));
        ASSERT_EQ(f.edit->text().toStdString(), "62234196186");
        Key(f.edit, Qt::Key_Z, Qt::ControlModifier, QString(QChar(0x1A)));
        ASSERT_EQ(f.edit->text().toStdString(), "32234196186");
        if (c.RedoByMenu)
            ChooseFromMenu(f.edit, Qt::Key_R);
        else
            Key(f.edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(0x1A)));
        ASSERT_EQ(f.edit->text().toStdString(), "62234196186");
        Put(f.edit, TRoad::Keys, c.Key);
        EXPECT_EQ(f.edit->text().toStdString(), c.Expected.toStdString());
    }
    f.edit->SetFilter(TKeyFilterKind::Digit);
}

// Keys typed after the caret moved are a step of their own: Ctrl+Z after them gives back the text
// as it stood when the caret moved, a key the field refused among them or not.
TEST(FieldTextRoads, ARefusedKeyKeepsTheStepBeforeItForCtrlZ)
{
    TFieldWindow f;
    ASSERT_TRUE(f.focused);
    struct TCase {
        const char* Name;
        TKeyFilterKind Kind;
        QString Keys;
    };
    const TCase cases[] = {
        {"digits, no slip", TKeyFilterKind::Digit, QStringLiteral("9")},
        {"digits, a slip first", TKeyFilterKind::Digit, QStringLiteral("z9")},
        {"hex, a slip first", TKeyFilterKind::Hex, QStringLiteral("电9a")},
        {"bytes, a slip first", TKeyFilterKind::HexSpaced, QStringLiteral("g7")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        f.Prepare({c.Name, c.Kind, 12, QStringLiteral("5"), 1, 0});
        Put(f.edit, TRoad::Keys, QStringLiteral("12"));
        const QString moved = f.edit->text();
        Key(f.edit, Qt::Key_Home, Qt::NoModifier);
        Key(f.edit, Qt::Key_End, Qt::NoModifier);
        Put(f.edit, TRoad::Keys, c.Keys);
        ASSERT_NE(f.edit->text(), moved);
        Key(f.edit, Qt::Key_Z, Qt::ControlModifier, QString(QChar(0x1A)));
        EXPECT_EQ(f.edit->text().toStdString(), moved.toStdString()) << "Ctrl+Z took back more than the keys after the caret moved";
    }
}

namespace {

void SendCommit(QLineEdit* e, const QString& text, int from, int length)
{
    QInputMethodEvent commit;
    commit.setCommitString(text, from, length);
    QApplication::sendEvent(e, &commit);
    QCoreApplication::processEvents();
}

// `prepare` gives the field its text and caret (`was`, `caret`) with nothing to undo; the field
// then gets `commit` in place of the `replaced` characters before the caret, and `plain` the change
// that typing the commit over those characters makes, in place of the span it changes.
void ExpectCommitReplacingAsPlain(QLineEdit* field, QLineEdit* plain, const std::function<void()>& prepare,
                                  const QString& was, int caret, int replaced, const QString& commit)
{
    for (const bool byMenu : {false, true}) {
        SCOPED_TRACE(byMenu ? "undone by the menu" : "undone by Ctrl+Z");
        prepare();
        for (int k = 0; k < replaced; ++k)
            Key(field, Qt::Key_Left, Qt::ShiftModifier);
        Put(field, TRoad::Keys, commit);
        const QString typed = field->text();

        qsizetype prefix = 0, suffix = 0;
        while (prefix < std::min(was.size(), typed.size()) && was[prefix] == typed[prefix])
            ++prefix;
        while (suffix < std::min(was.size(), typed.size()) - prefix && was[was.size() - 1 - suffix] == typed[typed.size() - 1 - suffix])
            ++suffix;
        plain->setMaxLength(FieldLength(field));
        plain->setEchoMode(field->echoMode());
        plain->setText(was);
        plain->setCursorPosition(caret);
        SendCommit(plain, typed.mid(prefix, typed.size() - suffix - prefix), static_cast<int>(prefix) - caret,
                   static_cast<int>(was.size() - suffix - prefix));

        prepare();
        SendCommit(field, commit, -replaced, replaced);
        EXPECT_EQ(field->text().toStdString(), typed.toStdString());
        EXPECT_EQ(Describe(field), Describe(plain)) << "after the commit";
        for (QLineEdit* e : {field, plain}) {
            if (!byMenu)
                Key(e, Qt::Key_Z, Qt::ControlModifier, QString(QChar(0x1A)));
            else if (e->isUndoAvailable())
                ChooseFromMenuIfOpen(e, Qt::Key_U);
        }
        EXPECT_EQ(Describe(field), Describe(plain)) << "after the undo";
        for (QLineEdit* e : {field, plain})
            Key(e, Qt::Key_Left, Qt::ShiftModifier);
        EXPECT_EQ(Describe(field), Describe(plain)) << "after Shift+Left";
    }
}

} // namespace

// An input method that corrects what it committed last replaces the characters before the caret:
// in every kind of field (a password shown as dots, the energy of the money dialog too), mid-text
// and at the end, with a part the field refuses, the field holds what selecting those characters
// and typing the commit gives, and then stands as a plain edit that got the same change of its
// text: after the commit, after an undo by Ctrl+Z or by the menu's 撤消, and after Shift+Left.
TEST(FieldTextRoads, ACommitReplacingTheCharactersBeforeTheCaretIsTheTypedTextAsInAPlainEdit)
{
    TFieldWindow f;
    ASSERT_TRUE(f.focused);
    auto* plain = new QLineEdit(&f.window);
    plain->setFocusPolicy(Qt::NoFocus);
    struct TCase {
        TStart Start;
        int Replaced;
        QString Commit;
        bool Password = false;
    };
    const TCase cases[] = {
        {{"digits, at the end", TKeyFilterKind::Digit, 12, QStringLiteral("123456"), 6, 0}, 2, QStringLiteral("电7z8")},
        {{"digits, mid-text", TKeyFilterKind::Digit, 12, QStringLiteral("123456"), 4, 0}, 1, QStringLiteral("9")},
        {{"hex, mid-text", TKeyFilterKind::Hex, 12, QStringLiteral("12345678"), 5, 0}, 2, QStringLiteral("a电Bg")},
        {{"a password as dots", TKeyFilterKind::Hex, 6, QStringLiteral("271828"), 6, 0}, 3, QStringLiteral("z45"), true},
        {{"bytes, mid-text", TKeyFilterKind::HexSpaced, 767, QStringLiteral("12 34 56"), 5, 0}, 2, QStringLiteral("AB电")},
        {{"amount, after the point", TKeyFilterKind::Amount, 9, QStringLiteral("000012.50"), 9, 0}, 1, QStringLiteral("7x")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Start.Name);
        f.edit->setEchoMode(c.Password ? QLineEdit::Password : QLineEdit::Normal);
        ExpectCommitReplacingAsPlain(f.edit, plain, [&] { f.Prepare(c.Start); }, c.Start.Text, c.Start.SelStart, c.Replaced, c.Commit);
    }
    f.edit->setEchoMode(QLineEdit::Normal);

    // The energy of the money dialog, whose rule sets the length as the point comes.
    TDlgKwhInput dialog(nullptr, "");
    auto* beside = new QLineEdit(&dialog);
    beside->setFocusPolicy(Qt::NoFocus);
    dialog.show();
    dialog.activateWindow();
    dialog.edtIn->setFocus();
    ASSERT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == dialog.edtIn; }));
    struct TMoney {
        const char* Name;
        QString Text;
        int Caret, Replaced;
        QString Commit;
    };
    const TMoney money[] = {
        {"the cents", QStringLiteral("123456.78"), 9, 2, QStringLiteral("9元1")},
        {"the point and a digit", QStringLiteral("1234.5"), 6, 2, QStringLiteral(".6x")},
    };
    for (const TMoney& m : money) {
        SCOPED_TRACE(m.Name);
        ExpectCommitReplacingAsPlain(dialog.edtIn, beside, [&] {
            SetFieldLength(dialog.edtIn, 9);
            dialog.edtIn->setText(m.Text);
            dialog.edtIn->setCursorPosition(m.Caret);
        }, m.Text, m.Caret, m.Replaced, m.Commit);
    }
}
