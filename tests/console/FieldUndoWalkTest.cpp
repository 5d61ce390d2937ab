// A filtered edit beside a plain one: what the filter refuses must leave the filtered edit exactly
// as the plain edit stands that never got it, through caret moves, selections by keys and by the
// mouse, deleting keys, pastes, input-method commits, and undo and redo by keys and by the field
// menu. The plain edit is the operator's reference: a refused key does nothing.
#include "tests/common/Mouse.h"
#include "FieldRoads.h"
#include "MainWindowHarness.h"
#include "console/EditKeyFilter.h"
#include "console/FFrmMainWidgets.h"
#include "console/QtApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QStyleHints>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/common/SeededWalk.h"

using namespace fieldroads;
using namespace std::chrono_literals;

namespace {

void Paste(QLineEdit* e, const QString& text)
{
    QApplication::clipboard()->setText(text);
    Send(e, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
}

void Commit(QLineEdit* e, const QString& text, bool composeAfter)
{
    QInputMethodEvent composing(QStringLiteral("ci"), {});
    QApplication::sendEvent(e, &composing);
    QInputMethodEvent commit(composeAfter ? QStringLiteral("ci") : QString(), {});
    commit.setCommitString(text);
    QApplication::sendEvent(e, &commit);
    if (composeAfter) {
        QInputMethodEvent end;
        QApplication::sendEvent(e, &end);
    }
    QCoreApplication::processEvents();
}

// One step of an operator on both edits: "k5" a digit key, "rz" a key the field refuses (to the
// filtered edit only), "m<n>" the n-th moving or deleting key, "u"/"U" undo/redo by keys, "mu"/"mr"
// undo/redo by the menu, "ma" the menu's select all, "c<x>"/"d<x>" a click/double click at pixel
// x, "p<text>" a paste by Ctrl+V (the plain edit gets its digits; "S", "P" and "D" the same by
// Shift+Insert, the field menu's 粘贴 and a drop), "i<text>" an input method's commit, "I<text>"
// one with a word still composed after it; "t<text>" a text the program sets, "l<n>" a field
// length the program sets. A word an input method leaves composed: "e<word>" it starts or changes
// the word, "C<text>" it commits the text and goes on composing "ci", "x" it cancels the word; "a"
// the focus leaves the field and comes back.
const std::pair<int, Qt::KeyboardModifiers> Moves[] = {
    {Qt::Key_Left, Qt::NoModifier},    {Qt::Key_Right, Qt::NoModifier},   {Qt::Key_Home, Qt::NoModifier},
    {Qt::Key_End, Qt::NoModifier},     {Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier},
    {Qt::Key_Home, Qt::ShiftModifier}, {Qt::Key_End, Qt::ShiftModifier},  {Qt::Key_Backspace, Qt::NoModifier},
    {Qt::Key_Delete, Qt::NoModifier},  {Qt::Key_A, Qt::ControlModifier},
};

void ApplyOp(TBesidePlain& p, const QString& op)
{
    QLineEdit* both[] = {p.filtered, p.plain};
    const QString arg = op.mid(1);
    switch (op.at(0).unicode()) {
    case 'k':
        for (QLineEdit* e : both)
            Send(e, Qt::Key_unknown, Qt::NoModifier, arg);
        break;
    case 'r':
        Send(p.filtered, Qt::Key_unknown, Qt::NoModifier, arg);
        break;
    case 'm':
        if (arg == QLatin1String("u") || arg == QLatin1String("r") || arg == QLatin1String("a")) {
            const bool redo = arg == QLatin1String("r");
            // The menu offers only what the edit can do; the field opens one where the plain
            // edit does.
            bool opened[2] = {false, false};
            for (int k = 0; k < 2; ++k) {
                if (arg == QLatin1String("a"))
                    opened[k] = ChooseFromMenuIfOpen(both[k], [](QMenu* menu) { ClickItemNaming(menu, QKeySequence::SelectAll); });
                else if (redo ? both[k]->isRedoAvailable() : both[k]->isUndoAvailable())
                    opened[k] = ChooseFromMenuIfOpen(both[k], redo ? Qt::Key_R : Qt::Key_U);
            }
            EXPECT_EQ(opened[0], opened[1]) << "the field " << (opened[0] ? "opened" : "did not open") << " its menu";
        } else {
            const auto& [key, mods] = Moves[arg.toInt()];
            const QString text = key == Qt::Key_Backspace ? QStringLiteral("\b")
                                 : key == Qt::Key_Delete  ? QString(QChar(0x7F))
                                 : key == Qt::Key_A       ? QString(QChar(0x01))
                                                          : QString();
            for (QLineEdit* e : both)
                Send(e, key, mods, text);
        }
        break;
    case 'u':
    case 'U':
        for (QLineEdit* e : both)
            Send(e, Qt::Key_Z, op.at(0) == QLatin1Char('U') ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier,
                 QString(QChar(0x1A)));
        break;
    case 'c':
    case 'd':
        for (QLineEdit* e : both) {
            const QPoint at(arg.toInt(), e->height() / 2);
            if (op.at(0) == QLatin1Char('d'))
                testmouse::DoubleClick(e, at);
            else
                QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, at);
            QCoreApplication::processEvents();
        }
        break;
    case 'p':
        Paste(p.filtered, arg);
        Paste(p.plain, DigitsOf(arg));
        break;
    case 'S':
    case 'P':
    case 'D': {
        std::vector<bool> menus;  // whether each edit opened its menu
        for (QLineEdit* e : both) {
            const QString text = e == p.plain ? DigitsOf(arg) : arg;
            if (text.isEmpty())
                continue;  // nothing to paste: the plain edit never gets it
            const TRoad road = op.at(0) == QLatin1Char('S') ? TRoad::ShiftInsert : op.at(0) == QLatin1Char('P') ? TRoad::Menu : TRoad::Drop;
            if (road == TRoad::ShiftInsert) {
                QApplication::clipboard()->setText(text);
                Send(e, Qt::Key_Insert, Qt::ShiftModifier);
            } else if (road == TRoad::Menu) {
                QApplication::clipboard()->setText(text);
                menus.push_back(ChooseFromMenuIfOpen(e, Qt::Key_P));
            } else {
                Drop(e, text);
            }
            QCoreApplication::processEvents();
        }
        if (menus.size() == 2) {
            EXPECT_EQ(menus[0], menus[1]) << "the field " << (menus[0] ? "opened" : "did not open") << " its menu";
        }
        break;
    }
    case 'i':
    case 'I':
        Commit(p.filtered, arg, op.at(0) == QLatin1Char('I'));
        Commit(p.plain, DigitsOf(arg), op.at(0) == QLatin1Char('I'));
        break;
    case 'e':
        for (QLineEdit* e : both)
            Compose(e, arg);
        break;
    case 'C':
        Compose(p.filtered, QStringLiteral("ci"), arg);
        Compose(p.plain, QStringLiteral("ci"), DigitsOf(arg));
        break;
    case 'x':
        for (QLineEdit* e : both)
            Compose(e, QString());
        break;
    case 'a':
        LeaveAndComeBack(p);
        break;
    case 't':
        for (QLineEdit* e : both)
            e->setText(arg);
        break;
    case 'l':
        SetFieldLength(p.filtered, arg.toInt());
        p.plain->setMaxLength(arg.toInt());
        break;
    }
    p.KeepPlainInText(op == QLatin1String("u") || op == QLatin1String("U") || op == QLatin1String("mu") || op == QLatin1String("mr"));
}

}  // namespace

