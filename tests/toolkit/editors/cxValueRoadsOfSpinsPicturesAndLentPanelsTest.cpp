// Roads the other tables do not take: a spin editor stepped by the wheel cut into small turns, by the
// wheel over its buttons and by its fast buttons, each one step to undo; a float stepped to a text
// and the same text pasted; a date of the first or last year taken through its calendar and back;
// a picture pasted from a clipboard whose picture cannot be read, and a picture's change undone;
// a panel lent to a popup editor that a handler of the editor's own events frees.
#include "tests/toolkit/editors/PictureEditorTest.h"
#include "tests/common/KeptMenuPresenter.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/editors/DropDownTestSupport.h"
#include "tests/toolkit/editors/EditorKindTestSupport.h"
#include "tests/toolkit/editors/LentPanel.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/Mouse.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/PictureDialogs.h"
#include "toolkit/editors/cxBlobEdit.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxImage.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QWheelEvent>

using namespace cx;

namespace value_roads_spins_pictures_panels {

// ---- spin steps ---------------------------------------------------------------------------------

class SpinStepRoadsTest : public TextInputTest {
protected:
    static void Wheel(QWidget* w, QPoint at, int delta)
    {
        QWheelEvent ev(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &ev);
        vcl::DrainPostedMessages();
    }
    static QPoint Centre(const TRect& r) { return QPoint(r.Left + r.Width() / 2, r.Top + r.Height() / 2); }
};

// A turn of the wheel is one change of the user's whatever events it comes in (8 of 15, 4 of 30,
// 2 of 60, one of 120, one of 240 for two notches), over the field or over the spin buttons; so is
// a click on a fast button. One Ctrl+Z or one 撤消 gives back the typed text, and that text is the
// value on leaving.
TEST_F(SpinStepRoadsTest, EveryTurnOfTheWheelAndEveryFastStepIsOneStepToUndo)
{
    struct Step {
        const char* name;
        std::function<void(TcxSpinEdit*)> act;
        const char* changed;
    };
    const auto wheelOverField = [](int delta, int times) {
        return [delta, times](TcxSpinEdit* e) {
            for (int i = 0; i < times; ++i)
                Wheel(e->InnerTextEditControl()->Peer(), QPoint(5, 5), delta);
        };
    };
    const Step steps[] = {
        {"8 wheel events of 15 over the field", wheelOverField(15, 8), "35"},
        {"4 wheel events of 30 over the field", wheelOverField(30, 4), "35"},
        {"2 wheel events of 60 over the field", wheelOverField(60, 2), "35"},
        {"a wheel event of 240 over the field", wheelOverField(240, 1), "36"},
        {"a wheel event of -120 over the field", wheelOverField(-120, 1), "33"},
        {"a wheel event of 120 over the up button",
         [](TcxSpinEdit* e) {
             ASSERT_EQ(e->EditViewInfo()->ButtonCount(), 2);
             Wheel(e->Peer(), Centre(e->EditViewInfo()->ButtonsInfo[sebForward]->Bounds), 120);
         },
         "35"},
        {"a click on the fast forward button",
         [](TcxSpinEdit* e) {
             e->Properties()->SpinButtons()->SetShowFastButtons(true);
             vcl::DrainPostedMessages();
             ASSERT_EQ(e->EditViewInfo()->ButtonCount(), 4);
             testmouse::ClickHeld(e, e->EditViewInfo()->ButtonsInfo[sebFastForward]->Bounds);
         },
         "44"},
        {"a click on the fast backward button",
         [](TcxSpinEdit* e) {
             e->Properties()->SpinButtons()->SetShowFastButtons(true);
             vcl::DrainPostedMessages();
             ASSERT_EQ(e->EditViewInfo()->ButtonCount(), 4);
             testmouse::ClickHeld(e, e->EditViewInfo()->ButtonsInfo[sebFastBackward]->Bounds);
         },
         "24"},
    };
    for (const Step& s : steps)
        for (UndoRoad undo : {ByCtrlZ, ByMenuUndo}) {
            const std::string row = std::string(s.name) + ", then " + UndoName(undo);
            auto* e = Place(new TcxSpinEdit(form), 10);
            e->SetValue(Variant(12));
            Focus(e);
            e->SelectAll();
            Type(e, "34");
            ASSERT_EQ(FieldText(e), "34") << row;
            s.act(e);
            EXPECT_EQ(FieldText(e), s.changed) << row;
            UndoBy(e, undo);
            EXPECT_EQ(FieldText(e), "34") << row;
            Focus(other);
            EXPECT_EQ(VarToStr(e->EditValue()), "34") << row;
            e->Free();
        }
}

// A float spin editor stepped to a text (0.1 up twice by 0.1, by keys, by its button, by the wheel)
// stores the value the same text pasted stores.
TEST_F(SpinStepRoadsTest, AFloatSteppedToATextIsTheValueThatTextPastedIs)
{
    const auto make = [this] {
        auto* e = Place(new TcxSpinEdit(form), 10);
        e->Properties()->SetValueType(vtFloat);
        e->Properties()->SetIncrement(0.1);
        e->SetValue(Variant(0.1));
        Focus(e);
        return e;
    };
    auto* pasted = make();
    pasted->SelectAll();
    Give(pasted, QStringLiteral("0.3"), ByPaste);
    Focus(other);
    const double reference = pasted->EditValue().ToDouble();
    pasted->Free();
    const std::pair<const char*, std::function<void(TcxSpinEdit*)>> roads[] = {
        {"Up twice", [](TcxSpinEdit* e) { Key(e, Qt::Key_Up); Key(e, Qt::Key_Up); }},
        {"the up button twice",
         [](TcxSpinEdit* e) {
             for (int i = 0; i < 2; ++i)
                 testmouse::ClickHeld(e, e->EditViewInfo()->ButtonsInfo[sebForward]->Bounds);
         }},
        {"two notches of the wheel", [](TcxSpinEdit* e) { Wheel(e->InnerTextEditControl()->Peer(), QPoint(5, 5), 240); }},
    };
    for (const auto& [name, step] : roads) {
        auto* e = make();
        step(e);
        EXPECT_EQ(FieldText(e), "0.3") << name;
        Focus(other);
        EXPECT_EQ(e->EditValue().ToDouble(), reference) << name << ": stored " << ValueShown(e->EditValue());
        e->Free();
    }
}

// A date of the first centuries or of the last year, its calendar opened and closed (Esc, F4,
// Alt+Up, and Enter on the day it shows), keeps its value and says nothing, in the three input kinds.
class DateCalendarRoadsTest : public SpinStepRoadsTest {
protected:
    using Closer = std::pair<const char*, std::pair<Qt::Key, Qt::KeyboardModifiers>>;
    void Expect(std::initializer_list<std::pair<const char*, TDateTime>> dates, std::initializer_list<Closer> closers)
    {
        for (TcxInputKind kind : {ikRegExpr, ikMask, ikStandard})
            for (const auto& [text, date] : dates)
                for (const auto& [closer, key] : closers) {
                    const std::string row =
                        std::string(text) + ", input kind " + std::to_string(int(kind)) + ", closed by " + closer;
                    auto* e = Place(new TcxDateEdit(form), 10);
                    e->Properties()->SetInputKind(kind);
                    e->SetEditValue(Variant::FromDate(date));
                    Focus(e);
                    Key(e, Qt::Key_F4);
                    SpinUntil([&] { return e->DroppedDown() && e->Calendar() && e->Calendar()->Showing(); });
                    ASSERT_TRUE(e->DroppedDown()) << row;
                    QTest::keyClick(e->Calendar()->Peer(), key.first, key.second);
                    vcl::DrainPostedMessages();
                    SpinUntil([&] { return !e->DroppedDown(); });
                    // The field has the keys again, on its form still active.
                    EXPECT_TRUE(SpinUntil([&] { return e->InnerEdit()->GetControl()->Focused(); }))
                        << row << ": the field has not the focus back; active: "
                        << testkeys::Describe(QApplication::activeWindow());
                    Focus(other);
                    EXPECT_EQ(ValueShown(e->EditValue()), ValueShown(Variant::FromDate(date)))
                        << row << ": the field shows \"" << e->Text() << "\"";
                    EXPECT_EQ(shown, std::vector<std::string>{}) << row;
                    shown.clear();
                    e->Free();
                }
    }
};

TEST_F(DateCalendarRoadsTest, ADateOfAnyYearKeepsItsValueThroughItsCalendarClosedWithoutAPick)
{
    Expect({{"0001-01-01", rtl::EncodeDate(1, 1, 1)},
            {"0099-12-31", rtl::EncodeDate(99, 12, 31)},
            {"0100-01-01", rtl::EncodeDate(100, 1, 1)},
            {"0999-12-31", rtl::EncodeDate(999, 12, 31)},
            {"1000-01-01", rtl::EncodeDate(1000, 1, 1)},
            {"9999-12-31", rtl::EncodeDate(9999, 12, 31)}},
           {{"Esc", {Qt::Key_Escape, Qt::NoModifier}},
            {"F4", {Qt::Key_F4, Qt::NoModifier}},
            {"Alt+Up", {Qt::Key_Up, Qt::AltModifier}}});
}

TEST_F(DateCalendarRoadsTest, ADateFromTheYear100OnKeepsItsValueWhenEnterTakesTheDayItsCalendarShows)
{
    Expect({{"0100-01-01", rtl::EncodeDate(100, 1, 1)},
            {"0999-12-31", rtl::EncodeDate(999, 12, 31)},
            {"1000-01-01", rtl::EncodeDate(1000, 1, 1)},
            {"9999-12-31", rtl::EncodeDate(9999, 12, 31)}},
           {{"Enter", {Qt::Key_Return, Qt::NoModifier}}});
}

// A date before the year 100 (from the data) is shown as it is; its calendar opens on it, so
// Enter, which takes the day the calendar shows, keeps it.
TEST_F(DateCalendarRoadsTest, ADateBeforeTheYear100KeepsItsValueWhenEnterTakesTheDayItsCalendarShows)
{
    Expect({{"0001-01-01", rtl::EncodeDate(1, 1, 1)}, {"0099-12-31", rtl::EncodeDate(99, 12, 31)}},
           {{"Enter", {Qt::Key_Return, Qt::NoModifier}}});
}

// ---- pictures -----------------------------------------------------------------------------------

std::unique_ptr<TBitmap> Solid(int w, int h, TColor color)
{
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(w, h);
    bmp->Canvas()->Brush()->SetColor(color);
    bmp->Canvas()->FillRect({0, 0, w, h});
    return bmp;
}

class PictureRoadsTest : public PictureEditorTest {
protected:
    void SetUp() override
    {
        PictureEditorTest::SetUp();
        if (HasFatalFailure())
            return;
        Application->OnException = [this](TObject*, const Exception& e) { told.push_back(e.Message); };
    }
    void TearDown() override
    {
        Application->OnException = nullptr;
        SetPictureDialogs({});
        QGuiApplication::clipboard()->clear();
        EditorKindTest::TearDown();
    }
    testsupport::KeptMenuPresenter keptMenu;
    void SetPicture(int w, int h, TColor color)
    {
        auto bmp = Solid(w, h, color);
        image->Picture()->Assign(bmp.get());
        image->SetModified(false);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        image->SetFocus();
        QTest::keyClick(image->Peer(), key, m);
        vcl::DrainPostedMessages();
    }
    // The item of the context menu with this tag, chosen as a user would (a greyed one cannot be).
    bool ChooseInMenu(int tag) { return TextInputTest::ChooseTaggedInMenuAt(image->Peer(), QPoint(30, 30), tag); }
    enum PasteRoad { ByCtrlV, ByShiftInsert, ByMenu };
    static const char* PasteName(PasteRoad r)
    {
        const char* names[] = {"Ctrl+V", "Shift+Insert", "the menu's Paste"};
        return names[r];
    }
    void Paste(PasteRoad road)
    {
        switch (road) {
        case ByCtrlV: Key(Qt::Key_V, Qt::ControlModifier); break;
        case ByShiftInsert: Key(Qt::Key_Insert, Qt::ShiftModifier); break;
        case ByMenu: EXPECT_TRUE(ChooseInMenu(pmiPaste)) << "no Paste to choose"; break;
        }
    }

