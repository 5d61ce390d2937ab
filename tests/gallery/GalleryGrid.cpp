// Editors as vertical-grid cells: every kind in every state, the open editor over its cell
// (enlarged, to compare where and how the text is drawn), the grid's layouts, and a row dragged out
// of the customization form (with what the drag's start may do to it).
#include "GallerySheet.h"
#include "GalleryStage.h"

#include "platform/vcl/Input.h"
#include "platform/vcl/Peer.h"
#include "toolkit/editors/cxSpinEdit.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxVGrid.h"
#include "toolkit/grid/cxInplaceDragDrop.h"
#include "toolkit/grid/cxVGridController.h"
#include "toolkit/grid/cxVGridCustomizing.h"
#include "toolkit/grid/cxVGridViewInfo.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace gallery {

using namespace cx;

namespace {

using FormPtr = std::unique_ptr<TForm, void (*)(TForm*)>;
FormPtr Form(int w, int h, TColor color = clBtnFace) { return FormPtr(NewForm(w, h, color), [](TForm* f) { f->Free(); }); }

TcxEditorRow* AddRow(TcxCustomVerticalGrid* grid, const Kind& kind, bool chinese)
{
    auto* row = grid->Add<TcxEditorRow>();
    row->Properties()->SetCaption(chinese ? "电表 " + kind.name : kind.name);
    row->Properties()->DataBinding()->SetValueType(kind.valueType);
    row->Properties()->SetEditPropertiesClass(kind.properties);
    if (kind.setup)
        kind.setup(row->Properties()->EditProperties());
    if (kind.height > 21)
        row->SetHeight(kind.height);
    return row;
}

TRect RowRect(TcxCustomVerticalGrid* grid, TcxCustomRow* row)
{
    TcxCustomRowViewInfo* vi = grid->ViewInfo()->GetRowViewInfo(row);
    return vi ? vi->RowRect : TRect{};
}

// The part of the grid's window a row takes, with a pixel of the lines around it.
QImage RowShot(TcxCustomVerticalGrid* grid, TcxCustomRow* row)
{
    const TRect r = RowRect(grid, row);
    if (cxRectIsEmpty(r))
        return {};
    return Grab(grid, {r.Left, std::max(0, r.Top - 1), r.Right, r.Bottom + 1});
}

void GridKey(TcxCustomVerticalGrid* grid, Qt::Key key)
{
    QTest::keyClick(grid->Peer(), key);
    Settle();
}

// A grid of one row per kind, on its own form; the caller frees the form.
struct KindGrid {
    FormPtr form = Form(420, 900);
    TcxVerticalGrid* grid = nullptr;
    std::vector<TcxEditorRow*> rows;
    explicit KindGrid(bool chinese)
    {
        grid = new TcxVerticalGrid(form.get());
        grid->SetParent(form.get());
        grid->SetBounds(4, 4, 400, 880);
        grid->OptionsView()->SetRowHeaderWidth(170);
        grid->BeginUpdate();
        for (const Kind& kind : Kinds())
            rows.push_back(AddRow(grid, kind, chinese));
        grid->EndUpdate();
        grid->HandleNeeded();
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i]->Properties()->SetValue(Kinds()[i].value(chinese));
        grid->LayoutChanged();
        Settle();
    }
};

const QStringList CellStates = {"normal 正常", "focused row 焦点行", "editing 编辑中", "hot 悬停", "disabled 禁用",
                                "read-only 只读"};