// The walk of the test below. Its settings, like any walk's, are read through it and travel in its
// replay line: FIELD_UNDO_NO_UNDO=1 leaves undo and redo out (the texts judged alone),
// FIELD_UNDO_DIGITS_ONLY=1 judges the field's own promise alone (digits within its length). The
// scripted tests share its variables: FIELD_UNDO_TRACE prints their steps too, and
// FIELD_UNDO_SCRIPT plays that one script (its steps separated by " | ") instead of theirs.
const walk::Walk kFieldUndo("FIELD_UNDO", "FieldUndoWalk.ARefusedKeyOrPieceLeavesTheEditAsThePlainEditThatNeverGotIt", {.seedBits = 32});

namespace {

bool SettingOn(const std::string& value) { return !value.empty() && value != "0"; }

// Runs each script from "123456" with the caret at the end, the two edits compared after each step.
void RunScripts(TBesidePlain& p, QStringList scripts)
{
    if (const std::string script = kFieldUndo.Setting("SCRIPT"); !script.empty())
        scripts = {QString::fromStdString(script)};
    for (const QString& script : scripts) {
        SCOPED_TRACE(script.toStdString());
        p.Start(QStringLiteral("123456"));
        int n = 0;
        for (const QString& op : script.split(QStringLiteral(" | "))) {
            ApplyOp(p, op);
            ++n;
            // Traced, each step prints as it goes; the two edits are compared all the same.
            if (SettingOn(kFieldUndo.Setting("TRACE")))
                std::printf("%d %s: %s / %s\n", n, op.toUtf8().constData(), Describe(p.filtered).c_str(), Describe(p.plain).c_str());
            EXPECT_EQ(Describe(p.filtered), Describe(p.plain)) << "after step " << n << " (" << op.toStdString() << ")";
            if (Describe(p.filtered) != Describe(p.plain))
                break;
        }
    }
}

}  // namespace