    std::vector<std::string> told;
};

// Another program's clipboard that offers a picture no picture can be read from (an empty one,
// bytes of no picture format): a paste by Ctrl+V, Shift+Insert or the menu keeps the picture and
// the value, as a load of such a file does (it says "无法读取图片"); it never empties the picture.
TEST_F(PictureRoadsTest, APasteOfAPictureThatCannotBeReadKeepsThePicture)
{
    const std::pair<const char*, std::function<QMimeData*()>> offers[] = {
        {"an empty picture",
         [] {
             auto* d = new QMimeData;
             d->setImageData(QImage());
             return d;
         }},
        {"bytes of no picture format",
         [] {
             auto* d = new QMimeData;
             d->setData(QStringLiteral("application/x-qt-image"), QByteArray("not a picture at all"));
             return d;
         }},
    };
    for (const auto& [offer, make] : offers)
        for (PasteRoad road : {ByCtrlV, ByShiftInsert, ByMenu}) {
            const std::string row = std::string(offer) + " by " + PasteName(road);
            SetPicture(12, 8, clRed);
            const std::string before = VarToStr(image->EditValue());
            QGuiApplication::clipboard()->setMimeData(make());
            told.clear();
            Paste(road);
            EXPECT_FALSE(image->Picture()->IsEmpty()) << row << (told.empty() ? "" : ", told " + told[0]);
            EXPECT_TRUE(VarToStr(image->EditValue()) == before)
                << row << ": the value holds " << VarToStr(image->EditValue()).size() << " bytes, " << before.size()
                << " before";
            EXPECT_EQ(told, std::vector<std::string>{cxGetResourceString(&cxSEditPictureNotReadable)}) << row;
        }
}

// ---- the BLOB editor on a form ------------------------------------------------------------------

class StandAloneBlobRoadsTest : public DropDownKindTest<TcxBlobEdit> {
protected:
    StandAloneBlobRoadsTest()
        : DropDownKindTest({cxDropDownEditUnit::Initialize, cxMemoUnit::Initialize, cxImageUnit::Initialize,
                            cxBlobEditUnit::Initialize})
    {
    }
    TcxPopupMemo* Memo() { return dynamic_cast<TcxPopupMemo*>(edit->PopupControl()); }
};

// A text given to the closed BLOB editor of memo kind on a form, focused, goes into its popup memo
// by every road as a paste puts it there: keys typed one at a time or all at once as the popup
// opens, Ctrl+V, Shift+Insert, an input method's word, its words one by one; with MemoAutoReplace
// off (at the memo's caret, before the value) and on (in place of the memo's text). Ctrl+Enter
// stores the same text whatever the road.
TEST_F(StandAloneBlobRoadsTest, ATextGivenToTheClosedEditorReachesItsPopupMemoAlikeByEveryRoad)
{
    // Expected: "电表读数原" (MemoAutoReplace: "电表读数") by every road, as Ctrl+V and Shift+Insert
    // store. Seen (offscreen and under Xvfb): an input method's word, whole or word by word, keeps its
    // first character only ("电原"; with MemoAutoReplace "电"): the rest is lost without a word; four
    // keys typed at once as the popup opens lose the second ("电读数原").
    using Roads = TextInputTest;
    enum Road { KeysOneByOne, KeysAtOnce, CtrlV, ShiftInsert, OneCommit, CommitWords };
    const char* const names[] = {"keys one at a time", "keys typed at once", "Ctrl+V", "Shift+Insert",
                                 "an input method's word", "an input method's words one by one"};
    edit->Properties()->SetBlobEditKind(bekMemo);
    for (bool autoReplace : {false, true}) {
        edit->Properties()->SetMemoAutoReplace(autoReplace);
        for (Road road : {KeysOneByOne, KeysAtOnce, CtrlV, ShiftInsert, OneCommit, CommitWords}) {
            const std::string row = std::string(names[road]) + (autoReplace ? ", MemoAutoReplace" : "");
            edit->SetEditValue(Variant(std::string("原")));
            Focus(edit);
            const QString text = QString::fromUtf8("电表读数");
            switch (road) {
            case KeysOneByOne:
                // A key, then the next once the popup stands (its memo has the focus).
                Roads::Type(edit, text.left(1));
                SpinUntil([&] { return edit->DroppedDown() && Memo() && Memo()->IsEditFocused(); });
                if (Memo())
                    Roads::Type(Memo(), text.mid(1));
                break;
            case KeysAtOnce: Roads::Type(edit, text); break;
            case CtrlV: Roads::Give(edit, text, Roads::ByPaste); break;
            case ShiftInsert: Roads::Give(edit, text, Roads::ByShiftInsert); break;
            case OneCommit: Roads::Give(edit, text, Roads::ByOneCommit); break;
            case CommitWords: Roads::Give(edit, text, Roads::ByCommitWords); break;
            }
            SpinUntil([&] { return edit->DroppedDown() && Memo() && Memo()->IsEditFocused(); });
            vcl::DrainPostedMessages();
            std::string stored = "(no popup)";
            if (edit->DroppedDown() && Memo()) {
                Key(Memo(), Qt::Key_Return, Qt::ControlModifier);
                SpinUntil([&] { return !edit->DroppedDown(); });
                stored = VarToStr(edit->EditValue());
            }
            EXPECT_EQ(stored, autoReplace ? "电表读数" : "电表读数原") << row;
            if (edit->DroppedDown())
                edit->HidePopup(edit, crCancel);
        }
    }
}

// The BLOB editor's picture popup given, by Shift+Insert, Ctrl+V or its menu's Paste, a clipboard
// whose picture cannot be read keeps the picture it holds, as a load of an empty file does.
TEST_F(StandAloneBlobRoadsTest, ThePicturePopupKeepsItsPictureOverAPasteThatCannotBeRead)
{
    TPicture held;
    held.SetGraphic(Solid(24, 12, clRed).release());
    edit->Properties()->SetBlobEditKind(bekPict);
    edit->Properties()->SetPictureGraphicClass(TGraphicClass::Of<TBitmap>());
    const std::pair<const char*, std::function<void(TcxPopupImage*)>> roads[] = {
        {"Shift+Insert", [](TcxPopupImage* i) { QTest::keyClick(i->Peer(), Qt::Key_Insert, Qt::ShiftModifier); }},
        {"Ctrl+V", [](TcxPopupImage* i) { QTest::keyClick(i->Peer(), Qt::Key_V, Qt::ControlModifier); }},
        {"the menu's Paste",
         [](TcxPopupImage* i) {
             const testsupport::KeptMenuPresenter answer([](TPopupMenu* menu, TPoint) -> TMenuItem* {
                 for (int k = 0; k < menu->Items()->Count(); ++k)
                     if (menu->Items()->Items(k)->Tag == pmiPaste && menu->Items()->Items(k)->Enabled)
                         return menu->Items()->Items(k);
                 return nullptr;
             });
             QTest::mouseClick(i->Peer(), Qt::RightButton, {}, QPoint(20, 20));
             vcl::DrainPostedMessages();
         }},
    };
    for (const auto& [name, paste] : roads) {
        edit->SetEditValue(Variant(SavePicture(&held)));
        Focus(edit);
        Key(edit, Qt::Key_F4);
        SpinUntil([&] { return edit->DroppedDown(); });
        auto* image = dynamic_cast<TcxPopupImage*>(edit->PopupControl());
        ASSERT_NE(image, nullptr) << name;
        auto* d = new QMimeData;
        d->setImageData(QImage());
        QGuiApplication::clipboard()->setMimeData(d);
        std::vector<std::string> shown;
        Application->OnException = [&](TObject*, const Exception& e) { shown.push_back(e.Message); };
        paste(image);
        vcl::DrainPostedMessages();
        Application->OnException = nullptr;
        EXPECT_EQ(image->Picture()->GetWidth(), 24) << name;
        EXPECT_EQ(shown, std::vector<std::string>{cxGetResourceString(&cxSEditPictureNotReadable)}) << name;
        EXPECT_TRUE(edit->DroppedDown()) << name;
        QTest::keyClick(image->Peer(), Qt::Key_Escape);
        SpinUntil([&] { return !edit->DroppedDown(); });
    }
    QGuiApplication::clipboard()->clear();
}

// ---- a lent panel -------------------------------------------------------------------------------

// A handler of the popup editor's own events (OnInitPopup, OnPopup, OnCloseUp as Esc closes it)
// frees the editor while its popup shows a panel of the form: the editor goes, the panel comes back
// to where it was, aligned and shown, and no popup window is left.
enum class FreedBy { InitPopup, Popup, CloseUp };

class LentPanelHandlersTest : public lenttest::LentPanelTest {
protected:
    void Play(FreedBy h)
    {
        const char* const names[] = {"OnInitPopup", "OnPopup", "OnCloseUp"};
        const std::string row = std::string("freed by ") + names[int(h)];
        MakeLentPanel();
        auto* edit = new TcxPopupEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 100, 150, 24);
        edit->Properties()->SetPopupControl(panel);
        const vcl::Alive alive(edit);
        int fired = 0;
        const auto freeIt = [edit, &fired](TObject*) {
            ++fired;
            edit->Free();
        };
        switch (h) {
        case FreedBy::InitPopup: edit->Properties()->OnInitPopup = freeIt; break;
        case FreedBy::Popup: edit->Properties()->OnPopup = freeIt; break;
        case FreedBy::CloseUp: edit->Properties()->OnCloseUp = freeIt; break;
        }
        bool escaped = false;
        PlayThePopup(edit, alive, row, [&] {
            if (alive && edit->DroppedDown()) {
                escaped = true;
                QTest::keyClick(edit->PopupWindow()->Peer(), Qt::Key_Escape);
            }
        });
        EXPECT_FALSE(alive) << row << ": the editor was not freed (the handler ran " << fired << " times"
                            << (escaped ? ", after Esc" : "") << ")";
        ExpectThePanelBack(row);
        FreeIfAlive(edit, alive);
    }
};

TEST_F(LentPanelHandlersTest, APanelLentToAnEditorThatItsPopupOrCloseUpHandlerFreesComesBack)
{
    for (FreedBy h : {FreedBy::Popup, FreedBy::CloseUp})
        Play(h);
}

TEST_F(LentPanelHandlersTest, APanelLentToAnEditorThatItsInitPopupHandlerFreesComesBack)
{
    Play(FreedBy::InitPopup);
}

} // namespace value_roads_spins_pictures_panels
