// A panel of the form lent to a popup editor open in a vertical grid's cell, given text while the
// popup shows: a click into the panel's field, then keys or an input method's word; the popup
// closed by Esc, Alt+Up or F4. The field keeps what it was given and comes back with its panel.
// Then a text typed or committed into the closed cell goes whole to one place.
#include "tests/toolkit/grid/LentPanelTestSupport.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/Waits.h"
#include "toolkit/controls/cxContainerPopup.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lent_panel_cell_text {

using namespace vgtest;
using namespace kindtest;

enum class Given { Keys, Commit, Nothing };
enum class Close { Esc, AltUp, F4 };
const char* const kGivenNames[] = {"keys", "an input method's word", "nothing"};
const char* const kCloseNames[] = {"Esc", "Alt+Up", "F4"};

class LentPanelCellTextTest : public LentPanelCellTest {
protected:
    static std::string CellText(TcxCustomDropDownEdit* e)
    {
        return static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text();
    }
    static void Word(const QString& word)
    {
        QWidget* w = FocusOrFail();
        if (!w)
            return;
        QInputMethodEvent compose(QStringLiteral("x"), {});
        QCoreApplication::sendEvent(w, &compose);
        QInputMethodEvent commit;
        commit.setCommitString(word);
        QCoreApplication::sendEvent(w, &commit);
        Turn();
    }
    // Whether the focus is inside the cell's popup while it shows.
    bool FocusInPopup() const
    {
        TcxCustomDropDownEdit* e = CellEditor();
        TcxCustomEditPopupWindow* popup = e && e->DroppedDown() ? e->PopupWindow() : nullptr;
        QWidget* window = popup ? popup->Peer() : nullptr;
        QWidget* w = QApplication::focusWidget();
        return window && w && (w == window || window->isAncestorOf(w));
    }
    // Keys still to type go to whatever has the focus, from inside a popup's loop too (a turn of
    // it types the next one), as the user goes on typing while the popup opens.
    class Typist {
    public:
        Typist()
        {
            timer_.setInterval(5);
            QObject::connect(&timer_, &QTimer::timeout, [this] { TypeNext(); });
            timer_.start();
        }
        void Stop() { timer_.stop(); }
        void Queue(const QString& keys)
        {
            for (QChar c : keys)
                pending_.push_back(c);
        }
        bool Done() const { return pending_.empty(); }
        // The next key typed; false when none was left.
        bool TypeNext()
        {
            if (pending_.empty())
                return false;
            const QChar c = pending_.front();
            pending_.erase(pending_.begin());
            if (QWidget* w = QApplication::focusWidget())
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.unicode()), QString(c), Qt::NoModifier);
            return true;
        }

    private:
        std::vector<QChar> pending_;
        QTimer timer_;
    };
    // "电表读数" given by the road (typed key by key, or committed as one word), the popup it opens
    // (`shows`, closed by the program's `close`) answered by the user's Esc once it stands with the
    // focus, every key typed and the text landed: its only closing, at a turn of the popup's loop
    // that is not reading its queue ahead (a key queued there would come after the check of what it
    // did). Done once every key is typed, the popup closed and the text landed: a word the input
    // method gave may still wait behind keys the platform reads ahead.
    static void GiveTheWordClosedByOneEsc(const std::string& what, Given road, Typist& typist,
                                          const std::function<bool()>& shows, const std::function<void()>& close,
                                          const std::function<bool()>& focusInPopup,
                                          const std::function<bool()>& landed)
    {
        testmodal::TModalAnswer answer(what);
        answer.Loop(shows, close)
            .MayEndFirst()
            .Then([] { KeyToFocus(Qt::Key_Escape); }, [&] { return typist.Done() && focusInPopup() && landed(); });
        if (road == Given::Commit) {
            Word(QString::fromUtf8("电表读数"));
        } else {
            typist.Queue(QString::fromUtf8("电表读数"));
            while (typist.TypeNext())
                Turn();
        }
        SpinUntil([&] { return typist.Done() && !shows() && landed(); });
    }
    void Play(Given given, Close close, bool thenTheCell);
};

