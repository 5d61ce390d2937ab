// A filtered edit that already holds text: whatever road puts text in at the caret or over a
// selection gives the text typing the same characters there gives, and Ctrl+Z afterwards gives
// back the text as it stood before, as it does after typing.
#include "FieldRoads.h"
#include "MainWindowHarness.h"
#include "console/EditKeyFilter.h"
#include "console/FFrmMainWidgets.h"
#include "console/QtApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <chrono>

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
        focused = SpinUntil([&] { return QApplication::focusWidget() == edit; }, 5s);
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
#ifdef AMMERLIN_BIN
    if (RunOnX("FieldTextRoads.IntoTextThatStandsEveryRoadGivesTheTypedText"))
        return;
#endif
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
// Ctrl+Z still takes back the keys typed before it, and redo puts them in again.
TEST(FieldTextRoads, TextTheFieldRefusesKeepsTheUndoOfTheKeysBefore)
{
    TFieldWindow f;
    ASSERT_TRUE(f.focused);
    const TStart start{"digits, caret at the end", TKeyFilterKind::Digit, 8, QStringLiteral("1234"), 4, 0};
    for (const auto& [road, name] : Roads) {
        if (!Open(road))
            continue;
        SCOPED_TRACE(name);
        f.Prepare(start);
        Put(f.edit, TRoad::Keys, QStringLiteral("56"));
        Put(f.edit, road, QStringLiteral("电z"));
        EXPECT_EQ(f.edit->text().toStdString(), "123456");
        Undo();
        EXPECT_EQ(f.edit->text().toStdString(), "1234") << "Ctrl+Z did not take back the keys";
        KeyClick(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(0x1A)));  // redo
        EXPECT_EQ(f.edit->text().toStdString(), "123456") << "redo did not put them in again";
    }
}

// Ctrl+Z after text put in by any road gives back the text as it stood before, the changes the
// filter alters (a paste it takes in part, a byte after which it adds a blank) as well.
TEST(FieldTextRoads, UndoAfterEachRoadGivesBackTheTextBefore)
{
#ifdef AMMERLIN_BIN
    if (RunOnX("FieldTextRoads.UndoAfterEachRoadGivesBackTheTextBefore"))
        return;
#endif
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
#ifdef AMMERLIN_BIN
    if (RunOnX("FieldTextRoads.APasteTheFilterAltersIsAStepOfItsOwn"))
        return;
#endif
    TFieldWindow f;
    ASSERT_TRUE(f.focused);
    const TStart start{"digits, caret at the end", TKeyFilterKind::Digit, 12, QStringLiteral("12"), 2, 0};
    for (const auto& [road, name] : Roads) {
        if (road == TRoad::Keys || road == TRoad::InputMethod || road == TRoad::Drop || !Open(road))
            continue;  // typed keys and the edit's own drop or commit join the typing around them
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
    w.activateWindow();
    ASSERT_TRUE(SpinUntil([&] { return w.isActiveWindow(); }, 5s));
    QTest::mouseClick(w.EditPw, Qt::LeftButton, Qt::NoModifier, QPoint(4, w.EditPw->height() / 2));
    ASSERT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == w.EditPw; }, 5s));
    KeyClick(Qt::Key_A, Qt::ControlModifier, QString(QChar(0x01)));
    Put(w.EditPw, TRoad::Keys, QStringLiteral("g123456"));
    KeyClick(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(w.EditPw->text().toStdString(), "123456");
    const std::uint8_t* password = w.Meter->GetPassword();
    EXPECT_EQ(password[0], 0x56);
    EXPECT_EQ(password[1], 0x34);
    EXPECT_EQ(password[2], 0x12);
}