// A key, a paste or a word the field refuses after a caret move, a paste, a word committed or a
// paste the filter altered: the keys typed next are the step the plain edit makes of them, and
// Ctrl+Z takes back that step alone. Ctrl+A ends the step too where everything is selected already
// and nothing seen changes; a word committed over a selection of the same text is a step; a word
// composed across an undo and a redo stays composed at the caret, and one a caret move ended stays
// ended, also where the redo puts the caret past the end (the menu then opens or stays shut). The
// field menu's select all ends the step as Ctrl+A does.
TEST(FieldUndoWalk, ARefusedChangeAfterAStepEndedKeepsTheStepsOfThePlainEdit)
{
    TBesidePlain p({.Button = true});
    ASSERT_TRUE(p.focused);
    ASSERT_EQ(Focused(), p.filtered);
    RunScripts(p, {
                      QStringLiteral("k9 | rz | k5 | u"),
                      QStringLiteral("k9 | m2 | m3 | rz | k5 | u"),
                      QStringLiteral("k9 | c20 | pzz | k5 | u"),
                      QStringLiteral("p5 | pzz | k5 | u"),
                      QStringLiteral("i5 | rz | k5 | u"),
                      QStringLiteral("k7 | p 5 | k4 | u"),
                      QStringLiteral("k7 | P 5z | k4 | u | u"),
                      QStringLiteral("k7 | D5 | rz | k4 | u | u"),
                      QStringLiteral("m10 | m9 | u | m10 | rz | U | k5 | u"),
                      QStringLiteral("k7 | m10 | rz | m1 | k8 | u"),
                      QStringLiteral("k7 | ma | rz | m1 | k8 | u"),
                      QStringLiteral("i2A | m4 | C2 | u"),
                      QStringLiteral("m8 | p3 | u | eao | u | U | d71"),
                      QStringLiteral("C0 | p6 | u | u | m0 | U | P1"),
                      QStringLiteral("k9 | p796 | u | mu | eb | U | P0.5"),
                  });
}

namespace {

// One seed of the walk below on the two edits: six rounds from "123456" of 150 steps drawn from
// the seed, the two edits compared after every step. Answers what broke ("" when the edits agreed).
class FieldUndoSeed {
public:
    FieldUndoSeed(TBesidePlain& p, walk::Seed seed, walk::Log& log) : p_(p), random_(static_cast<unsigned>(seed)), log_(log) {}