void CellRows(bool chinese, Sheet& sheet)
{
    KindGrid g(chinese);
    TcxVerticalGrid* grid = g.grid;
    const std::size_t n = g.rows.size();
    std::vector<std::vector<QImage>> cells(n, std::vector<QImage>(std::size_t(CellStates.size())));
    // Normal: the grid without the focus.
    auto* sink = new TcxTextEdit(g.form.get());
    sink->SetParent(g.form.get());
    sink->SetBounds(405, 880, 12, 12);
    Focus(sink);
    for (std::size_t i = 0; i < n; ++i)
        cells[i][0] = RowShot(grid, g.rows[i]);
    // Focused row, then its editor open (F2), then the pointer over its value.
    grid->SetFocus();
    Settle();
    for (std::size_t i = 0; i < n; ++i) {
        grid->SetFocusedRow(g.rows[i]);
        Settle();
        cells[i][1] = RowShot(grid, g.rows[i]);
        grid->ShowEdit();
        Settle(6);
        cells[i][2] = RowShot(grid, g.rows[i]);
        grid->HideEdit();
        Settle();
    }
    Focus(sink);
    for (std::size_t i = 0; i < n; ++i) {
        const TRect r = RowRect(grid, g.rows[i]);
        Hover(grid, r.Right - 8, (r.Top + r.Bottom) / 2);
        cells[i][3] = RowShot(grid, g.rows[i]);
    }
    Unhover(g.form.get());
    grid->SetEnabled(false);
    Settle();
    for (std::size_t i = 0; i < n; ++i)
        cells[i][4] = RowShot(grid, g.rows[i]);
    grid->SetEnabled(true);
    for (TcxEditorRow* row : g.rows)
        row->Properties()->EditProperties()->SetReadOnly(true);
    Settle();
    for (std::size_t i = 0; i < n; ++i)
        cells[i][5] = RowShot(grid, g.rows[i]);
    for (std::size_t i = 0; i < n; ++i)
        sheet.Row(QString::fromStdString(Kinds()[i].name) + (chinese ? " 中文" : " Latin"), std::move(cells[i]));
}

// The value cell drawn by the grid and the same cell with its editor open, enlarged four times.
void CellAgainstEditor(Sheet& sheet)
{
    KindGrid g(true);
    TcxVerticalGrid* grid = g.grid;
    grid->SetFocus();
    for (std::size_t i = 0; i < g.rows.size(); ++i) {
        TcxCustomRowViewInfo* vi = grid->ViewInfo()->GetRowViewInfo(g.rows[i]);
        if (!vi)
            continue;
        grid->SetFocusedRow(g.rows[i]);
        Settle();
        const TRect r = vi->RowRect;
        const int left = r.Left + grid->OptionsView()->RowHeaderWidth();
        const TRect value{left, r.Top, std::min(left + 150, r.Right), r.Bottom};
        const QImage cell = Grab(grid, value);
        grid->ShowEdit();
        Settle(6);
        const QImage editor = Grab(grid, value);
        grid->HideEdit();
        Settle();
        sheet.Row(QString::fromStdString(Kinds()[i].name), {Zoom(cell, 4), Zoom(editor, 4)});
    }
}

void AddSampleRows(TcxCustomVerticalGrid* grid, bool category)
{
    const char* captions[] = {"地址 Address", "读数 Reading", "费率 Tariff", "状态 State"};
    for (int i = 0; i < 4; ++i) {
        if (category && i == 2)
            grid->Add<TcxCategoryRow>()->Properties()->SetCaption("分类 Category");
        auto* row = grid->Add<TcxEditorRow>();
        row->Properties()->SetCaption(captions[i]);
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
    }
}

QImage Layout(TcxvgLayoutStyle style, int interval, int width, int height, bool category)
{
    FormPtr form = Form(width + 20, height + 20);
    auto* grid = new TcxVirtualVerticalGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(4, 4, width, height);
    grid->OptionsView()->SetRowHeaderWidth(110);
    grid->OptionsView()->SetValueWidth(90);
    grid->OptionsView()->SetRecordsInterval(interval);
    AddSampleRows(grid, category);
    grid->DataController()->SetRecordCount(5);
    for (int rec = 0; rec < 5; ++rec)
        for (int item = 0; item < grid->DataController()->GetItemCount(); ++item)
            grid->DataController()->SetValue(rec, item, rtl::Variant("记录" + std::to_string(rec + 1) + " R" + std::to_string(item)));
    grid->SetLayoutStyle(style);
    grid->HandleNeeded();
    grid->LayoutChanged();
    Settle();
    return Shot(grid, 2);
}