void LentPanelCellTextTest::Play(Given given, Close close, bool thenTheCell)
{
    const std::string row = std::string(kGivenNames[int(given)]) + " into the panel's field, closed by " +
                            kCloseNames[int(close)];
    field->SetText("");
    host = NewGridHost(form, GridHost::OneRecord);
    TcxEditorRow* popupRow = AddKindRow<TcxPopupEditProperties>(host, "popup");
    PropertiesOf<TcxPopupEditProperties>(popupRow)->SetPopupControl(panel);
    popupRow->Properties()->EditContainer()->SetValue(host->DataController()->GetFocusedRowIndex(),
                                                      Variant(std::string("旧值")));
    ASSERT_TRUE(ShowGridHost(form, host, 200));
    bool played = false;
    {
        testmodal::TModalAnswer answer("the cell's popup: " + row);
        answer.Loop([this] { return PopupShows(); },
                    [this] {
                        if (TcxCustomDropDownEdit* e = CellEditor())
                            e->SetDroppedDown(false);
                    });
        answer.MayEndFirst()
            .Then(
                [&] {
                    played = true;
                    if (given == Given::Nothing)
                        return;
                    ClickAt(field, TPoint{5, 5});
                    if (given == Given::Keys)
                        TypeToFocus("ab12");
                    else
                        Word(QString::fromUtf8("电表"));
                },
                [this] { return PopupShows() && field->Peer() && field->Peer()->isVisible(); })
            .Then([&] {
                if (close == Close::Esc)
                    KeyToFocus(Qt::Key_Escape);
                else if (close == Close::AltUp)
                    KeyToFocus(Qt::Key_Up, Qt::AltModifier);
                else
                    KeyToFocus(Qt::Key_F4);
            });
        host->SetFocus();
        testwait::Turn();
        host->FocusRow(popupRow, 0);
        testwait::Turn();
        KeyToFocus(Qt::Key_F2);
        SpinUntil([&] { return answer.Answered() && !PopupShows(); });
    }
    EXPECT_TRUE(played) << row << ": the popup never stood";
    SpinUntil([&] { return cxPopupWindowCount() == 0 && panel->Parent() == holder; });
    EXPECT_EQ(panel->Parent(), holder) << row;
    EXPECT_EQ(field->Parent(), panel) << row;
    EXPECT_EQ(field->Text(), given == Given::Keys ? "ab12" : given == Given::Commit ? "电表" : "") << row;
    EXPECT_EQ(cxPopupWindowCount(), 0) << row;
    if (!thenTheCell) {
        if (host->GetIsEditing())
            host->CancelEdit();
        host->Free();
        host = nullptr;
        testwait::Turn();
        return;
    }
    // The cell's own field, its popup closed: the word given by each road over the whole text. A
    // text that changes the field opens the popup (ImmediateDropDown), whose loop runs until the
    // user closes it by Esc.
    TcxCustomDropDownEdit* e = CellEditor();
    ASSERT_NE(e, nullptr) << row << ": the cell's editor closed with its popup";
    Typist typist;
    const std::string fieldBefore = field->Text();
    for (Given cellRoad : {Given::Keys, Given::Commit}) {
        const std::string cellBefore = CellText(e);
        const auto landed = [&] {
            return !CellEditor() || CellText(CellEditor()) != cellBefore || field->Text() != fieldBefore;
        };
        e->SelectAll();
        Turn();
        GiveTheWordClosedByOneEsc(
            row + "; the popup the cell's text opened, by " + kGivenNames[int(cellRoad)], cellRoad, typist,
            [this] { return PopupShows(); },
            [this] {
                if (TcxCustomDropDownEdit* c = CellEditor())
                    c->SetDroppedDown(false);
            },
            [this] { return FocusInPopup(); }, landed);
        Turn();
        const std::string cell = CellEditor() ? CellText(CellEditor()) : "(closed)";
        const std::string inPanel = field->Text();
        // The word goes whole to one place: the cell's field, or the popup's field it opened; the
        // cell's editing goes on either way.
        const bool whole = (cell == "电表读数" && inPanel == fieldBefore) ||
                           (cell == cellBefore && inPanel == fieldBefore + "电表读数");
        EXPECT_TRUE(whole) << row << "; then in the cell by " << kGivenNames[int(cellRoad)] << ": the cell shows \""
                           << cell << "\", the panel's field \"" << inPanel << "\"";
        field->SetText(fieldBefore);
    }
    typist.Stop();
    if (host->GetIsEditing())
        host->CancelEdit();
    host->Free();
    host = nullptr;
    testwait::Turn();
}

TEST_F(LentPanelCellTextTest, TextGivenToALentPanelInACellStaysInItsField)
{
    for (Given given : {Given::Nothing, Given::Keys, Given::Commit})
        for (Close close : {Close::Esc, Close::AltUp, Close::F4})
            Play(given, close, false);
}

// A popup editor's cell, its popup (a lent panel with a field) closed by Esc: "电表读数" typed into
// the cell, or committed there by an input method as one word, opens the popup and lands whole in
// one place, the cell's field or the popup's focused field, and the cell's editing goes on. The
// user's one Esc closes the popup; a key typed while the popup's loop reads its queue ahead goes
// where the focus is when it is read, so an Esc followed at once by the program's own closing
// would reach the cell and end its editing: the test never closes it both ways.
TEST_F(LentPanelCellTextTest, TextTypedIntoAClosedCellGoesWholeToOnePlace)
{
    Play(Given::Nothing, Close::Esc, true);
}