    std::string Play()
    {
        // The rounds with words composed come after the others, so that a seed plays the same
        // steps in the first rounds as it did before there were any.
        for (int round = 0; round < 6 && !::testing::Test::HasFailure(); ++round)
            if (std::string broke = Round(round, round >= 4); !broke.empty())
                return broke;
        return {};
    }

private:
    std::string Round(int round, bool words)
    {
        for (QLineEdit* e : {static_cast<QLineEdit*>(p_.filtered), p_.plain})
            Compose(e, QString());  // no word left composed by the round before
        p_.Start(QStringLiteral("123456"));
        log_.Note("round " + std::to_string(round) + " from \"123456\" caret 6");
        QStringList ops;
        word_.clear();
        for (int step = 0; step < 150 && !::testing::Test::HasFailure(); ++step) {
            const QString op = NextOp(words);
            if (op.isEmpty())
                continue;
            ops << op;
            log_.Step(op.toStdString());
            ApplyOp(p_, op);
            if (const std::string broke = Judge(); !broke.empty())
                return "round " + std::to_string(round) + " from \"123456\" caret 6: " + ops.join(QStringLiteral(" | ")).toStdString() + ": " +
                       broke;
        }
        return {};
    }
    // The next step drawn ("" for one drawn and left out), in ApplyOp's words.
    QString NextOp(bool words)
    {
        const int what = Pick(words ? 26 : 20);
        if (what < 4)
            return QStringLiteral("k") + QChar('0' + Pick(10));
        if (what < 7)
            return QStringLiteral("r") + kRefused.at(Pick(static_cast<int>(kRefused.size())));
        if (what < 11)
            return QStringLiteral("m%1").arg(Pick(static_cast<int>(std::size(Moves))));
        if (what < 13 && !noUndo_)
            return Pick(3) == 0 ? (Pick(2) ? QStringLiteral("mr") : QStringLiteral("mu")) : (Pick(2) ? QStringLiteral("U") : QStringLiteral("u"));
        if (what < 15)
            return (Pick(4) == 0 ? QStringLiteral("d%1") : QStringLiteral("c%1")).arg(2 + Pick(120));
        if (what < 18) {
            const QString text = Mixed(4);
            if (DigitsOf(text).isEmpty())
                return {};  // a paste of nothing over a selection deletes it in the plain edit
            return QString(QStringLiteral("pSPD").at(Pick(4) == 0 ? 1 + Pick(3) : 0)) + text;
        }
        if (what < 20) {
            // Drawn one after the other: the operands of a + are evaluated in no set order.
            const QString commit = Pick(2) ? QStringLiteral("i") : QStringLiteral("I");
            word_.clear();
            return commit + Mixed(3);
        }
        if (what < 23) {
            static const QString syllables[] = {QStringLiteral("dian"), QStringLiteral("b"), QStringLiteral("iao"), QStringLiteral("h"),
                                                QStringLiteral("ao")};
            word_ = word_.size() > 8 ? QString() : word_;
            word_ += syllables[Pick(static_cast<int>(std::size(syllables)))];
            return QStringLiteral("e") + word_;
        }
        if (what < 24) {
            word_ = QStringLiteral("ci");
            return QStringLiteral("C") + Mixed(2);
        }
        word_.clear();
        return what < 25 ? QStringLiteral("x") : QStringLiteral("a");
    }
    // What the last step broke: the field's text outside its promise (digits within its length)
    // when only that is judged, else the field and the plain edit apart.
    std::string Judge() const
    {
        if (digitsOnly_) {
            const QString t = p_.filtered->text();
            return t.size() <= 12 && DigitsOf(t) == t ? std::string() : "\"" + t.toStdString() + "\"";
        }
        const std::string filtered = Describe(p_.filtered), plain = Describe(p_.plain);
        return filtered == plain ? std::string() : "the field " + filtered + ", the plain edit " + plain;
    }
    int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
    // Up to `most` characters, each a digit or one the field refuses.
    QString Mixed(int most)
    {
        QString text;
        for (int n = 1 + Pick(most); n > 0; --n)
            text += Pick(2) ? QString(QChar('0' + Pick(10))) : QString(kRefused.at(Pick(static_cast<int>(kRefused.size()))));
        return text;
    }

    inline static const QString kRefused = QStringLiteral("zg. 电A");
    TBesidePlain& p_;
    std::mt19937 random_;
    walk::Log& log_;
    // Without undo and redo the walk judges the texts alone.
    const bool noUndo_ = SettingOn(kFieldUndo.Setting("NO_UNDO"));
    const bool digitsOnly_ = SettingOn(kFieldUndo.Setting("DIGITS_ONLY"));
    // The word an input method holds composed in this round's steps.
    QString word_;
};

}  // namespace