QImage UnboundLayout(TcxvgPaintStyle paint, TcxvgUnboundLayoutStyle style, int width, int height)
{
    FormPtr form = Form(width + 20, height + 20);
    auto* grid = new TcxVerticalGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(4, 4, width, height);
    grid->OptionsView()->SetPaintStyle(paint);
    grid->OptionsView()->SetRowHeaderWidth(110);
    AddSampleRows(grid, true);
    grid->SetLayoutStyle(style);
    grid->HandleNeeded();
    for (int i = 0; i < grid->Rows()->GetCount(); ++i)
        if (auto* row = dynamic_cast<TcxEditorRow*>(grid->Rows()->GetRow(i)))
            row->Properties()->SetValue(rtl::Variant("值 value " + std::to_string(i)));
    grid->LayoutChanged();
    Settle();
    return Shot(grid, 2);
}

// The side-by-side grid moved by keys as an operator does: Right to the next record, typed
// letters searching the fruit row (the found record's cell draws the typed part).
QImage MovedByKeys(bool search)
{
    FormPtr form = Form(580, 130);
    auto* grid = new TcxVirtualVerticalGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(4, 4, 560, 110);
    grid->OptionsView()->SetRowHeaderWidth(110);
    grid->OptionsView()->SetValueWidth(100);
    grid->SetLayoutStyle(lsMultiRecordView);
    const char* captions[] = {"地址 Address", "水果 Fruit"};
    std::vector<TcxEditorRow*> rows;
    for (const char* caption : captions) {
        auto* row = grid->Add<TcxEditorRow>();
        row->Properties()->SetCaption(caption);
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        rows.push_back(row);
    }
    const char* fruits[] = {"apple 苹果", "cherry 樱桃", "banana 香蕉", "cranberry 蔓越莓"};
    grid->DataController()->SetRecordCount(4);
    for (int rec = 0; rec < 4; ++rec) {
        grid->DataController()->SetValue(rec, 0, rtl::Variant("地址 " + std::to_string(rec + 1)));
        grid->DataController()->SetValue(rec, 1, rtl::Variant(fruits[rec]));
    }
    grid->OptionsBehavior()->SetIncSearch(search);
    grid->OptionsBehavior()->SetIncSearchItem(rows[1]);
    grid->HandleNeeded();
    grid->LayoutChanged();
    ActivateForm(form.get());
    grid->SetFocus();
    Settle();
    grid->SetFocusedRecordIndex(0);
    grid->GridController()->SetFocusedRowAndCell(rows[search ? 0 : 1], 0);
    if (search) {
        QTest::keyClicks(grid->Peer(), "cr");
        Settle();
    } else {
        GridKey(grid, Qt::Key_Right);
        GridKey(grid, Qt::Key_Right);
    }
    return Shot(grid, 2);
}

// A row of three editors walked with Right: the focus frame stands on the third editor.
QImage MultiEditorMoved()
{
    FormPtr form = Form(420, 90);
    auto* grid = new TcxVerticalGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(4, 4, 400, 70);
    grid->OptionsView()->SetRowHeaderWidth(110);
    auto* above = grid->Add<TcxEditorRow>();
    above->Properties()->SetCaption("电表 Meter");
    auto* multi = grid->Add<TcxMultiEditorRow>();
    const char* captions[] = {"相 A", "相 B", "相 C"};
    for (const char* caption : captions) {
        TcxEditorRowItemProperties* editor = multi->Properties()->Editors()->Add();
        editor->SetCaption(caption);
        editor->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        editor->SetValue(rtl::Variant(std::string("电压 ") + caption));
    }
    grid->HandleNeeded();
    grid->LayoutChanged();
    ActivateForm(form.get());
    grid->SetFocus();
    Settle();
    grid->GridController()->SetFocusedRowAndCell(multi, 0);
    GridKey(grid, Qt::Key_Right);
    GridKey(grid, Qt::Key_Right);
    return Shot(grid, 2);
}

