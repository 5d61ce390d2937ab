/*
 * Drives forms and controls through the states a user could bring about, then returns pictures of
 * the result as QImage. A caller usually makes a form with NewForm, puts controls on it, moves
 * focus or pointer, and takes a shot; these steps settle the event queues first or last, so a
 * picture shows finished painting and not work still queued. Coordinates pass through the screen,
 * because a control may sit several parents deep. The second half is a table of editor kinds, each
 * with the means to build, set up and fill one editor, made once on first use and shared by its
 * readers.
 */
#include "GalleryStage.h"
#include "GallerySheet.h"

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/Peer.h"
#include "toolkit/editors/cxBlobEdit.h"
#include "toolkit/editors/cxButtonEdit.h"
#include "toolkit/editors/cxCalcEdit.h"
#include "toolkit/editors/cxCheckBox.h"
#include "toolkit/editors/cxCurrencyEdit.h"
#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxHyperLinkEdit.h"
#include "toolkit/editors/cxImage.h"
#include "toolkit/editors/cxImageComboBox.h"
#include "toolkit/editors/cxMRUEdit.h"
#include "toolkit/editors/cxMaskEdit.h"
#include "toolkit/editors/cxMemo.h"
#include "toolkit/editors/cxRadioGroup.h"
#include "toolkit/editors/cxSpinEdit.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/editors/cxTimeEdit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