// Seen: the same popup editor standing on the form, focused, its popup closed: "电表读数" typed
// opens the popup and every key vanishes (sent to the lent panel, which takes no characters; the
// editor keeps 旧值); committed as one word, the 电 vanishes and the editor shows 表读数; pasted, it
// is the editor's text. Expected: the text whole in one place by every road.
TEST_F(LentPanelCellTextTest, TextTypedIntoAStandingPopupEditorGoesWholeToOnePlace)
{
    auto* edit = new TcxPopupEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 250, 200, 24);
    edit->Properties()->SetPopupControl(panel);
    edit->SetEditValue(Variant(std::string("旧值")));
    ASSERT_TRUE(Activate(form));
    const auto shows = [edit] {
        TcxCustomEditPopupWindow* w = edit->DroppedDown() ? edit->PopupWindow() : nullptr;
        return w && w->Peer() && w->Peer()->isVisible();
    };
    // Keys still to type go to whatever has the focus, from inside the popup's loop too; the user
    // closes the popup by one Esc once it stands with the focus and the text landed (as in the
    // cell above).
    Typist typist;
    const auto editorText = [edit] { return static_cast<TCustomEdit*>(edit->InnerEdit()->GetControl())->Text(); };
    const auto focusInPopup = [&] {
        TcxCustomEditPopupWindow* p = shows() ? edit->PopupWindow() : nullptr;
        QWidget* w = QApplication::focusWidget();
        return p && w && (w == p->Peer() || p->Peer()->isAncestorOf(w));
    };
    for (Given road : {Given::Keys, Given::Commit}) {
        field->SetText("");
        edit->SetEditValue(Variant(std::string("旧值")));
        edit->InnerTextEditControl()->SetFocus();
        SpinUntil([&] { return edit->InnerTextEditControl()->Focused(); });
        edit->SelectAll();
        const auto landed = [&] { return editorText() != "旧值" || !field->Text().empty(); };
        GiveTheWordClosedByOneEsc(std::string("the standing editor's popup, by ") + kGivenNames[int(road)], road, typist,
                                  shows, [edit] { edit->SetDroppedDown(false); }, focusInPopup, landed);
        Turn();
        const std::string text = editorText();
        const bool whole = (text == "电表读数" && field->Text().empty()) || (text == "旧值" && field->Text() == "电表读数");
        EXPECT_TRUE(whole) << "by " << kGivenNames[int(road)] << ": the editor shows \"" << text
                           << "\", the panel's field \"" << field->Text() << "\"";
    }
    typist.Stop();
    edit->Properties()->SetPopupControl(nullptr);
    edit->Free();
}

// The order a loaded machine gives: the popup a character opened shows and takes the focus, and
// Qt's events run (the loop's look at what is pending) before the characters held for it arrive;
// among them a close of the popup (the program's, as a timer's handler may close it). Seen: the
// text vanished, the editor kept 旧值 and the panel's field stayed empty. Expected: the text whole
// in the editor's field, where it was typed: a word committed, or the key that opened the popup.
TEST_F(LentPanelCellTextTest, TextForAPopupClosedBeforeItArrivesLandsWholeInTheEditor)
{
    auto* edit = new TcxPopupEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 250, 200, 24);
    edit->Properties()->SetPopupControl(panel);
    ASSERT_TRUE(Activate(form));
    const auto text = [edit] { return static_cast<TCustomEdit*>(edit->InnerEdit()->GetControl())->Text(); };
    const auto shows = [edit] {
        TcxCustomEditPopupWindow* w = edit->DroppedDown() ? edit->PopupWindow() : nullptr;
        return w && w->Peer() && w->Peer()->isVisible();
    };
    const struct {
        Given road;
        const char* given;
    } cases[] = {{Given::Commit, "电表读数"}, {Given::Keys, "电"}};
    for (const auto& c : cases) {
        const std::string by = kGivenNames[int(c.road)];
        const std::string given = c.given;
        field->SetText("");
        edit->SetEditValue(Variant(std::string("旧值")));
        edit->InnerTextEditControl()->SetFocus();
        SpinUntil([&] { return edit->InnerTextEditControl()->Focused(); });
        edit->SelectAll();
        // Looks again at each of Qt's turns until the popup stands, and closes it.
        bool armed = true;
        std::string atClose;
        std::function<void()> closeOnceItStands;
        closeOnceItStands = [&] {
            if (!armed)
                return;
            if (!shows()) {
                QMetaObject::invokeMethod(qApp, closeOnceItStands, Qt::QueuedConnection);
                return;
            }
            armed = false;
            atClose = "the editor \"" + text() + "\", the panel's field \"" + field->Text() + "\"";
            edit->SetDroppedDown(false);
        };
        QMetaObject::invokeMethod(qApp, closeOnceItStands, Qt::QueuedConnection);
        if (c.road == Given::Commit) {
            Word(QString::fromUtf8(c.given));
        } else if (QWidget* w = FocusOrFail()) {
            const QChar key = QString::fromUtf8(c.given).front();
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key(key.unicode()), QString(key), Qt::NoModifier);
        }
        SpinUntil([&] { return !armed && !shows() && (text() != "旧值" || !field->Text().empty()); });
        armed = false;
        Turn();
        EXPECT_EQ(atClose, "the editor \"旧值\", the panel's field \"\"")
            << by << ": the text arrived before the popup closed";
        EXPECT_EQ(text(), given) << by;
        EXPECT_EQ(field->Text(), "") << by;
    }
    edit->Properties()->SetPopupControl(nullptr);
    edit->Free();
}

} // namespace lent_panel_cell_text
