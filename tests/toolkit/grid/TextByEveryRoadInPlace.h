// The open editor of a cell of one kind in the vertical grid (a grid of one record by default, of
// another host or on a modal dialog when a test says so), given a text by every road a user has:
// keys, an input method's commit whole, a character at a time and a word at a time, Ctrl+V,
// Shift+Insert, the middle button and the field menu's 粘贴. For the tables of kinds and texts the
// in-place road tests give it.
#pragma once

#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/OneCellGrid.h"

#include "platform/vcl/Clipbrd.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QInputMethodEvent>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace everyroadinplace {

using namespace vgtest;
using namespace kindtest;

enum class Road { Keys, OneCommit, CommitEach, CommitWords, CtrlV, ShiftInsert, MiddleButton, MenuPaste };
constexpr Road kRoads[] = {Road::Keys,  Road::OneCommit,   Road::CommitEach,   Road::CommitWords,
                           Road::CtrlV, Road::ShiftInsert, Road::MiddleButton, Road::MenuPaste};
const char* const kRoadNames[] = {"keys", "one commit", "a commit each", "a commit a word",
                                  "Ctrl+V", "Shift+Insert", "the middle button", "the menu's 粘贴"};

// A cell kind: how its row is made and the value the cell holds first.
struct CellKind {
    const char* name;
    std::function<TcxEditorRow*(TcxCustomVerticalGrid*)> add;
    Variant value;
};

class TextByEveryRoadInPlaceTest : public StillClockGridTest {
protected:
    TextByEveryRoadInPlaceTest() : StillClockGridTest(INPLACE_KIND_UNITS) {}
    void SetUp() override
    {
        StillClockGridTest::SetUp();
        form->SetBounds(100, 100, 520, 400);
    }
    void TearDown() override
    {
        if (grid && grid->GetIsEditing())
            grid->CancelEdit();
        StillClockGridTest::TearDown();
    }

    // A one-record grid with one row of the kind, shown, its editor opened by F2 and all of it
    // selected; the row, or null when no editor opened.
    TcxEditorRow* Open(const CellKind& kind)
    {
        if (grid)
            grid->Free();
        TForm* const on = dialog_ ? dialog_ : form;
        grid = NewGridHost(on, host_);
        TcxEditorRow* row = kind.add(grid);
        TwoRecordsTheLastFocused(grid);
        row->Properties()->EditContainer()->SetValue(grid->DataController()->GetFocusedRowIndex(), kind.value);
        EXPECT_TRUE(ShowGridHost(on, grid, 200));
        grid->SetFocus();
        Turn();
        grid->FocusRow(row, 0);
        Turn();
        KeyToFocus(Qt::Key_F2);
        if (!grid->GetIsEditing())
            return nullptr;
        KeyToFocus(Qt::Key_A, Qt::ControlModifier);
        return row;
    }
    TcxCustomTextEdit* Editor() const { return dynamic_cast<TcxCustomTextEdit*>(grid->GetInplaceEditor()); }
    static std::string FieldText(TcxCustomTextEdit* e)
    {
        return e ? static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text() : std::string("(no editor)");
    }
    static void Compose(QWidget* w, const QString& preedit, const QString& commit)
    {
        QInputMethodEvent ev(preedit, {});
        ev.setCommitString(commit);
        QCoreApplication::sendEvent(w, &ev);
        Turn();
    }
    static void Give(const QString& text, Road road)
    {
        QWidget* w = FocusOrFail();
        if (!w)
            return;
        switch (road) {
        case Road::Keys:
            for (QChar c : text) {
                if (QWidget* f = FocusOrFail())
                    QTest::sendKeyEvent(QTest::Click, f, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
                Turn();
            }
            break;
        case Road::OneCommit:
            Compose(w, "x", {});
            Compose(w, {}, text);
            break;
        case Road::CommitEach:
        case Road::CommitWords: {
            const int word = road == Road::CommitEach ? 1 : 2;
            for (int i = 0; i < text.size(); i += word) {
                QWidget* f = FocusOrFail();
                if (!f)
                    return;
                Compose(f, "x", {});
                Compose(f, {}, text.mid(i, word));
            }
            break;
        }
        case Road::CtrlV:
            Clipboard()->SetAsText(text.toStdString());
            KeyToFocus(Qt::Key_V, Qt::ControlModifier);
            break;
        case Road::ShiftInsert:
            Clipboard()->SetAsText(text.toStdString());
            KeyToFocus(Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case Road::MiddleButton:
            Clipboard()->SetAsText(text.toStdString());
            QTest::mouseClick(w, Qt::MiddleButton, Qt::NoModifier, QPoint(4, w->height() / 2));
            Turn();
            break;
        case Road::MenuPaste:
            Clipboard()->SetAsText(text.toStdString());
            EXPECT_TRUE(TextInputTest::ChooseInMenuAt(w, QPoint(4, w->height() / 2), "粘贴(&P)")) << "no 粘贴";
            Turn();
            break;
        }
    }
    // The value the cell holds once the text came by the road and Enter ended the edit; where
    // Enter refused the text (the plain date editor keeps a typed text to tell the user so) the
    // edit is cancelled and the value kept is the answer.
    std::string StoredBy(const CellKind& kind, const char* text, Road road)
    {
        TcxEditorRow* row = Open(kind);
        if (!row)
            return "(no editor)";
        Give(QString::fromUtf8(text), road);
        if (auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(Editor()); dropDown && dropDown->DroppedDown())
            dropDown->SetDroppedDown(false);
        KeyToFocus(Qt::Key_Return);
        if (grid->GetIsEditing())
            grid->CancelEdit();
        const std::string out = TextInputTest::ValueShown(row->Properties()->EditContainer()->GetValue(grid->DataController()->GetFocusedRowIndex()));
        shown.clear();
        return out;
    }


    // Every kind, every text, every road but those `skip` names: Enter stores what Ctrl+V of the
    // same text stores.
    void EveryRoadStoresWhatCtrlVStores(const std::vector<CellKind>& kinds, std::span<const char* const> texts,
                                        const std::function<bool(const CellKind&, const char*, Road)>& skip = {})
    {
        for (const CellKind& kind : kinds)
            for (const char* text : texts) {
                const std::string reference = StoredBy(kind, text, Road::CtrlV);
                for (Road road : kRoads) {
                    if (road == Road::CtrlV || (skip && skip(kind, text, road)))
                        continue;
                    EXPECT_EQ(StoredBy(kind, text, road), reference)
                        << kind.name << " cell given \"" << text << "\" by " << kRoadNames[int(road)];
                }
            }
    }

    // The field's text before and after `text` came by the road into the cell of the kind just
    // opened, its drop-down (if any) closed; nothing, with a failure naming the kind, when no
    // editor opened.
    struct Given {
        std::string before, after;
    };
    std::optional<Given> OpenAndGive(const CellKind& kind, const char* text, Road road)
    {
        if (!Open(kind)) {
            ADD_FAILURE() << kind.name << ": no editor opened";
            return std::nullopt;
        }
        Given given{FieldText(Editor()), {}};
        Give(QString::fromUtf8(text), road);
        if (auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(Editor()); dropDown && dropDown->DroppedDown())
            dropDown->SetDroppedDown(false);
        given.after = FieldText(Editor());
        return given;
    }

    TcxCustomVerticalGrid* grid = nullptr;
    GridHost host_ = GridHost::OneRecord;
    TForm* dialog_ = nullptr;   // the grid's form when it is a dialog shown modally
};

} // namespace everyroadinplace