// A seeded walk in a digit field: digits go to both edits; letters, blanks and ideographs to the
// filtered one alone; a paste or a committed word to the filtered edit as typed, to the plain one
// its digits. Undo and redo (Ctrl+Z, Ctrl+Shift+Z, the menu's 撤消 and 重做) interleave with all of
// it. In the last rounds an input method also starts, extends, commits and cancels a word it
// leaves composed while the other steps run, and the focus leaves the field and comes back. After
// every step both edits hold the same text, caret, selection and undo/redo state.
TEST(FieldUndoWalk, ARefusedKeyOrPieceLeavesTheEditAsThePlainEditThatNeverGotIt)
{
    TBesidePlain p({.Button = true});
    ASSERT_TRUE(p.focused);
    ASSERT_EQ(Focused(), p.filtered);
    // The seeds of walks that once failed; 388077375: the first digit typed after a deletion
    // undone and redone stayed selected, and the next replaced it. With words composed:
    // 1448487887, the field ended its word as the focus left; 1622634750, a word left where it
    // stood by a Backspace took a double click beside it; 2545522893, a word a click had ended
    // came back with the reference's next undo; 2285691151 and 3753635845, a selecting key at
    // the end moved the reference's caret into its word; 3920124237, the field took its word for
    // ended when the focus left and took its selection; 1568164372, a refused commit beginning a
    // word after Ctrl+A had ended the last one kept the selection; 1083904059 and 2940063706,
    // Ctrl+A over a text already all selected ended no step of the field's, so a redo and the
    // digit typed next were undone together; 548905177 and 828770408, a commit of the digit it
    // replaced in a selection passed for a caret move and never reached the field's history;
    // 823232569, the reference's caret put back within its text after a redo ended its word;
    // 620369805 and 477861209, a redo that put the reference's caret past its end hid whether its
    // word stood, so its menu's 粘贴 ran where a word stood and not where one had ended.
    kFieldUndo.Run({1, 2, 3, 7, 84198179, 388077375, 1448487887, 1622634750, 2545522893, 2285691151, 3753635845, 3920124237, 1568164372, 1083904059, 2940063706, 548905177, 828770408, 823232569, 620369805, 477861209}, [&](walk::Seed seed, walk::Log& log) {
        return FieldUndoSeed(p, seed, log).Play();
    });
}

// A key, a paste or a word the field refuses, typed after an undo, leaves the undone step for redo
// (Ctrl+Shift+Z or the menu's 重做), as it leaves everything else.
TEST(FieldUndoWalk, ARefusedChangeAfterAnUndoKeepsTheRedo)
{
    TBesidePlain p({.Button = true});
    ASSERT_TRUE(p.focused);
    ASSERT_EQ(Focused(), p.filtered);
    RunScripts(p, {
                      QStringLiteral("k9 | u | rz | U"),
                      QStringLiteral("k9 | u | pzz | U"),
                      QStringLiteral("k9 | u | Pz | U"),
                      QStringLiteral("k9 | u | izz | U"),
                      QStringLiteral("k7 | mu | r电 | mr"),
                  });
}

// A paste ends the step of typing before it and is a step of its own; a key the field refuses
// after it keeps it so: Ctrl+Z after the next key takes back that key alone, not the paste too.
TEST(FieldUndoWalk, ARefusedKeyAfterAPasteLeavesThePasteAStepOfItsOwn)
{
    TBesidePlain p({.Button = true});
    ASSERT_TRUE(p.focused);
    ASSERT_EQ(Focused(), p.filtered);
    RunScripts(p, {
                      QStringLiteral("p5 | rz | k5 | u"),
                      QStringLiteral("S5 | rz | k5 | u"),
                      QStringLiteral("P5 | rz | k5 | u"),
                      QStringLiteral("p5 | i电 | k5 | u"),
                      QStringLiteral("k9 | m2 | m3 | p5 | rz | k5 | u"),
                  });
}

// A word committed clean joins the typing around it; the same word with a character the filter
// drops does too.
TEST(FieldUndoWalk, AWordTheFilterAltersJoinsTheTypingAsTheSameWordClean)
{
    TBesidePlain p({.Button = true});
    ASSERT_TRUE(p.focused);
    ASSERT_EQ(Focused(), p.filtered);
    RunScripts(p, {QStringLiteral("k7 | i 5 | k4 | u")});
}

// The edit's redo can leave its caret past the end of its text (a key typed, a paste undone, the
// key selected and undone, then redone). Whatever comes next by any road, a digit field holds
// digits: the digit typed or pasted goes at the end, a refused key changes nothing.
TEST(FieldUndoWalk, AfterARedoThatLeavesTheCaretPastTheEndTheFieldHoldsOnlyWhatItTakes)
{
    TBesidePlain p({.Button = true});
    ASSERT_TRUE(p.focused);
    ASSERT_EQ(Focused(), p.filtered);
    const std::pair<QString, std::string> lasts[] = {
        {QStringLiteral("k0"), "12345670"}, {QStringLiteral("p0"), "12345670"}, {QStringLiteral("S0"), "12345670"},
        {QStringLiteral("P0"), "12345670"}, {QStringLiteral("i0"), "12345670"}, {QStringLiteral("rz"), "1234567"},
        {QStringLiteral("pz"), "1234567"},
    };
    for (const auto& [last, expected] : lasts) {
        SCOPED_TRACE(last.toStdString());
        p.Start(QStringLiteral("123456"));
        for (const QString& op : {QStringLiteral("k7"), QStringLiteral("p89"), QStringLiteral("u"), QStringLiteral("m0"), QStringLiteral("m5"),
                                  QStringLiteral("u"), QStringLiteral("U"), last})
            ApplyOp(p, op);
        EXPECT_EQ(p.filtered->text().toStdString(), expected);
    }
}

