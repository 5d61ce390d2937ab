// Every field of the console the operator cannot change, read-only (N 相电流, the clock's 时段 and
// 星期, the serial dialog's delays) or disabled where it stands (the status words the protocol does
// not use, the composer's fields of the other kinds of data, the serial dialog's delays), keeps
// the text the program shows there by every road text takes into a field: keys, Ctrl+V,
// Shift+Insert, the middle button, the field menu's 粘贴 (unavailable there), a drop, an input
// method's word committed whole or composed and committed, a word left composed as the focus
// leaves, and a word typed behind a Tab. And a field the program makes read-only or disabled while
// a word is composed in it takes that word no more.
#include "FieldRoads.h"
#include "MainWindowHarness.h"
#include "console/FDlgAutoBack.h"
#include "console/FDlgCircleNum.h"
#include "console/FDlgComSet.h"
#include "console/FDlgKwhInput.h"
#include "console/FDlgSelfBack.h"
#include "console/FDlgSuccesNum.h"
#include "console/FFrmOrd.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

using namespace fieldroads;

namespace {

// The word every road brings: digits and a decimal point, which every field of the console takes
// where it can be changed.
const QString Word = QStringLiteral("34");

void Commit(QObject* to, const QString& text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(to, &commit);
}

void Compose(QObject* to, const QString& preedit)
{
    QInputMethodEvent composing(preedit, {});
    QApplication::sendEvent(to, &composing);
}

// A field that the operator cannot change, where it stands now.
bool Unchangeable(const QLineEdit* edit)
{
    return edit->isVisible() && (edit->isReadOnly() || !edit->isEnabled());
}

std::vector<QLineEdit*> UnchangeableFields(QWidget* top)
{
    std::vector<QLineEdit*> fields;
    for (QLineEdit* edit : top->findChildren<QLineEdit*>()) {
        if (Unchangeable(edit))
            fields.push_back(edit);
    }
    return fields;
}

std::string NameOf(const QLineEdit* edit, const std::string& host)
{
    const std::string name = edit->objectName().toStdString();
    return host + ":" + (name.empty() ? "'" + edit->text().toStdString() + "'" : name);
}

// Each of the five parameter dialogs shown in turn, `act` done on it while it stands, then hidden.
void ForEachParameterDialog(const std::function<void(QDialog*)>& act)
{
    TDlgKwhInput kwh;
    TDlgBackNum backNum;
    TDlgCircleNum circle;
    TDlgSelfBack self;
    TDlgSucNum sucNum;
    for (QDialog* dialog : std::initializer_list<QDialog*>{&kwh, &backNum, &circle, &self, &sucNum}) {
        dialog->show();
        act(dialog);
        dialog->hide();
    }
}

// The composer opened from the main window, each kind of data chosen in turn and `act` done on the
// composer with that kind's name, then the composer closed.
void ForEachKindOfTheComposer(TFrmMain& w, const std::function<void(TFrmSend&, const std::string& kind)>& act)
{
    QTest::mouseClick(w.TbtnCmdRd9010, Qt::LeftButton);
    ASSERT_NE(w.Composer, nullptr);
    TFrmSend& composer = *w.Composer;
    ASSERT_TRUE(composer.isVisible());
    for (QRadioButton* kind : {composer.RadioButton1, composer.RadioButton2, composer.RadioButton3}) {
        QTest::mouseClick(kind, Qt::LeftButton);
        act(composer, "composer " + kind->text().toStdString());
    }
    composer.close();
}

// The field as the operator reaches it: a click on it (a disabled field takes no focus; a read-only
// one does), else the focus given as a Tab gives it.
void Reach(QLineEdit* edit)
{
    QWidget* window = edit->window();
    window->activateWindow();
    EXPECT_TRUE(SpinUntil([&] { return window->isActiveWindow(); })) << "the field's window never became active";
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(4, edit->height() / 2));
    if (edit->isEnabled() && QApplication::focusWidget() != edit) {
        edit->setFocus(Qt::TabFocusReason);
        SpinUntil([&] { return QApplication::focusWidget() == edit; });
    }
}