namespace gallery {

using namespace cx;

void Settle(int rounds)
{
    // One round may not be enough: handling a Qt event can post a message, and handling that
    // message can post an event or a deferred deletion. Repeating all three steps lets such chains
    // run out.
    for (int i = 0; i < rounds; ++i) {
        // The 5 is a limit in milliseconds, so a form that keeps producing events cannot hold the
        // loop here.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Qt leaves deleteLater objects alone in a plain processEvents call made outside a running
        // event loop, so they are asked for by name. Without this, closed windows would stay alive
        // between pictures.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        vcl::DrainPostedMessages();
    }
}

bool ActivateForm(TForm* form)
{
    form->Show();
    QWidget* w = form->Peer();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    // Activation arrives through the queues, so it is polled. The limit of 50 rounds means a form
    // that does not become active ends in a false result and not in a hang.
    for (int i = 0; i < 50 && !form->Active(); ++i)
        Settle(1);
    return form->Active();
}

TForm* NewForm(int width, int height, TColor color)
{
    // The form has no owner and is not deleted here, so its lifetime is left to the caller.
    auto* form = new TForm(nullptr);
    form->SetBounds(20, 20, width, height);
    form->SetColor(color);
    ActivateForm(form);
    return form;
}

QImage Grab(TWinControl* form, const TRect& r)
{
    // Runs pending layout and paint work first; a property set just before the call would
    // otherwise be absent from the picture.
    Settle();
    // TRect holds edges while QRect takes a corner and a size, hence Width and Height for the last
    // two arguments.
    return form->Peer()->grab(QRect(r.Left, r.Top, r.Width(), r.Height())).toImage();
}

QImage Shot(TControl* control, int margin)
{
    TWinControl* form = control->Parent();
    // Climbs to the outermost parent, since grabbing that window also catches what its other
    // children draw around the control.
    while (form && form->Parent())
        form = form->Parent();
    // A control without a parent, a form included, gives a null image, which a sheet shows as an
    // empty cell. ShotWindow is the call for top-level windows.
    if (!form)
        return {};
    // Going by way of the screen gives the position within the form however deeply the control is
    // nested. With the control at (10, 20), sized 100 by 21, and a margin of 3, the rectangle is
    // {7, 17, 113, 44}, a picture of 106 by 27.
    const TPoint at = form->ScreenToClient(control->ClientToScreen({0, 0}));
    return Grab(form, {at.X - margin, at.Y - margin, at.X + control->Width() + margin, at.Y + control->Height() + margin});
}

QImage ShotWindow(TWinControl* window)
{
    Settle();
    return window->Peer()->grab().toImage();
}

void Hover(TControl* control, int x, int y)
{
    const TPoint p = control->ClientToScreen({x, y});
    // The system cursor is moved before the message is injected, so code that reacts to the
    // message and asks where the pointer is gets the same point that the message carries.
    vcl::System().SetCursorPos(p);
    vcl::input::InjectMouse(WM_MOUSEMOVE, p, 0);
    Settle();
}

void Unhover(TForm* form)
{
    // A spot two pixels in from the lower right corner, (298, 198) in a client area of 300 by 200.
    // It still lies on the form, so the form gets the move; a layout must keep controls away from
    // that corner for this to count as off them all.
    const TPoint p = form->ClientToScreen({form->ClientWidth() - 2, form->ClientHeight() - 2});
    vcl::System().SetCursorPos(p);
    vcl::input::InjectMouse(WM_MOUSEMOVE, p, 0);
    Settle();
}

void Focus(TWinControl* control)
{
    // An editor may be a container around a separate text field, and the field is what a click
    // would focus. The inner control is taken only when it is visible and has a width; otherwise
    // the editor itself stays the target.
    TWinControl* target = control;
    if (auto* edit = dynamic_cast<TcxCustomEdit*>(control); edit && edit->HasInnerEdit()) {
        TWinControl* inner = edit->InnerEdit()->GetControl();
        if (inner->Visible() && inner->Width() > 0)
            target = inner;
    }
    // A control that cannot take the focus is passed over silently, leaving the focus where it
    // was.
    if (target->CanFocus())
        target->SetFocus();
    Settle();
}

void Output::Save(const Sheet& sheet, const QString& name)
{
    if (dir.isEmpty()) {
        sheet.Render();   // checking only: drawn, not written
        return;
    }
    // Only names of files that were really written are recorded, so a failed save shows up as a
    // missing entry and nowhere else.
    if (sheet.Save(dir, name))
        written.push_back(QDir(dir).filePath(name));
}

// ---- the kinds -------------------------------------------------------------------------------

const std::vector<std::pair<TcxLookAndFeelKind, const char*>> LookAndFeelKinds = {
    {lfFlat, "Flat"}, {lfStandard, "Standard"}, {lfUltraFlat, "UltraFlat"}, {lfOffice11, "Office11"}};
// A const at namespace scope is private to its file unless declared extern before; the header's
// declarations give these tables external linkage, so the include above must stay. They are filled
// during static initialisation and should not be read from another file's static initialisers.
const std::vector<std::pair<TcxEditBorderStyle, const char*>> BorderStyles = {
    {ebsNone, "None"}, {ebsSingle, "Single"}, {ebsThick, "Thick"}, {ebsFlat, "Flat"},
    {ebs3D, "3D"},     {ebsUltraFlat, "UltraFlat"}, {ebsOffice11, "Office11"}};
const std::vector<std::pair<TcxEditButtonStyle, const char*>> ButtonStyles = {
    {btsDefault, "Default"}, {bts3D, "3D"},           {btsFlat, "Flat"},         {btsSimple, "Simple"},
    {btsHotFlat, "HotFlat"}, {btsUltraFlat, "UltraFlat"}, {btsOffice11, "Office11"}};

namespace {

// Wraps a constructor in a function object, so a table entry can build its editor without the
// caller knowing the class. The owner goes straight to the editor's constructor.
template <class E>
std::function<TcxCustomEdit*(TComponent*)> Make()
{
    return [](TComponent* owner) -> TcxCustomEdit* { return new E(owner); };
}

template <class P>
TcxCustomEditPropertiesClass Props()
{
    return TcxCustomEditPropertiesClass::Of<P>();
}

rtl::Variant Text(bool zh, const char* chinese, const char* latin) { return rtl::Variant(std::string(zh ? chinese : latin)); }

// Three coloured squares with a white mark, for the image combo box.
TCustomImageList* SampleImages()
{
    // Built on the first call and not deleted here, so the same pointer can serve every image
    // combo for the rest of the run.
    static TCustomImageList* images = [] {
        auto* list = new TCustomImageList(nullptr);
        list->SetWidth(16);
        list->SetHeight(16);
        for (TColor c : {clRed, clGreen, clBlue}) {
            TBitmap b;
            b.SetSize(16, 16);
            b.Canvas()->Brush()->SetColor(c);
            b.Canvas()->FillRect({0, 0, 16, 16});
            b.Canvas()->Brush()->SetColor(clWhite);
            // A white square of 6 by 6 with 5 pixels of colour on each side: 5 + 6 + 5 = 16.
            b.Canvas()->FillRect({5, 5, 11, 11});
            list->Add(&b, nullptr);
        }
        return list;
    }();
    return images;
}

// A small picture as an image editor's value: a gradient with a frame.
rtl::Variant SamplePicture()
{
    TPicture picture;
    TBitmap* b = picture.Bitmap();
    b->SetSize(40, 30);
    // One fill per pixel row. TColor keeps blue in the high byte and red in the low one: blue
    // falls from 220 to 75 and red rises from 40 to 214 as y goes from 0 to 29, with green fixed
    // at 120. Each channel stays within 0 to 255; a taller picture with the same steps would spill
    // into its neighbour.
    for (int y = 0; y < 30; ++y) {
        b->Canvas()->Brush()->SetColor(TColor((220 - y * 5) << 16 | 120 << 8 | (40 + y * 6)));
        b->Canvas()->FillRect({0, y, 40, y + 1});
    }
    b->Canvas()->Brush()->SetColor(clYellow);
    // A square of 12 by 12 in the middle, 14 columns from either side and 9 rows from top and
    // bottom.
    b->Canvas()->FillRect({14, 9, 26, 21});
    return rtl::Variant(SavePicture(&picture));
}

void ImageComboItems(TcxCustomEditProperties* p, bool)
{
    // The cast is unchecked, so this may be given only the properties of an image combo box.
    auto* ip = static_cast<TcxCustomImageComboBoxProperties*>(p);
    ip->SetImages(SampleImages());
    const char* texts[][2] = {{"电表", "Meter"}, {"集中器", "Concentrator"}, {"采集器", "Collector"}};
    // Values run from 1 while image indexes run from 0, so value 2 is the concentrator with the
    // green square. The kinds below use values 2 and 3, which both exist here.
    for (int i = 0; i < 3; ++i) {
        TcxImageComboBoxItem* item = ip->Items()->Add();
        item->SetValue(rtl::Variant(i + 1));
        item->SetDescription(std::string(texts[i][0]) + " " + texts[i][1]);
        item->SetImageIndex(i);
    }
}

// Entries are filled by position, in the order of Kind's fields; trailing ones left out take the
// defaults "String", 21 and false. A nullptr setup becomes an empty function, which must be tested
// before it is called. Each setup casts the properties it gets without a check, so its cast must
// fit the properties class named in the same entry.
std::vector<Kind> MakeKinds()
{
    std::vector<Kind> k;
    k.push_back({"TextEdit", Props<TcxTextEditProperties>(), Make<TcxTextEdit>(), nullptr,
                 [](bool zh) { return Text(zh, "电能表 第0012号", "Meter No. 0012"); }});
    k.push_back({"TextEdit password", Props<TcxTextEditProperties>(), Make<TcxTextEdit>(),
                 [](TcxCustomEditProperties* p) { static_cast<TcxTextEditProperties*>(p)->SetEchoMode(eemPassword); },
                 [](bool zh) { return Text(zh, "密码123", "secret1"); }});
    k.push_back({"TextEdit no edit (HideCursor)", Props<TcxTextEditProperties>(), Make<TcxTextEdit>(),
                 [](TcxCustomEditProperties* p) { static_cast<TcxTextEditProperties*>(p)->SetHideCursor(true); },
                 [](bool zh) { return Text(zh, "只读显示 获得焦点", "Shown, not typed"); }});
    // The value has two lines, so the height is 44 in place of the default 21.
    k.push_back({"Memo", Props<TcxMemoProperties>(), Make<TcxMemo>(), nullptr,
                 [](bool zh) { return Text(zh, "第一行 集中器\r\n第二行 采集器", "First line\r\nSecond line"); },
                 "String", 44});
    k.push_back({"HyperLinkEdit", Props<TcxHyperLinkEditProperties>(), Make<TcxHyperLinkEdit>(), nullptr,
                 [](bool zh) { return Text(zh, "http://电表.cn/读数", "http://example.com/read"); }});
    k.push_back({"CurrencyEdit", Props<TcxCurrencyEditProperties>(), Make<TcxCurrencyEdit>(), nullptr,
                 [](bool) { return rtl::Variant(1234.5); }, "Currency"});
    k.push_back({"MaskEdit", Props<TcxMaskEditProperties>(), Make<TcxMaskEdit>(),
                 [](TcxCustomEditProperties* p) {
                     auto* m = static_cast<TcxMaskEditProperties*>(p);
                     m->SetMaskKind(emkStandard);
                     // The parts between semicolons are the mask, whether literals are kept in the
                     // value, and the blank character. The 1 keeps them, which is why the value
                     // below has its hyphen.
                     m->SetEditMask("000-0000;1;_");
                 },
                 [](bool) { return rtl::Variant(std::string("123-4567")); }});
    k.push_back({"ButtonEdit", Props<TcxButtonEditProperties>(), Make<TcxButtonEdit>(), nullptr,
                 [](bool zh) { return Text(zh, "选择地址", "Pick address"); }});
    k.push_back({"SpinEdit", Props<TcxSpinEditProperties>(), Make<TcxSpinEdit>(), nullptr,
                 [](bool) { return rtl::Variant(1250); }, "Integer"});
    // A time alone is a fraction of a day, about 0.4377 for 10:30:15.
    k.push_back({"TimeEdit", Props<TcxTimeEditProperties>(), Make<TcxTimeEdit>(), nullptr,
                 [](bool) { return rtl::Variant::FromDate(rtl::EncodeTime(10, 30, 15, 0)); }, "DateTime"});
    // Both values are entries of the list, so the editor shows a real choice in either language.
    // The type and height repeat their defaults only because dropDown comes after them.
    k.push_back({"ComboBox", Props<TcxComboBoxProperties>(), Make<TcxComboBox>(),
                 [](TcxCustomEditProperties* p) {
                     static_cast<TcxComboBoxProperties*>(p)->SetItems(
                         {"电表 Meter", "集中器 Concentrator", "采集器 Collector", "载波模块 Carrier"});
                 },
                 [](bool zh) { return Text(zh, "集中器 Concentrator", "采集器 Collector"); }, "String", 21, true});
    // A fixed list whose rows and edit area the program draws: a coloured mark before the text.
    k.push_back({"ComboBox owner-drawn", Props<TcxComboBoxProperties>(), Make<TcxComboBox>(),
                 [](TcxCustomEditProperties* p) {
                     auto* c = static_cast<TcxComboBoxProperties*>(p);
                     c->SetItems({"电表 Meter", "集中器 Concentrator", "采集器 Collector", "载波模块 Carrier"});
                     c->SetDropDownListStyle(lsFixedList);
                     // The handler carries its own copy of the texts, so a change to the items
                     // above must be made here too, in the same order.
                     c->OnDrawItem = [](TcxCustomComboBox*, TcxCanvas* canvas, int index, const TRect& r,
                                        TOwnerDrawState) {
                         static const TColor marks[] = {clRed, clGreen, clBlue, clFuchsia};
                         // Read before anything is painted and put back after the mark, so the
                         // text is drawn with the row's own brush colour whatever the fills left
                         // behind.
                         const TColor background = canvas->GetBrush()->GetColor();
                         canvas->FillRect(r, background);
                         // In a row 21 high the mark is 15 pixels square with 3 above and below;
                         // it spans Left + 2 to Left + 17 and the text starts at Left + 21. The
                         // minimum of 4 takes over in rows lower than 10.
                         const int side = std::max(4, r.Height() - 6);
                         const int top = r.Top + (r.Height() - side) / 2;
                         // The mask keeps the subscript within the four entries for any index: 4
                         // gives 0, and -1 gives 3.
                         canvas->FillRect({r.Left + 2, top, r.Left + 2 + side, top + side}, marks[index & 3]);
                         canvas->GetBrush()->SetColor(background);
                         static const char* texts[] = {"电表 Meter", "集中器 Concentrator", "采集器 Collector",
                                                       "载波模块 Carrier"};
                         canvas->DrawTexT(texts[index & 3], {r.Left + side + 6, r.Top, r.Right, r.Bottom},
                                          cxtfLeft | cxtfVCenter | cxtfSingleLine);
                     };
                 },
                 [](bool zh) { return Text(zh, "集中器 Concentrator", "采集器 Collector"); }, "String", 21, true});
    k.push_back({"ComboBox fixed list", Props<TcxComboBoxProperties>(), Make<TcxComboBox>(),
                 [](TcxCustomEditProperties* p) {
                     auto* c = static_cast<TcxComboBoxProperties*>(p);
                     c->SetItems({"电表 Meter", "集中器 Concentrator", "采集器 Collector"});
                     c->SetDropDownListStyle(lsFixedList);
                 },
                 [](bool zh) { return Text(zh, "集中器 Concentrator", "采集器 Collector"); }, "String", 21, true});
    k.push_back({"PopupEdit", Props<TcxPopupEditProperties>(), Make<TcxPopupEdit>(), nullptr,
                 [](bool zh) { return Text(zh, "弹出内容", "Popup text"); }});
    // The Latin value is an entry of the list; the Chinese one is not, so it shows text from
    // outside the list.
    k.push_back({"MRUEdit", Props<TcxMRUEditProperties>(), Make<TcxMRUEdit>(),
                 [](TcxCustomEditProperties* p) {
                     static_cast<TcxMRUEditProperties*>(p)->SetItems({"COM3", "COM4", "/dev/ttyUSB0"});
                 },
                 [](bool zh) { return Text(zh, "串口 COM3", "COM3"); }, "String", 21, true});
    k.push_back({"ImageComboBox", Props<TcxImageComboBoxProperties>(), Make<TcxImageComboBox>(),
                 [](TcxCustomEditProperties* p) { ImageComboItems(p, true); },
                 [](bool zh) { return rtl::Variant(zh ? 2 : 3); }, "Integer", 21, true});
    // Descriptions that wrap in the list: rows of their own heights.
    k.push_back({"ImageComboBox multi-line", Props<TcxImageComboBoxProperties>(), Make<TcxImageComboBox>(),
                 [](TcxCustomEditProperties* p) {
                     ImageComboItems(p, true);
                     auto* ip = static_cast<TcxCustomImageComboBoxProperties*>(p);
                     // Must follow ImageComboItems, which creates the item. Index 1 is the entry
                     // with value 2; only its text is long, so its row can differ in height from
                     // the others.
                     ip->Items()->Items(1)->SetDescription("集中器 Concentrator: 二号 载波 通道 上行 下行 抄表 路由 中继");
                     ip->SetMultiLineText(true);
                 },
                 [](bool zh) { return rtl::Variant(zh ? 2 : 3); }, "Integer", 21, true});
    k.push_back({"ImageComboBox edit list", Props<TcxImageComboBoxProperties>(), Make<TcxImageComboBox>(),
                 [](TcxCustomEditProperties* p) {
                     ImageComboItems(p, true);
                     static_cast<TcxImageComboBoxProperties*>(p)->SetDropDownListStyle(lsEditList);
                 },
                 [](bool zh) { return rtl::Variant(zh ? 2 : 3); }, "Integer", 21, true});
    // One entry per paint style. The style is copied into the lambda because setup runs long after
    // the loop variable is gone.
    for (const auto& paint : {std::pair{bpsIcon, "BlobEdit icon"}, std::pair{bpsDefault, "BlobEdit default"},
                              std::pair{bpsText, "BlobEdit first line"}})
        k.push_back({paint.second, Props<TcxBlobEditProperties>(), Make<TcxBlobEdit>(),
                     [style = paint.first](TcxCustomEditProperties* p) {
                         auto* b = static_cast<TcxBlobEditProperties*>(p);
                         b->SetBlobEditKind(bekMemo);
                         b->SetBlobPaintStyle(style);
                     },
                     [](bool zh) { return Text(zh, "第一行 备注\r\n第二行", "First line of the note\r\nsecond"); },
                     "String", 21, true});
    // The picture travels as the string value that SavePicture produced; the height of 44 leaves
    // room for its 30 rows.
    k.push_back({"Image", Props<TcxImageProperties>(), Make<TcxImage>(), nullptr,
                 [](bool) { return SamplePicture(); }, "String", 44});
    k.push_back({"CalcEdit", Props<TcxCalcEditProperties>(), Make<TcxCalcEdit>(), nullptr,
                 [](bool) { return rtl::Variant(3.14159); }, "Float", 21, true});
    k.push_back({"DateEdit", Props<TcxDateEditProperties>(), Make<TcxDateEdit>(), nullptr,
                 [](bool) { return rtl::Variant::FromDate(rtl::EncodeDate(2024, 3, 13)); }, "DateTime", 21, true});
    // Dates count whole days and times are fractions of one, so adding the two gives a single
    // moment.
    k.push_back({"DateEdit date and time", Props<TcxDateEditProperties>(), Make<TcxDateEdit>(),
                 [](TcxCustomEditProperties* p) { static_cast<TcxDateEditProperties*>(p)->SetKind(ckDateTime); },
                 [](bool) { return rtl::Variant::FromDate(rtl::EncodeDate(2024, 3, 13) + rtl::EncodeTime(14, 30, 0, 0)); },
                 "DateTime", 21, true});
    k.push_back({"CheckBox", Props<TcxCheckBoxProperties>(), Make<TcxCheckBox>(), nullptr,
                 [](bool) { return rtl::Variant(true); }, "Boolean"});
    // The item values equal their positions, so 2 selects the third item and 1 the second. Four
    // items in two columns need more height than one line.
    k.push_back({"RadioGroup", Props<TcxRadioGroupProperties>(), Make<TcxRadioGroup>(),
                 [](TcxCustomEditProperties* p) {
                     auto* r = static_cast<TcxRadioGroupProperties*>(p);
                     r->SetColumns(2);
                     r->AddItem("97规约 1997", rtl::Variant(0));
                     r->AddItem("07规约 2007", rtl::Variant(1));
                     r->AddItem("上海规约", rtl::Variant(2));
                     r->AddItem("BNC规约", rtl::Variant(3));
                 },
                 [](bool zh) { return rtl::Variant(zh ? 2 : 1); }, "Integer", 64});
    return k;
}

} // namespace

const std::vector<Kind>& Kinds()
{
    // Built on the first call, not at program start, so it does not depend on the order in which
    // files initialise their statics. The reference stays valid until exit.
    static const std::vector<Kind> kinds = MakeKinds();
    return kinds;
}

} // namespace gallery