// What the screen shows of the windows that stand, each at its place (the later ones over the
// earlier), around the pointer's place: a cross marks it.
QImage OnTheScreen(const std::vector<QWidget*>& windows, const TPoint& pointer)
{
    Settle();
    // Every window is grabbed before the picture is painted: a grab paints the window.
    struct Shown {
        QPoint at;
        QImage image;
        qreal opacity;
    };
    std::vector<Shown> shown;
    QRect area;
    for (QWidget* w : windows)
        if (w && w->isVisible()) {
            const QPoint at = w->mapToGlobal(QPoint(0, 0));
            shown.push_back({at, w->grab().toImage(), w->windowOpacity()});
            area |= QRect(at, w->size());
        }
    if (area.isEmpty())
        return {};
    area.adjust(-4, -4, 4, 4);
    // Opaque: the windows' pictures are drawn as the screen shows them, whatever their alpha says.
    QImage screen(area.size(), QImage::Format_RGB32);
    screen.fill(QColor(90, 110, 130));
    QPainter p(&screen);
    for (const Shown& w : shown) {
        p.setOpacity(w.opacity);   // a translucent window lets what stands under it through
        p.drawImage(w.at - area.topLeft(), w.image);
    }
    p.setOpacity(1);
    const QPoint at = QPoint(pointer.X, pointer.Y) - area.topLeft();
    p.setPen(QPen(Qt::red, 1));
    p.drawLine(at - QPoint(6, 0), at + QPoint(6, 0));
    p.drawLine(at - QPoint(0, 6), at + QPoint(0, 6));
    return screen;
}

// A row dragged out of the customization form's list and held over the grid, the drag's start
// doing `onStart` (nothing: the row's header floats under the pointer): the grid's form, the
// customization form and the drag's feedback where the screen shows them; `note` says whether the
// grid drags and its picture floats.
QImage RowDraggedOutOfTheList(const std::function<void(TcxVerticalGrid*)>& onStart, QString* note)
{
    FormPtr form = Form(260, 150);
    auto* grid = new TcxVerticalGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(4, 4, 250, 140);
    grid->OptionsView()->SetRowHeaderWidth(110);
    AddSampleRows(grid, false);
    auto* hidden = grid->Add<TcxEditorRow>();
    hidden->Properties()->SetCaption("电压 Voltage");
    hidden->SetVisible(false);
    grid->HandleNeeded();
    grid->LayoutChanged();
    grid->Customizing()->SetVisible(true);
    Settle(8);
    bool started = false;
    grid->OnStartDrag = [&](rtl::TObject*, TDragObject*&) {
        if (!std::exchange(started, true) && onStart)
            onStart(grid);
    };
    auto& system = static_cast<vcl::FixedSystemFacade&>(vcl::System());
    const auto mouse = [&system](UINT msg, const TPoint& at, unsigned keys) {
        system.SetCursorPos(at);
        vcl::input::InjectMouse(msg, at, keys);
        Settle();
    };
    TcxVerticalGridItemsCustomizeListBox* list = grid->Customizing()->RowList();
    const TPoint press = list->ClientToScreen({30, 6});
    system.ticks += 1000;
    mouse(WM_LBUTTONDOWN, press, MK_LBUTTON);
    mouse(WM_MOUSEMOVE, {press.X, press.Y + 12}, MK_LBUTTON);
    // Over the grid, near the top of its third row.
    TcxCustomRowViewInfo* third = grid->ViewInfo()->GetRowViewInfo(grid->Rows()->GetRow(2));
    const TPoint over = grid->ClientToScreen({60, third ? third->RowRect.Top + 2 : 40});
    mouse(WM_MOUSEMOVE, {(press.X + over.X) / 2, (press.Y + over.Y) / 2}, MK_LBUTTON);
    mouse(WM_MOUSEMOVE, over, MK_LBUTTON);
    std::vector<QWidget*> windows = {form->Peer()};
    if (TcxVerticalGridCustomizationForm* c = grid->Customizing()->Form(); c && c->Visible())
        windows.push_back(c->Peer());
    // Over them, the drag's feedback windows that show (its floating picture).
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* peer = dynamic_cast<vcl::TWidgetPeer*>(w); peer && dynamic_cast<TcxCustomDragImage*>(peer->Control()))
            windows.push_back(w);
    const bool dragging = grid->Dragging();
    const bool picture = cxDragImageHelper() && cxDragImageHelper()->FloatingImage() &&
                         cxDragImageHelper()->FloatingImage()->Visible();
    *note = QString("grid drags: %1, floating picture: %2").arg(dragging ? "yes" : "no", picture ? "yes" : "no");
    QImage shot = OnTheScreen(windows, over);
    // Let go where nothing takes the row.
    vcl::input::CancelMouseMode();
    mouse(WM_LBUTTONUP, over, 0);
    grid->OnStartDrag = nullptr;
    grid->Customizing()->SetVisible(false);
    Settle();
    return shot;
}

} // namespace