// Whether the field menu, opened on the field by the right button, offers a paste; it is chosen
// where it does.
bool MenuPastes(QLineEdit* edit)
{
    QApplication::clipboard()->setText(Word);
    QTest::mouseClick(edit, Qt::RightButton, Qt::NoModifier, QPoint(4, edit->height() / 2));
    QCoreApplication::processEvents();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible())
        return false;
    bool offered = false;
    for (QAction* action : menu->actions()) {
        if (action->text().startsWith(QStringLiteral("粘贴")) && action->isEnabled()) {
            offered = true;
            action->trigger();
        }
    }
    menu->close();
    SpinUntil([] { return QApplication::activePopupWidget() == nullptr; });
    return offered;
}

struct TRoadRow {
    const char* Name;
    std::function<void(QLineEdit*)> Put;
    // An input method's event sent to the field itself: it reaches a disabled field only when the
    // field was the focus object as the input method ended its word (see the disabled probe below).
    bool SentToTheField = false;
};

const std::vector<TRoadRow>& RoadsIn()
{
    static const std::vector<TRoadRow> roads = {
        {"typed keys", [](QLineEdit*) {
             for (const QChar c : Word)
                 KeyClick(Qt::Key_unknown, Qt::NoModifier, QString(c));
         }},
        {"Ctrl+V", [](QLineEdit*) {
             QApplication::clipboard()->setText(Word);
             KeyClick(Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
         }},
        {"Shift+Insert", [](QLineEdit*) {
             QApplication::clipboard()->setText(Word);
             KeyClick(Qt::Key_Insert, Qt::ShiftModifier);
         }},
        {"Backspace, Delete, Ctrl+X and Ctrl+Z", [](QLineEdit*) {
             KeyClick(Qt::Key_End);
             KeyClick(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
             KeyClick(Qt::Key_Home);
             KeyClick(Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
             KeyClick(Qt::Key_A, Qt::ControlModifier, QString(QChar(0x01)));
             KeyClick(Qt::Key_X, Qt::ControlModifier, QString(QChar(0x18)));
             Undo();
         }},
        {"the middle button", [](QLineEdit* e) {
             if (Open(TRoad::MiddleButton))
                 Put(e, TRoad::MiddleButton, Word);
         }},
        {"the field menu", [](QLineEdit* e) { EXPECT_FALSE(MenuPastes(e)) << "the field menu offers 粘贴"; }},
        {"a drop", [](QLineEdit* e) { Drop(e, Word); }},
        // An input method sends its word to the object it was given, whatever has the focus.
        {"an input method's word", [](QLineEdit* e) { Commit(e, Word); }, true},
        {"a word composed, then committed", [](QLineEdit* e) {
             Compose(e, Word.left(1));
             Compose(e, Word);
             Commit(e, Word);
         }, true},
        {"a word left composed", [](QLineEdit* e) { Compose(e, Word); }, true},
        // An input method that takes back what it committed deletes the characters before the
        // caret: a replacement that brings no text.
        {"an input method's deletion before the caret", [](QLineEdit* e) {
             if (QApplication::focusWidget() == e)
                 KeyClick(Qt::Key_End);
             QInputMethodEvent deletion;
             deletion.setCommitString(QString(), -2, 2);
             QApplication::sendEvent(e, &deletion);
         }, true},
        // From the field before it, a Tab and at once a word, which goes where the focus is then.
        {"a word typed behind a Tab", [](QLineEdit* e) {
             QWidget* before = e->previousInFocusChain();
             while (before && before != e && !(before->isEnabled() && before->isVisible() && (before->focusPolicy() & Qt::TabFocus)))
                 before = before->previousInFocusChain();
             if (!before || before == e)
                 return;
             before->setFocus(Qt::TabFocusReason);
             QCoreApplication::processEvents();
             KeyClick(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
             if (QObject* focus = QGuiApplication::focusObject())
                 Commit(focus, Word);
         }},
    };
    return roads;
}

// Each road into each field, from the text the field shows; the field then left by a click on
// `away`. The text stays, before and after the field is left.
enum class TRoads { OfTheOperator, SentToADisabledField };

void ExpectEveryFieldKept(const std::string& host, const std::vector<QLineEdit*>& fields, QWidget* away,
                          TRoads roads = TRoads::OfTheOperator)
{
    for (QLineEdit* edit : fields) {
        const QString shown = edit->text();
        for (const TRoadRow& road : RoadsIn()) {
            const bool sent = road.SentToTheField && !edit->isEnabled();
            if (sent != (roads == TRoads::SentToADisabledField))
                continue;
            SCOPED_TRACE(NameOf(edit, host) + " by " + road.Name);
            Reach(edit);
            road.Put(edit);
            QCoreApplication::processEvents();
            EXPECT_EQ(edit->text().toStdString(), shown.toStdString());
            away->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            EXPECT_EQ(edit->text().toStdString(), shown.toStdString()) << "once left";
            edit->setText(shown);
        }
    }
}

} // namespace

TEST(FieldsTheOperatorCannotChange, KeepTheirTextByEveryRoad)
{
    if (RunOnX())
        return;
    MainWindowHarness h(TMeterTime{}, false);
    h.CreateWith("测试类型=2\r\n");
    TFrmMain& w = h.Shown();
    QTest::mouseClick(w.CheckBox2, Qt::LeftButton);  // "自定义数据": the status words shown
    const std::vector<QLineEdit*> main = UnchangeableFields(&w);
    for (QLineEdit* expected : {static_cast<QLineEdit*>(w.EdtAmpN), w.EdtShd, w.EdtWeek}) {
        EXPECT_NE(std::find(main.begin(), main.end(), expected), main.end()) << NameOf(expected, "main window");
    }
    EXPECT_GE(main.size(), 4u) << "a disabled status word among them";
    ExpectEveryFieldKept("main window", main, w.EditPw);

    // The composer: the fields of the other kinds of data stand disabled.
    ForEachKindOfTheComposer(w, [](TFrmSend& composer, const std::string& kind) {
        const std::vector<QLineEdit*> fields = UnchangeableFields(&composer);
        EXPECT_FALSE(fields.empty()) << kind;
        ExpectEveryFieldKept(kind, fields, composer.Edit6);
    });

    // The serial dialog's delays, and whatever a parameter dialog shows that cannot be changed.
    TDlgComSet comSet;
    comSet.show();
    const std::vector<QLineEdit*> delays = UnchangeableFields(&comSet);
    EXPECT_EQ(delays.size(), 2u);
    ExpectEveryFieldKept("串口设置", delays, comSet.CbbxNo);
    comSet.hide();
    ForEachParameterDialog([](QDialog* dialog) {
        ExpectEveryFieldKept(dialog->windowTitle().toStdString(), UnchangeableFields(dialog), dialog);
    });
}

// An input method's word sent to a disabled field, as an input method sends the word it ends to the
// field that was its focus object when the program disabled that field (Qt moves the focus on
// first, then tells the input method to end its word there): the composer's fields of the other
// kinds of data keep "90 10", "34" and the frame they show, which the composer sends once that kind
// is chosen again.
TEST(FieldsTheOperatorCannotChange, ADisabledFieldTakesNoInputMethodWordSentToIt)
{
    if (RunOnX())
        return;
    MainWindowHarness h(TMeterTime{}, false);
    h.CreateWith("测试类型=2\r\n");
    TFrmMain& w = h.Shown();
    QTest::mouseClick(w.CheckBox2, Qt::LeftButton);
    ExpectEveryFieldKept("main window", UnchangeableFields(&w), w.EditPw, TRoads::SentToADisabledField);
    ForEachKindOfTheComposer(w, [](TFrmSend& composer, const std::string& kind) {
        ExpectEveryFieldKept(kind, UnchangeableFields(&composer), composer.Edit6, TRoads::SentToADisabledField);
    });
}

namespace {

struct TMake {
    const char* Name;
    std::function<void(QLineEdit*, bool)> Set;  // true: the operator cannot change it
};

// The field emptied by the operator, a word composed in it, the field made unchangeable, the word's
// commit sent to it and the focus moved to `away`: the field holds no word, and takes typing again
// once it can be changed.
void ExpectAWordComposedKeptOut(const TMake& make, const std::vector<QLineEdit*>& fields, QWidget* away)
{
    for (QLineEdit* edit : fields) {
        SCOPED_TRACE(std::string(make.Name) + " " + NameOf(edit, edit->window()->windowTitle().toStdString()));
        Reach(edit);
        ASSERT_EQ(QApplication::focusWidget(), edit);
        KeyClick(Qt::Key_A, Qt::ControlModifier, QString(QChar(0x01)));
        KeyClick(Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
        ASSERT_EQ(edit->text().toStdString(), "");
        Compose(edit, Word.left(1));
        Compose(edit, Word);
        make.Set(edit, true);
        QCoreApplication::processEvents();
        Commit(edit, Word);
        QCoreApplication::processEvents();
        // (A disabled field loses the focus, and its exit may pad what it holds.)
        EXPECT_FALSE(edit->text().contains(Word)) << edit->text().toStdString();
        away->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_FALSE(edit->text().contains(Word)) << "once left: " << edit->text().toStdString();
        make.Set(edit, false);
        QCoreApplication::processEvents();
        Reach(edit);
        KeyClick(Qt::Key_A, Qt::ControlModifier, QString(QChar(0x01)));
        KeyClick(Qt::Key_unknown, Qt::NoModifier, QStringLiteral("7"));
        EXPECT_EQ(edit->text().toStdString(), "7") << "typed once it can be changed again";
    }
}

// The fields with room for the word: the meter's number, and the composer's identifier and data.
void ExpectAWordComposedKeptOutOfEach(const TMake& make)
{
    MainWindowHarness h(TMeterTime{}, false);
    h.CreateWith("测试类型=2\r\n");
    TFrmMain& w = h.Shown();
    ExpectAWordComposedKeptOut(make, {w.AddressEdits[0]}, w.EditPw);
    QTest::mouseClick(w.TbtnCmdRd9010, Qt::LeftButton);
    ASSERT_NE(w.Composer, nullptr);
    TFrmSend& composer = *w.Composer;
    ExpectAWordComposedKeptOut(make, {composer.EditBiaozhi}, composer.Edit6);
    QTest::mouseClick(composer.RadioButton3, Qt::LeftButton);
    ExpectAWordComposedKeptOut(make, {composer.EditData2}, composer.Edit6);
    composer.close();
}

} // namespace

// A word stands composed in a field the operator is typing into when the program makes the field
// read-only: the word's commit (an input method ends its word as the focus leaves) goes in no more.
TEST(FieldsTheOperatorCannotChange, AWordComposedWhenTheFieldIsMadeReadOnlyStaysOut)
{
    if (RunOnX())
        return;
    ExpectAWordComposedKeptOutOfEach({"made read-only", [](QLineEdit* e, bool on) { e->setReadOnly(on); }});
}

// The same with the field disabled: the composer's identifier and data hold no "34", before and
// after the focus leaves.
TEST(FieldsTheOperatorCannotChange, AWordComposedWhenTheFieldIsDisabledStaysOut)
{
    if (RunOnX())
        return;
    ExpectAWordComposedKeptOutOfEach({"disabled", [](QLineEdit* e, bool on) { e->setEnabled(!on); }});
}

// A log pane, which the operator reads and selects in but never edits, keeps its lines whatever an
// input method sends it: a word committed, composed then committed, or left composed; what 显示保存
// writes is what the program logged. The pane clicked into has the focus and answers an input method
// that it takes words; the word sent to it is refused as the read-only fields refuse it (the compose
// input method on X sends it none: ALogPaneTakesNoWordTypedIntoIt).
TEST(FieldsTheOperatorCannotChange, ALogPaneTakesNoInputMethodWord)
{
    MainWindowHarness h(TMeterTime{}, false);
    h.CreateWith("测试类型=3\r\n");
    TFrmMain& w = h.Shown();
    TLogMemo* pane = w.MemoRes;
    w.AddLog(pane, "68 AA AA AA AA AA AA 68 13 00 DF 16");
    QCoreApplication::processEvents();
    const std::vector<std::string> logged = TFrmMain::MemoLines(pane);
    ASSERT_FALSE(logged.empty());
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    const std::vector<std::pair<const char*, std::function<void()>>> words = {
        {"a word committed", [&] { Commit(pane, Word); }},
        {"a word composed, then committed", [&] {
             Compose(pane, Word.left(1));
             Compose(pane, Word);
             Commit(pane, Word);
         }},
        {"a word left composed", [&] { Compose(pane, Word); }},
        {"typed keys", [&] { QTest::keyClicks(pane, Word); }},
    };
    for (const auto& [name, put] : words) {
        SCOPED_TRACE(name);
        put();
        QCoreApplication::processEvents();
        EXPECT_EQ(TFrmMain::MemoLines(pane), logged);
        EXPECT_FALSE(pane->toPlainText().contains(Word)) << pane->toPlainText().toStdString();
    }
}

// A word composed in a field the program then makes read-only, and the input method's end of it
// (its word cancelled, as it does when the focus leaves or the operator presses Esc): the field
// draws no word any more, only what it holds (the meter's number drawn as "888888888888", not
// "34888888888888"), and the same before the composer's data.
TEST(FieldsTheOperatorCannotChange, AWordCancelledAfterTheFieldIsMadeReadOnlyIsNoLongerDrawn)
{
    MainWindowHarness h(TMeterTime{}, false);
    h.CreateWith("测试类型=2\r\n");
    TFrmMain& w = h.Shown();
    QTest::mouseClick(w.TbtnCmdRd9010, Qt::LeftButton);
    ASSERT_NE(w.Composer, nullptr);
    TFrmSend& composer = *w.Composer;
    QTest::mouseClick(composer.RadioButton3, Qt::LeftButton);
    // Whether a word stands drawn in the edit: the caret is drawn after the word's characters, away
    // from the edit's own caret.
    const auto wordDrawn = [](QLineEdit* edit) {
        const QRect drawn = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        return edit->cursorPositionAt(drawn.center()) != edit->cursorPosition();
    };
    for (QLineEdit* edit : {static_cast<QLineEdit*>(w.AddressEdits[0]), composer.EditData2}) {
        SCOPED_TRACE(NameOf(edit, edit->window()->windowTitle().toStdString()));
        Reach(edit);
        ASSERT_EQ(QApplication::focusWidget(), edit);
        KeyClick(Qt::Key_Home);
        Compose(edit, Word);
        QCoreApplication::processEvents();
        ASSERT_TRUE(wordDrawn(edit)) << "the word composed is not drawn";
        edit->setReadOnly(true);
        QCoreApplication::processEvents();
        Compose(edit, QString());  // the input method ends the word with nothing committed
        QCoreApplication::processEvents();
        EXPECT_FALSE(wordDrawn(edit)) << "the word stands drawn in " << edit->text().toStdString();
        edit->setReadOnly(false);
    }
    composer.close();
}

namespace {

// Whether a word stands drawn in the edit: the caret is drawn after the word's characters, away
// from the edit's own caret.
bool WordDrawn(QLineEdit* edit)
{
    const QRect drawn = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return edit->cursorPositionAt(drawn.center()) != edit->cursorPosition();
}

// A word composed in the meter's number and the composer's data, the field then made read-only or
// disabled by the program, and the input method's end of the word: the field holds what it held and
// draws no word any more, nor once it can be changed again.
void ExpectAWordEndedNoLongerDrawn(const char* end, const std::function<void(QLineEdit*)>& put,
                                   bool selectedByTheProgram = false)
{
    MainWindowHarness h(TMeterTime{}, false);
    h.CreateWith("测试类型=2\r\n");
    TFrmMain& w = h.Shown();
    QTest::mouseClick(w.TbtnCmdRd9010, Qt::LeftButton);
    ASSERT_NE(w.Composer, nullptr);
    TFrmSend& composer = *w.Composer;
    QTest::mouseClick(composer.RadioButton3, Qt::LeftButton);
    const std::vector<TMake> makes = {
        {"made read-only", [](QLineEdit* e, bool on) { e->setReadOnly(on); }},
        {"disabled", [](QLineEdit* e, bool on) { e->setEnabled(!on); }},
    };
    const std::string address = w.Meter->GetAddressText();  // what the meter answers to
    for (QLineEdit* edit : {static_cast<QLineEdit*>(w.AddressEdits[0]), composer.EditData2}) {
        for (const TMake& make : makes) {
            SCOPED_TRACE(NameOf(edit, edit->window()->windowTitle().toStdString()) + ", " + make.Name + ", then " + end);
            Reach(edit);
            ASSERT_EQ(QApplication::focusWidget(), edit);
            KeyClick(Qt::Key_Home);
            const QString held = edit->text();
            Compose(edit, Word);
            QCoreApplication::processEvents();
            ASSERT_TRUE(WordDrawn(edit)) << "the word composed is not drawn";
            make.Set(edit, true);
            if (selectedByTheProgram) {
                edit->selectAll();
                ASSERT_TRUE(edit->hasSelectedText()) << "the program's selection did not hold";
            }
            QCoreApplication::processEvents();
            put(edit);
            QCoreApplication::processEvents();
            EXPECT_EQ(edit->text().toStdString(), held.toStdString());
            EXPECT_FALSE(WordDrawn(edit)) << "the word stands drawn before " << edit->text().toStdString();
            make.Set(edit, false);
            QCoreApplication::processEvents();
            EXPECT_FALSE(WordDrawn(edit)) << "the word stands drawn once the field can be changed again";
            EXPECT_EQ(w.Meter->GetAddressText(), address);
            edit->setText(held);
        }
    }
    composer.close();
}

} // namespace

// The input method cancels the word (as on Esc, or as the focus leaves).
TEST(FieldsTheOperatorCannotChange, AWordCancelledAfterTheFieldBecameUnchangeableIsNoLongerDrawn)
{
    ExpectAWordEndedNoLongerDrawn("cancelled", [](QLineEdit* e) { Compose(e, QString()); });
}

// The input method commits the word it composed (as a live input method does when Qt tells it to
// end the word, which Qt does as the field is made read-only or disabled): the commit's text is
// refused and its end of the word kept, so the meter's number is drawn "888888888888", read-only or
// disabled, and once the field can be changed again (the same before the composer's data).
TEST(FieldsTheOperatorCannotChange, AWordCommittedAfterTheFieldBecameUnchangeableIsNoLongerDrawn)
{
    ExpectAWordEndedNoLongerDrawn("committed", [](QLineEdit* e) { Commit(e, Word); });
}

// The input method composes a new word where the old one stood.
TEST(FieldsTheOperatorCannotChange, AWordComposedAgainAfterTheFieldBecameUnchangeableIsNoLongerDrawn)
{
    ExpectAWordEndedNoLongerDrawn("composed again", [](QLineEdit* e) { Compose(e, QStringLiteral("5")); });
}

// The program selects the field's text while the word stands (a host's selectAll), and the input
// method then ends the word by each of its roads: the end of the word that reaches the field takes
// none of what it holds with it.
TEST(FieldsTheOperatorCannotChange, AWordEndedInAFieldTheProgramSelectedLeavesItsTextWhole)
{
    const std::vector<std::pair<const char*, std::function<void(QLineEdit*)>>> ends = {
        {"cancelled", [](QLineEdit* e) { Compose(e, QString()); }},
        {"committed", [](QLineEdit* e) { Commit(e, Word); }},
        {"composed again", [](QLineEdit* e) { Compose(e, QStringLiteral("5")); }},
    };
    for (const auto& [end, put] : ends)
        ExpectAWordEndedNoLongerDrawn(end, put, true);
}

// An editable combo box takes the words for its edit: the edit made read-only, or the box disabled,
// while a word is composed there, and the word then committed: the edit holds what it held and
// draws no word.
TEST(FieldsTheOperatorCannotChange, AWordCommittedToAComboBoxWhoseEditBecameUnchangeableIsNoLongerDrawn)
{
    const std::vector<std::pair<const char*, std::function<void(QComboBox*, bool)>>> makes = {
        {"its edit made read-only", [](QComboBox* b, bool on) { b->lineEdit()->setReadOnly(on); }},
        {"disabled", [](QComboBox* b, bool on) { b->setEnabled(!on); }},
    };
    for (const auto& [name, set] : makes) {
        SCOPED_TRACE(name);
        QWidget window;
        auto* box = new QComboBox(&window);
        box->setEditable(true);
        box->lineEdit()->setText(QStringLiteral("88"));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(SpinUntil([&] { return window.isActiveWindow(); })) << "the window never became active";
        box->setFocus();
        ASSERT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == box; })) << "the box never took the focus";
        box->lineEdit()->setCursorPosition(0);
        Compose(box, Word);
        ASSERT_TRUE(WordDrawn(box->lineEdit())) << "the word composed is not drawn";
        set(box, true);
        Commit(box, Word);
        QCoreApplication::processEvents();
        EXPECT_EQ(box->lineEdit()->text().toStdString(), "88");
        EXPECT_FALSE(WordDrawn(box->lineEdit()));
        set(box, false);
        EXPECT_FALSE(WordDrawn(box->lineEdit())) << "the word stands drawn once the box can be changed again";
    }
}

namespace {

// Every field of `top` the operator can change, where it stands now.
std::vector<QLineEdit*> ChangeableFields(QWidget* top)
{
    std::vector<QLineEdit*> fields;
    for (QLineEdit* edit : top->findChildren<QLineEdit*>()) {
        if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly())
            fields.push_back(edit);
    }
    return fields;
}

// Each field reached as the operator reaches it and emptied, then the word committed whole, and
// composed then committed: the field holds the word each time.
void ExpectEveryFieldTakesTheWord(const std::string& host, const std::vector<QLineEdit*>& fields)
{
    EXPECT_FALSE(fields.empty()) << host;
    const std::vector<std::pair<const char*, std::function<void(QLineEdit*)>>> words = {
        {"committed whole", [](QLineEdit* e) { Commit(e, Word); }},
        {"composed, then committed", [](QLineEdit* e) {
             Compose(e, Word.left(1));
             Compose(e, Word);
             Commit(e, Word);
         }},
    };
    for (QLineEdit* edit : fields) {
        const QString shown = edit->text();
        for (const auto& [name, put] : words) {
            SCOPED_TRACE(NameOf(edit, host) + ", a word " + name);
            // An editable combo box has the focus for its edit, and hands the edit its words; a
            // click in the port's edit opens the list of ports, which then holds the activation.
            if (qobject_cast<QComboBox*>(edit->parentWidget())) {
                QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(4, edit->height() / 2));
                QCoreApplication::processEvents();
                if (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
            } else {
                Reach(edit);
            }
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus == edit || (focus && focus->focusProxy() == edit) || focus == edit->parentWidget())
                << (focus ? focus->metaObject()->className() : "nothing focused");
            KeyClick(Qt::Key_A, Qt::ControlModifier, QString(QChar(0x01)));
            KeyClick(Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
            put(edit);
            QCoreApplication::processEvents();
            EXPECT_TRUE(edit->text().contains(Word)) << edit->text().toStdString();
            edit->setText(shown);
        }
    }
}

} // namespace

