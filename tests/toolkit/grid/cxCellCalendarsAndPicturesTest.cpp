// A date cell of the first centuries or the last year taken through its calendar, opened by F4 or
// Alt+Down in the open editor, and closed by Enter (the day it shows), Esc or
// a second F4; a picture cell given a picture that cannot be read, closed and open; and a memo
// cell's bars.
#include "tests/common/KeptMenuPresenter.h"
#include "tests/common/TestPictures.h"
#include "tests/toolkit/grid/OneCellGrid.h"
#include "tests/toolkit/grid/RedPicture.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/PictureDialogs.h"
#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxImage.h"
#include "toolkit/editors/cxMemo.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include <sstream>
#include <string>
#include <vector>

namespace cell_calendars_pictures {

using namespace vgtest;
using namespace kindtest;

class CellCalendarsAndPicturesTest : public OneCellGridTest {
protected:
    CellCalendarsAndPicturesTest() : OneCellGridTest({INPLACE_KIND_UNIT_LIST, cxImageUnit::Initialize}) {}
    void TearDown() override
    {
        if (host && host->GetIsEditing())
            host->CancelEdit();
        QGuiApplication::clipboard()->clear();
        SetPictureDialogs({});
        OneCellGridTest::TearDown();
    }
    testsupport::KeptMenuPresenter keptMenu;
};

// The date of the cell is kept whatever the year when its calendar is opened and closed without a
// pick (Esc, a second F4) or by Enter, which takes the day the calendar shows: the calendar opens
// on the cell's date, before the year 100 too. The editor then ends by Enter (the calendar closed
// by Esc or F4 leaves it open) and nothing is said.
TEST_F(CellCalendarsAndPicturesTest, ADateOfAnyYearInACellKeepsItsValueThroughItsCalendar)
{
    struct Date {
        int year, month, day;
    };
    const Date dates[] = {{1, 1, 1}, {99, 12, 31}, {100, 1, 1}, {9999, 12, 31}};
    enum Opener { F4InTheEditor, AltDownInTheEditor };
    const char* const openers[] = {"F4 in the editor", "Alt+Down in the editor"};
    const std::pair<const char*, std::pair<Qt::Key, Qt::KeyboardModifiers>> closers[] = {
        {"Enter", {Qt::Key_Return, Qt::NoModifier}},
        {"Esc", {Qt::Key_Escape, Qt::NoModifier}},
        {"F4", {Qt::Key_F4, Qt::NoModifier}}};
    for (TcxInputKind kind : {ikRegExpr, ikMask, ikStandard})
        for (const Date& d : dates)
            for (int opener = F4InTheEditor; opener <= AltDownInTheEditor; ++opener)
                for (const auto& [closer, key] : closers) {
                    std::ostringstream name;
                    name << "kind " << kind << ", " << d.year << "-" << d.month << "-" << d.day << ", opened by "
                         << openers[opener] << ", closed by " << closer;
                    const TDateTime date = rtl::EncodeDate(d.year, d.month, d.day);
                    TcxEditorRow* row = MakeRow<TcxDateEditProperties>(Variant::FromDate(date));
                    PropertiesOf<TcxDateEditProperties>(row)->SetInputKind(kind);
                    PropertiesOf<TcxDateEditProperties>(row)->SetSaveTime(false);
                    KeyToFocus(Qt::Key_F2);
                    if (opener == F4InTheEditor)
                        KeyToFocus(Qt::Key_F4);
                    else
                        KeyToFocus(Qt::Key_Down, Qt::AltModifier);
                    auto* e = host->GetIsEditing() ? dynamic_cast<TcxCustomDateEdit*>(host->GetInplaceEditor()) : nullptr;
                    if (!e) {
                        ADD_FAILURE() << name.str() << ": no editor opened";
                        continue;
                    }
                    SpinUntil([&] { return e->DroppedDown() && e->Calendar() && e->Calendar()->Showing(); });
                    if (!e->DroppedDown()) {
                        ADD_FAILURE() << name.str() << ": no calendar";
                        host->CancelEdit();
                        continue;
                    }
                    QTest::keyClick(e->Calendar()->Peer(), key.first, key.second);
                    Turn();
                    SpinUntil([&] { return !e->DroppedDown(); });
                    EXPECT_FALSE(e->DroppedDown()) << name.str();
                    const std::string shownText = e->Text();
                    if (host->GetIsEditing()) {
                        SpinUntil([&] { return e->InnerEdit()->GetControl()->Focused(); });
                        KeyToFocus(Qt::Key_Return);
                    }
                    if (host->GetIsEditing()) {
                        ADD_FAILURE() << name.str() << ": Enter left the editor open with \"" << e->Text() << "\"";
                        host->CancelEdit();
                    }
                    const Variant v = row->Properties()->GetValue();
                    EXPECT_DOUBLE_EQ(v.IsNull() ? -1 : v.ToDouble(), date)
                        << name.str() << ": the field had \"" << shownText << "\"";
                    EXPECT_EQ(shown, std::vector<std::string>{}) << name.str();
                    shown.clear();
                }
}

// A picture cell holding a picture, given a clipboard picture that cannot be read (an empty one,
// bytes of no picture format) by Ctrl+V or Shift+Insert on the closed cell or in its open editor:
// the cell keeps its picture and the user is told the picture cannot be read, as on a form.
TEST_F(CellCalendarsAndPicturesTest, APasteOfAPictureThatCannotBeReadKeepsTheCellsPicture)
{
    const Variant picture = RedPictureValue(form);
    ASSERT_FALSE(picture.IsNull());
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
    const std::pair<const char*, std::pair<Qt::Key, Qt::KeyboardModifiers>> pastes[] = {
        {"Ctrl+V", {Qt::Key_V, Qt::ControlModifier}}, {"Shift+Insert", {Qt::Key_Insert, Qt::ShiftModifier}}};
    const std::string unreadable = cxGetResourceString(&cxSEditPictureNotReadable);
    for (const auto& [offer, make] : offers)
        for (const auto& [paste, key] : pastes)
            for (bool open : {false, true}) {
                const std::string name = std::string(offer) + " by " + paste + (open ? " in the open editor" : " on the closed cell");
                TcxEditorRow* row = MakeRow<TcxImageProperties>(picture, 80);
                if (open) {
                    KeyToFocus(Qt::Key_F2);
                    EXPECT_TRUE(host->GetIsEditing()) << name << ": F2 opened no editor";
                }
                QGuiApplication::clipboard()->setMimeData(make());
                shown.clear();
                KeyToFocus(key.first, key.second);
                LeaveByAClick();
                const Variant v = row->Properties()->GetValue();
                EXPECT_TRUE(!v.IsNull() && VarToStr(v) == VarToStr(picture))
                    << name << ": the cell holds " << (v.IsNull() ? std::string("Null") : std::to_string(VarToStr(v).size()) + " bytes")
                    << ", " << VarToStr(picture).size() << " before";
                // The message box ends the sentence with a full stop.
                EXPECT_TRUE(shown.size() == 1 && shown[0].rfind(unreadable, 0) == 0)
                    << name << ": told " << (shown.empty() ? std::string("nothing") : shown[0]);
                shown.clear();
            }
}

// A picture cell holding a picture, its editor open (F2), given by its menu's 载入 (a right click on
// the editor, the Menu key) a file that cannot be read (empty, bytes of no picture): the cell keeps
// its picture and the user is told the picture cannot be read, as on a form.
TEST_F(CellCalendarsAndPicturesTest, APictureFileThatCannotBeReadLoadedInAnOpenCellKeepsItsPicture)
{
    Variant picture;
    {
        auto* image = new TcxImage(form);
        auto bmp = std::make_unique<TBitmap>();
        bmp->SetPixelFormat(pf24bit);
        bmp->SetSize(12, 8);
        image->Picture()->Assign(bmp.get());
        picture = image->EditValue();
        image->Free();
    }
    ASSERT_FALSE(picture.IsNull());
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::pair<const char*, QByteArray> files[] = {
        {"empty.bmp", QByteArray()}, {"empty.png", QByteArray()}, {"text.png", QByteArray("电表读数")}};
    Application->OnException = [this](TObject*, const Exception& e) { shown.push_back(e.Message); };
    SetMenuPresenter([](TPopupMenu* menu, TPoint) -> TMenuItem* {
        for (int i = 0; i < menu->Items()->Count(); ++i)
            if (menu->Items()->Items(i)->Tag == pmiLoad)
                return menu->Items()->Items(i);
        return nullptr;
    });
    const std::string unreadable = cxGetResourceString(&cxSEditPictureNotReadable);
    for (const auto& [file, bytes] : files)
        for (bool byMenuKey : {false, true}) {
            const std::string name = std::string(file) + (byMenuKey ? " by the Menu key" : " by a right click");
            QFile f(dir.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
            const std::string path = dir.filePath(file).toStdString();
            SetPictureDialogs({[path](const std::string&, std::string& chosen) {
                                   chosen = path;
                                   return true;
                               },
                               {}});
            TcxEditorRow* row = MakeRow<TcxImageProperties>(picture, 80);
            KeyToFocus(Qt::Key_F2);
            TcxCustomEdit* e = host->GetIsEditing() ? host->GetInplaceEditor() : nullptr;
            if (!e) {
                ADD_FAILURE() << name << ": F2 opened no editor";
                continue;
            }
            shown.clear();
            if (byMenuKey)
                KeyToFocus(Qt::Key_Menu);
            else
                QTest::mouseClick(e->Peer(), Qt::RightButton, {}, QPoint(e->Width() / 2, e->Height() / 2));
            Turn();
            EXPECT_TRUE(shown.size() == 1 && shown[0].rfind(unreadable, 0) == 0)
                << name << ": told " << (shown.empty() ? std::string("nothing") : shown[0]);
            shown.clear();
            LeaveByAClick();
            const Variant v = row->Properties()->GetValue();
            EXPECT_TRUE(!v.IsNull() && VarToStr(v) == VarToStr(picture))
                << name << ": the cell holds " << (v.IsNull() ? std::string("Null") : std::to_string(VarToStr(v).size()) + " bytes")
                << ", " << VarToStr(picture).size() << " before";
            shown.clear();
        }
}

std::string MemoLines()
{
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "第 " + std::to_string(i) + " 行 " + std::string(60, 'w') + "\r\n";
    return lines;
}

// A memo cell's editor opened (F2) with the row's ScrollBars and WordWrap set in either order,
// or changed while it is open; the bars it shows, each checked to be drawn where it lies (what is
// shown there is what the bar paints, no blank strip).
class MemoCellBarsTest : public CellCalendarsAndPicturesTest {
protected:
    struct Order {
        const char* name;
        bool wrapFirst, whileOpen;
        TScrollStyle bars;
        bool vertical, horizontal;   // the bars shown
    };
    void ExpectBarsShown(const std::vector<Order>& orders)
    {
        for (const Order& o : orders) {
            TcxEditorRow* row = MakeRow<TcxMemoProperties>(Variant(MemoLines()), 160);
            auto* p = PropertiesOf<TcxMemoProperties>(row);
            const auto set = [&] {
                if (o.wrapFirst)
                    p->SetWordWrap(false);
                p->SetScrollBars(o.bars);
                if (!o.wrapFirst)
                    p->SetWordWrap(false);
                Turn();
            };
            if (!o.whileOpen)
                set();
            KeyToFocus(Qt::Key_F2);
            if (o.whileOpen)
                set();
            auto* memo = host->GetIsEditing() ? dynamic_cast<TcxCustomMemo*>(host->GetInplaceEditor()) : nullptr;
            if (!memo) {
                ADD_FAILURE() << o.name << ": no memo open";
                continue;
            }
            // The bars' visibility is checked below, by name.
            testwait::SpinAtMost([&] { return (!o.vertical || (memo->VScrollBar() && memo->VScrollBar()->Visible())) &&
                                              (!o.horizontal || (memo->HScrollBar() && memo->HScrollBar()->Visible())); },
                                 testwait::kBound);
            EXPECT_EQ(memo->VScrollBar() && memo->VScrollBar()->Visible(), o.vertical) << o.name;
            EXPECT_EQ(memo->HScrollBar() && memo->HScrollBar()->Visible(), o.horizontal) << o.name;
            QWidget* window = form->Peer();
            for (TcxControlScrollBar* bar : {memo->VScrollBar(), memo->HScrollBar()}) {
                if (!bar || !bar->Visible())
                    continue;
                const QImage drawn = bar->Peer()->grab().toImage();
                const QPoint at = bar->Peer()->mapTo(window, QPoint(0, 0));
                const QImage shown = window->grab(QRect(at, bar->Peer()->size())).toImage();
                EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), drawn.convertToFormat(QImage::Format_RGB32))
                    << o.name << (bar == memo->VScrollBar() ? ", the vertical bar" : ", the horizontal bar");
            }
            SaveTestPicture(window->grab().toImage(), (std::string("memo-cell-") + o.name + ".png").c_str());
            host->CancelEdit();
        }
    }
};

// Set before the editor opens, in either order, the bars show.
TEST_F(MemoCellBarsTest, AMemoCellOpenedShowsItsBarsWhateverTheOrder)
{
    ExpectBarsShown({
        {"ScrollBars both, then WordWrap off", false, false, ssBoth, true, true},
        {"WordWrap off, then ScrollBars both", true, false, ssBoth, true, true},
        {"ScrollBars vertical, then WordWrap off", false, false, ssVertical, true, false},
    });
}

// Set while the editor is open, in either order, the open memo follows them as a stand-alone memo
// does when its settings change after it was shown: both bars, no wrap.
TEST_F(MemoCellBarsTest, AnOpenMemoCellFollowsItsRowsBarsChangedWhileOpen)
{
    ExpectBarsShown({
        {"ScrollBars both, then WordWrap off, the editor open", false, true, ssBoth, true, true},
        {"WordWrap off, then ScrollBars both, the editor open", true, true, ssBoth, true, true},
    });
}

} // namespace cell_calendars_pictures