void GridSheets(Output& out)
{
    {
        Sheet sheet("Editors as vertical-grid cells", CellStates);
        CellRows(true, sheet);
        CellRows(false, sheet);
        out.Save(sheet, "grid-cells.png");
    }
    {
        Sheet sheet("Cell (left) and its open editor (right), 4x", {"cell", "editor open"});
        CellAgainstEditor(sheet);
        out.Save(sheet, "grid-cell-vs-editor.png");
    }
    {
        Sheet sheet("Vertical grid layouts");
        sheet.Wide("single record, dotNet", UnboundLayout(psdotNet, ulsSingleRecordView, 300, 150));
        sheet.Wide("single record, Delphi", UnboundLayout(psDelphi, ulsSingleRecordView, 300, 150));
        sheet.Wide("bands", UnboundLayout(psdotNet, ulsBandsView, 520, 70));
        sheet.Wide("multi-record, interval 0", Layout(lsMultiRecordView, 0, 560, 140, true));
        sheet.Wide("multi-record, interval 6", Layout(lsMultiRecordView, 6, 560, 140, true));
        sheet.Wide("multi-record, interval 6, 4x", Zoom(Layout(lsMultiRecordView, 6, 280, 80, false), 4));
        out.Save(sheet, "grid-layouts.png");
    }
    {
        Sheet sheet("Vertical grid moved by keys");
        sheet.Wide("multi-record, Right, Right", MovedByKeys(false));
        sheet.Wide("multi-record, typed \"cr\"", MovedByKeys(true));
        sheet.Wide("multi-editor row, Right, Right", MultiEditorMoved());
        out.Save(sheet, "grid-keys.png");
    }
    {
        Sheet sheet("Vertical grid: a row dragged out of the customization form onto the grid");
        const std::vector<std::pair<QString, std::function<void(TcxVerticalGrid*)>>> starts = {
            {"its start does nothing", {}},
            {"its start adds a row (the list laid out anew)",
             [](TcxVerticalGrid* g) { g->Add<TcxEditorRow>()->Properties()->SetCaption("能量 Energy"); }},
            {"its start closes the customization form",
             [](TcxVerticalGrid* g) { g->Customizing()->SetVisible(false); }},
        };
        for (const auto& [label, start] : starts) {
            QString note;
            const QImage shot = RowDraggedOutOfTheList(start, &note);
            sheet.Wide(label + ": " + note, shot);
        }
        out.Save(sheet, "grid-drag.png");
    }
}

} // namespace gallery