// The other side of the fields kept: every field the operator can change, on the main window, the
// composer (each kind of data), the serial dialog and the parameter dialogs, takes an input
// method's word.
TEST(FieldsTheOperatorCannotChange, EveryFieldTheOperatorCanChangeTakesAnInputMethodWord)
{
    MainWindowHarness h(TMeterTime{}, false);
    h.CreateWith("测试类型=2\r\n");
    TFrmMain& w = h.Shown();
    QTest::mouseClick(w.CheckBox2, Qt::LeftButton);
    ExpectEveryFieldTakesTheWord("main window", ChangeableFields(&w));
    ForEachKindOfTheComposer(w, [](TFrmSend& composer, const std::string& kind) {
        ExpectEveryFieldTakesTheWord(kind, ChangeableFields(&composer));
    });
    TDlgComSet comSet;
    comSet.show();
    comSet.activateWindow();
    ASSERT_TRUE(SpinUntil([&] { return comSet.isActiveWindow(); })) << "串口设置 never became active";
    ExpectEveryFieldTakesTheWord("串口设置", ChangeableFields(&comSet));
    comSet.hide();
    ForEachParameterDialog([](QDialog* dialog) {
        ExpectEveryFieldTakesTheWord(dialog->windowTitle().toStdString(), ChangeableFields(dialog));
    });
}