// The same in the main window's password: the operator types, pastes, undoes, selects a digit,
// undoes and redoes, slips on a key and leaves; the meter's password is the digits shown.
TEST(FieldUndoWalk, ThePasswordAfterARedoAndASlipIsTheDigitsTyped)
{
    MainWindowHarness h(TMeterTime{}, true);
    TFrmMain& w = h.Shown();
    ASSERT_TRUE(ClickedInAndSelected(&w, w.EditPw));
    KeyClick(Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
    Put(w.EditPw, TRoad::Keys, QStringLiteral("12"));
    Put(w.EditPw, TRoad::CtrlV, QStringLiteral("34"));
    Undo();
    KeyClick(Qt::Key_Left);
    KeyClick(Qt::Key_Right, Qt::ShiftModifier);
    Undo();
    KeyClick(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(0x1A)));
    ASSERT_EQ(w.EditPw->text().toStdString(), "12");
    Put(w.EditPw, TRoad::Keys, QStringLiteral("z"));
    EXPECT_EQ(w.EditPw->text().toStdString(), "12") << "a key the password refuses changed it";
    KeyClick(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(w.EditPw->text().toStdString(), "000012");
    const std::uint8_t* password = w.Meter->GetPassword();
    EXPECT_EQ(password[0], 0x12);
    EXPECT_EQ(password[1], 0x00);
    EXPECT_EQ(password[2], 0x00);
}

// A paste the filter altered, a Backspace undone, a slip, the paste undone and redone: the redo
// puts the caret before the pasted digit, the filter refuses the redo's text, and the edit keeps
// it with its input marked unacceptable, after which it no longer takes back what the filter
// refuses. Whatever comes next by any road, the field takes only what the filter takes.
TEST(FieldUndoWalk, AfterARedoOfAnAlteredPasteTheFieldStillFiltersEveryRoad)
{
    TBesidePlain p({.Button = true});
    ASSERT_TRUE(p.focused);
    ASSERT_EQ(Focused(), p.filtered);
    const QString lasts[] = {QStringLiteral("rz"), QStringLiteral("pzz"), QStringLiteral("Szz"), QStringLiteral("P电表"),
                             QStringLiteral("i电表"), QStringLiteral("Dzz")};
    for (const QString& last : lasts) {
        SCOPED_TRACE(last.toStdString());
        p.Start(QStringLiteral("123456"));
        for (const QString& op : {QStringLiteral("p0z"), QStringLiteral("m8"), QStringLiteral("u"), QStringLiteral("rz"), QStringLiteral("u"),
                                  QStringLiteral("U"), last})
            ApplyOp(p, op);
        EXPECT_EQ(p.filtered->text().toStdString(), "1234560");
    }
}

// The same in the main window's password: the meter keeps the password of the digits shown.
TEST(FieldUndoWalk, ThePasswordAfterARedoOfAnAlteredPasteTakesNoLetters)
{
    MainWindowHarness h(TMeterTime{}, true);
    TFrmMain& w = h.Shown();
    ASSERT_TRUE(ClickedInAndSelected(&w, w.EditPw));
    KeyClick(Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
    Put(w.EditPw, TRoad::Keys, QStringLiteral("12"));
    Put(w.EditPw, TRoad::CtrlV, QStringLiteral("0z"));
    ASSERT_EQ(w.EditPw->text().toStdString(), "120");
    KeyClick(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    Undo();
    Put(w.EditPw, TRoad::Keys, QStringLiteral("z"));
    Undo();
    KeyClick(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(0x1A)));
    Put(w.EditPw, TRoad::Keys, QStringLiteral("zz"));
    EXPECT_EQ(w.EditPw->text().toStdString(), "120") << "the password took letters";
    KeyClick(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    const std::uint8_t* password = w.Meter->GetPassword();
    EXPECT_EQ(password[0], 0x20);
    EXPECT_EQ(password[1], 0x01);
    EXPECT_EQ(password[2], 0x00);
}

// A text the program sets, the same text again among them, and a new field length clear what the
// field can undo and redo, as they clear a plain edit's; a word composed meanwhile stays composed
// at the caret, its commit a step of the new text's history.
TEST(FieldUndoWalk, ATextOrLengthTheProgramSetsClearsTheHistoryAsInThePlainEdit)
{
    TBesidePlain p({.Button = true});
    ASSERT_TRUE(p.focused);
    ASSERT_EQ(Focused(), p.filtered);
    RunScripts(p, {
                      QStringLiteral("k7 | t1234567 | u | k8 | u"),
                      QStringLiteral("k7 | rz | t99 | u | U"),
                      QStringLiteral("k7 | u | t123456 | U | rz | k5 | u"),
                      QStringLiteral("p78 | m0 | l10 | u | k1 | u"),
                      QStringLiteral("k7 | m2 | m5 | l4 | u | mu"),
                      QStringLiteral("k7 | eao | t99 | C5 | u | U"),
                  });
}

// What the field tells its handlers (the meter's settings are written from them) is only ever a
// text it holds: never a refused character, never a step of how the field is made to show its
// history, once for each change.
TEST(FieldUndoWalk, TheFieldTellsOnlyTheTextsItHolds)
{
    TBesidePlain p({.Button = true});
    ASSERT_TRUE(p.focused);
    ASSERT_EQ(Focused(), p.filtered);
    p.Start(QStringLiteral("123456"));
    QStringList told;
    std::vector<std::string> wrong;
    const auto tell = [&](const QString& text) {
        told << text;
        if (text != p.filtered->text() || DigitsOf(text) != text)
            wrong.push_back(text.toStdString() + " while the field held " + p.filtered->text().toStdString());
    };
    QObject::connect(p.filtered, &QLineEdit::textChanged, p.filtered, tell);
    const QString steps[] = {QStringLiteral("k7"), QStringLiteral("rz"),  QStringLiteral("p8z9"), QStringLiteral("u"),
                             QStringLiteral("U"),  QStringLiteral("mu"), QStringLiteral("i 5"),  QStringLiteral("I电4"),
                             QStringLiteral("m4"), QStringLiteral("D1z"), QStringLiteral("u"),   QStringLiteral("u"),
                             QStringLiteral("mr"), QStringLiteral("S2电"), QStringLiteral("m8")};
    for (const QString& step : steps) {
        SCOPED_TRACE(step.toStdString());
        const QString was = p.filtered->text();
        const qsizetype before = told.size();
        ApplyOp(p, step);
        EXPECT_EQ(told.size() - before, p.filtered->text() != was ? 1 : 0) << "told " << told.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(Describe(p.filtered), Describe(p.plain));
    }
    for (const std::string& w : wrong)
        ADD_FAILURE() << "told " << w;
}

// Found by a fresh seed of the undo walk (388077375): the whole text replaced by a digit, the
// digit selected and deleted, the deletion undone and redone (Qt's redo leaves a selection over
// the empty text that it does not report). The two digits put in next are both kept, the second
// after the first, whichever roads undo, redo and put them in.
TEST(FieldUndoWalk, DigitsPutInAfterARedoneDeletionAreAllKept)
{
    TBesidePlain p({.Button = true});
    ASSERT_TRUE(p.focused);
    for (const char* undo : {"u", "mu"}) {
        for (const char* redo : {"U", "mr"}) {
            for (const char* put : {"k", "i", "P"}) {
                const QString script = QStringLiteral("d100 | k6 | m6 | m8 | ") + QLatin1String(undo) + QStringLiteral(" | ") +
                                       QLatin1String(redo) + QStringLiteral(" | ") + QLatin1String(put) + QStringLiteral("1 | ") +
                                       QLatin1String(put) + QStringLiteral("2");
                SCOPED_TRACE(script.toStdString());
                p.Start(QStringLiteral("123456"));
                for (const QString& op : script.split(QStringLiteral(" | ")))
                    ApplyOp(p, op);
                EXPECT_EQ(p.filtered->text().toStdString(), "12");
                EXPECT_EQ(Describe(p.filtered), Describe(p.plain));
            }
        }
    }
}
