// The memo: its settings and cell text, its view data, the inner memo with the text family's
// input roads, the control's keys and layout, the filter helper and the unit's start-up.
#include "toolkit/editors/cxMemo.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/EditBox.h"
#include "toolkit/editors/cxEditConsts.h"

namespace cx {

namespace {
constexpr unsigned kWordBreak = 0x100, kNoClip = 0x400, kEditControl = 0x4000, kExpandTabs = 0x20000,
                   kPreventLeft = 0x40000;
constexpr int kCellTextLimit = 250;
} // namespace

// ---- unit routines ---------------------------------------------------------------------------------

void ExtractFirstLine(std::u16string& text, int maxLength)
{
    // A maxLength of zero or below, or one not below the length, falls back to the whole length,
    // so limit never exceeds text.size() and the resize below can only shrink the text.
    const std::size_t limit =
        maxLength <= 0 || std::size_t(maxLength) >= text.size() ? text.size() : std::size_t(maxLength);
    const std::size_t br = text.find_first_of(u"\r\n");
    // The nearer of the two cuts wins. With maxLength 250, "ab\r\ncd" has its break at index 2 and
    // becomes "ab"; with maxLength 1 it becomes "a". A text that starts with a break becomes
    // empty.
    text.resize(std::min(limit, br == std::u16string::npos ? text.size() : br));
}

std::u16string NormalizeMemoLineBreaks(const std::u16string& text)
{
    std::u16string out;
    // The few spare characters let a text with a handful of lone breaks grow without a second
    // allocation.
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // The last character sees 0 as its neighbour, so a closing CR or LF is handled as a lone
        // break.
        const char16_t next = i + 1 < text.size() ? text[i + 1] : 0;
        if ((c == u'\r' && next == u'\n') || (c == u'\n' && next == u'\r')) {
            // CR LF is one break; LF CR is two.
            out += c == u'\r' ? u"\r\n" : u"\r\n\r\n";
            // The pair's second half is already written, so it must be skipped or it would count
            // as one more break. "a\n\rb" becomes "a\r\n\r\nb", and "a\r\nb" comes out unchanged.
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            out += u"\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// ---- properties --------------------------------------------------------------------------------------

TcxCustomMemoProperties::TcxCustomMemoProperties(TPersistent* owner) : TcxCustomTextEditProperties(owner)
{
    Alignment()->SetVert(taTopJustify);
    SetAutoSelect(false);
}

// Takes over the memo's own settings after the inherited ones. A source that is not a memo's
// properties goes to the base alone, and the five memo settings here keep their values.
void TcxCustomMemoProperties::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TcxCustomMemoProperties*>(source);
    if (!s)
        return TcxCustomTextEditProperties::Assign(source);
    // Each setter that changes a value calls Changed; the update bracket holds the whole copy
    // together, so BeginUpdate and EndUpdate must stay paired around it.
    BeginUpdate();
    TcxCustomTextEditProperties::Assign(source);
    SetScrollBars(s->scrollBars_);
    SetVisibleLineCount(s->visibleLineCount_);
    SetWantReturns(s->wantReturns_);
    SetWantTabs(s->wantTabs_);
    SetWordWrap(s->wordWrap_);
    EndUpdate();
}

void TcxCustomMemoProperties::SetScrollBars(TScrollStyle value) { Set(scrollBars_, value); }
// Negative counts are stored as 0, which the view data and PropertiesChanged read as "no fixed
// number of lines".
void TcxCustomMemoProperties::SetVisibleLineCount(int value) { Set(visibleLineCount_, std::max(value, 0)); }
void TcxCustomMemoProperties::SetWantReturns(bool value) { Set(wantReturns_, value); }
void TcxCustomMemoProperties::SetWantTabs(bool value) { Set(wantTabs_, value); }
void TcxCustomMemoProperties::SetWordWrap(bool value) { Set(wordWrap_, value); }

std::u16string TcxCustomMemoProperties::GetDisplayText(const Variant& editValue, bool fullText, bool isInplace)
{
    // The base is always asked for the full text, because the cut to a cell's first line is made
    // here, by the memo's own rule, and only when fullText is false.
    std::u16string text = TcxCustomTextEditProperties::GetDisplayText(editValue, true, isInplace);
    if (!fullText)
        ExtractFirstLine(text, kCellTextLimit);
    return text;
}

TcxCustomEditViewDataClass TcxCustomMemoProperties::GetViewDataClass() const
{
    return TcxCustomEditViewDataClass::Of<TcxCustomMemoViewData>();
}

TcxCustomEditViewInfoClass TcxCustomMemoProperties::GetViewInfoClass() const
{
    return TcxCustomEditViewInfoClass::Of<TcxCustomMemoViewInfo>();
}

const TClassMeta* TcxCustomMemoProperties::GetContainerClass() const { return TcxCustomEditClass::Of<TcxMemo>().Meta(); }

// ---- view data -----------------------------------------------------------------------------------------

unsigned TcxCustomMemoViewData::GetDrawTextFlags()
{
    TcxCustomMemoProperties* p = MemoProperties();
    unsigned flags = kEditControl | kPreventLeft | kNoClip;
    // Wrapping gives way to a horizontal scroll bar: with ssHorizontal or ssBoth the lines are
    // drawn unbroken even if WordWrap is set. Tabs are expanded only together with wrapping.
    if (p->WordWrap() && p->ScrollBars() != ssHorizontal && p->ScrollBars() != ssBoth)
        flags |= kWordBreak | kExpandTabs;
    static const unsigned horz[] = {0, 2, 1};   // left, right, centre
    return flags | horz[p->Alignment()->Horz()];
}

TRect TcxCustomMemoViewData::GetDrawTextOffset() { return EditContentDefaultOffsets[IsInplace() ? 1 : 0]; }

// The space the text offsets take on both sides, summed per axis. It uses the same offsets as
// drawing, so measured and drawn text agree.
TSize TcxCustomMemoViewData::GetEditContentSizeCorrection()
{
    const TRect o = GetDrawTextOffset();
    return {o.Left + o.Right, o.Top + o.Bottom};
}

// A fixed VisibleLineCount overrides the inherited maximum; 0 leaves the decision to the base.
int TcxCustomMemoViewData::GetMaxLineCount()
{
    const int lines = MemoProperties()->VisibleLineCount();
    return lines > 0 ? lines : TcxCustomTextEditViewData::GetMaxLineCount();
}

TSize TcxCustomMemoViewData::InternalGetEditConstantPartSize(TcxCanvas* canvas, bool isInplace,
                                                             const TcxEditSizeProperties& sizeProperties,
                                                             TSize& minContentSize, TcxCustomEditViewInfo* viewInfo)
{
    // The base runs first because it may fill minContentSize too; the memo then replaces only the
    // height, and only when a line count is set.
    TSize size = TcxCustomTextEditViewData::InternalGetEditConstantPartSize(canvas, isInplace, sizeProperties,
                                                                            minContentSize, viewInfo);
    if (const int lines = MemoProperties()->VisibleLineCount(); lines > 0) {
        // TextHeight measures with the canvas's current font, so the style's font has to be
        // selected first.
        canvas->SetFont(GetStyle()->GetVisibleFont());
        // With 3 lines, a text height of 13 and offsets that add up to 4, the minimum content
        // height is 4 + 3 * 13 = 43.
        minContentSize.cy = GetEditContentSizeCorrection().cy + lines * canvas->TextHeight("Zg");
    }
    return size;
}

TSize TcxCustomMemoViewData::InternalGetEditContentSize(TcxCanvas* canvas, const Variant& value,
                                                        const TcxEditSizeProperties& sizeProperties)
{
    // Measures the full text, not the first line a cell shows, with the same flags drawing uses,
    // so that wrapping counts in the size.
    const std::string text = Utf16ToUtf8(TextProperties()->GetDisplayText(value, true, IsInplace()));
    return GetTextEditContentSize(canvas, this, text, GetDrawTextFlags(), sizeProperties,
                                  MemoProperties()->VisibleLineCount(), true);
}

// ---- inner memo helper --------------------------------------------------------------------------------

TAlignment TcxCustomInnerMemoHelper::GetAlignment() { return field_->Alignment; }
// The value is kept in the field even when there is no box yet; an existing box is told at once.
// Setting the same alignment again does nothing.
void TcxCustomInnerMemoHelper::SetAlignment(TAlignment value)
{
    if (field_->Alignment == value)
        return;
    field_->Alignment = value;
    if (field_->Box())
        field_->Box()->SetAlignment(value == taRightJustify ? ES_RIGHT : value == taCenter ? ES_CENTER : ES_LEFT);
}

// The index of the first character on the topmost visible line, or 0 while the memo has no box.
int TcxCustomInnerMemoHelper::GetFirstVisibleCharIndex()
{
    return field_->Box() ? field_->Box()->LineIndex(field_->Box()->FirstVisibleLine()) : 0;
}

// ---- inner memo -----------------------------------------------------------------------------------------

TcxCustomInnerMemo::TcxCustomInnerMemo(TComponent* owner) : TcxInnerControlMouseForwarder(owner)
{
    ControlStyle.Include(csDoubleClicks);
    SetBorderStyle(bsNone);
    SetCursor(crIBeam);
    SetExternalScrollBars(UsecxScrollBars());
    // Stays last: SetBounds ignores calls while this flag is set, so bounds that the settings
    // above might bring about have no effect.
    constructing_ = false;
}

// The result tells only whether the memo has a window. The state is converted either way, so a
// caller must check the result before using info.
bool TcxCustomInnerMemo::GetScrollBarInfo(TScrollBarKind kind, TcxScrollBarInfo& info)
{
    cxScrollBarStateToInfo(this, ScrollBarState(kind), info);
    return HandleAllocated();
}

bool TcxCustomInnerMemo::GetScrollInfo(TScrollBarKind kind, TcxScrollInfo& info)
{
    cxScrollBarStateToScrollInfo(ScrollBarState(kind), info);
    return HandleAllocated();
}

TcxCustomTextEdit* TcxCustomInnerMemo::Container() const { return dynamic_cast<TcxCustomTextEdit*>(Owner()); }

void TcxCustomInnerMemo::CreateWnd()
{
    TMemo::CreateWnd();
    // The helper hears of the window only after the platform memo has made it, so that it can work
    // on a live handle.
    helper_.WindowMade();
}

// Bounds that arrive during construction or under a lock are dropped, not remembered: after the
// last unlock the caller has to set them again.
void TcxCustomInnerMemo::SetBounds(int left, int top, int width, int height)
{
    if (constructing_ || boundsLock_ > 0)
        return;
    TMemo::SetBounds(left, top, width, height);
}

// Locks nest, and bounds are free again when the count is back at 0. An unlock without a matching
// lock is ignored, so the count never goes negative.
void TcxCustomInnerMemo::LockBounds(bool lock)
{
    if (lock)
        ++boundsLock_;
    else if (boundsLock_ > 0)
        --boundsLock_;
}

// Inside a text editor the container decides about focus; a memo with another owner answers for
// itself.
bool TcxCustomInnerMemo::CanFocus() const
{
    TcxCustomTextEdit* c = Container();
    return c ? c->CanFocus() : TMemo::CanFocus();
}

void TcxCustomInnerMemo::DragOver(TObject* source, int x, int y, TDragState state, bool& accept)
{
    TMemo::DragOver(source, x, y, state, accept);
    // Text drops can only add acceptance: what the inherited handling accepted stays accepted when
    // the source carries no text.
    if (AcceptsTextDrop(this, source))
        accept = true;
}

void TcxCustomInnerMemo::DragDrop(TObject* source, int x, int y)
{
    TMemo::DragDrop(source, x, y);
    DropTextInto(Container(), this, source, x, y);
}

void TcxCustomInnerMemo::Dispatch(TMessage& m)
{
    // A text set without a window tells no selection; a SelectAll asked before it ends with it.
    if (m.Msg == CM_TEXTCHANGED)
        helper_.TextChanged();
    // Without a container, or while it is being destroyed, the memo acts as a plain platform memo,
    // since the steps below all call into the container.
    TcxCustomTextEdit* c = Container();
    if (!c || c->IsDestroying())
        return TMemo::Dispatch(m);
    // The callback comes back to this method, so a message framed by the typing run still takes
    // the routes below. The later callbacks go straight to TMemo and do not come back.
    if (c->TypingRun().Frame(c, m, true, [this](TMessage& msg) { TcxCustomInnerMemo::Dispatch(msg); }))
        return;
    if (RouteFieldInput(c, this, m, [this](TMessage& msg) { TMemo::Dispatch(msg); }))
        return;
    switch (m.Msg) {
    case WM_GETDLGCODE:
        TMemo::Dispatch(m);
        m.Result |= DLGC_WANTCHARS;
        // Ctrl+Tab is left out of the claim even when tabs are wanted, which leaves a way to move
        // on by keyboard.
        if (c->TabsNeeded() && !KeyboardStateToShiftState().Contains(ssCtrl))
            m.Result |= DLGC_WANTTAB;
        // Esc belongs to the dialog (its Cancel button), never to a memo standing on it. A memo
        // editing a cell takes it: as every in-place editor, it gives the cell's value back and
        // closes, and only an Esc that changed nothing goes on to the form through its host.
        if (escapePending_ && !c->IsInplace())
            m.Result &= ~LRESULT(DLGC_WANTALLKEYS);
        return;
    case CN_KEYDOWN: {
        const bool escape = std::uint16_t(m.WParam) == VK_ESCAPE;
        // The flag holds only while this key is dispatched, for a WM_GETDLGCODE asked meanwhile.
        // The old value is put back instead of false, so a nested key message does not end the
        // outer one's state.
        const bool old = escapePending_;
        escapePending_ = escape;
        // The key may close a popup whose handlers free the editor, and this memo with it.
        const vcl::Alive self(this);
        TMemo::Dispatch(m);
        if (self)
            escapePending_ = old;
        return;
    }
    case WM_KEYDOWN: {
        TcxCustomInnerTextEditPrevState state;
        // The state has to be taken before the memo handles the key; the test below compares it
        // with the state afterwards to decide whether DoAfterKeyDown is called.
        SaveTextEditState(&helper_, true, state);
        // Cleared before the dispatch, so that a true value afterwards means it was set while this
        // key was handled; DoAfterKeyDown is then skipped.
        InternalUpdating = false;
        TMemo::Dispatch(m);
        c->SetScrollBarsParameters();
        // Up and Down always move inside the memo, even on its first or last line.
        const auto key = std::uint16_t(m.WParam);
        // A key of 0 means the handling consumed it, so nothing is left to pass on.
        if (key != 0 && key != VK_UP && key != VK_DOWN && !InternalUpdating && !CheckTextEditState(&helper_, state)) {
            std::uint16_t k = key;
            c->DoAfterKeyDown(k, KeyboardStateToShiftState());
        }
        return;
    }
    case WM_CHAR:
    case EM_REPLACESEL:
    case EM_SETSEL:
        RouteFieldTyping(c, &helper_, m, [this](TMessage& msg) { TMemo::Dispatch(msg); });
        return;
    case CN_COMMAND:
    case WM_SIZE: {
        // Scrolled, resized or changed: the container's bars follow (unless a change handler
        // freed the editor).
        const vcl::Alive alive(c);
        TMemo::Dispatch(m);
        // For WM_SIZE this word is no notification code; the test below accepts that message by
        // its number alone and reads the code only for commands.
        const std::uint16_t code = HiWord(m.WParam);
        if (alive &&
            (m.Msg == WM_SIZE || code == EN_VSCROLL || code == EN_HSCROLL || code == EN_CHANGE))
            c->SetScrollBarsParameters();
        return;
    }
    case WM_KILLFOCUS:
        TMemo::Dispatch(m);
        c->FocusChanged();
        return;
    default:
        TMemo::Dispatch(m);
    }
}

// The container may take a message before the platform default does. DefWndProc bypasses this step
// and goes directly to TMemo's handler.
void TcxCustomInnerMemo::DefaultHandler(TMessage& m)
{
    TcxCustomTextEdit* c = Container();
    if (c && c->InnerControlDefaultHandler(m))
        return;
    TMemo::DefaultHandler(m);
}

// ---- control ---------------------------------------------------------------------------------------------

namespace {
// Picks the properties class: TcxMemo asks for the published one, TcxCustomMemo for the custom
// one. The inner field is the same for both.
TcxEditClasses MemoClasses(bool published)
{
    TcxEditClasses c;
    c.Properties = published ? TcxCustomEditPropertiesClass::Of<TcxMemoProperties>()
                             : TcxCustomEditPropertiesClass::Of<TcxCustomMemoProperties>();
    c.InnerEdit = TcxInnerEditClass::Of<TcxCustomInnerMemo>();
    return c;
}
} // namespace

TcxCustomMemo::TcxCustomMemo(TComponent* owner, bool isInplace) : TcxCustomTextEdit(owner, isInplace, MemoClasses(false))
{
    Construct();
}

TcxCustomMemo::TcxCustomMemo(TComponent* owner, bool isInplace, const TcxEditClasses& classes)
    : TcxCustomTextEdit(owner, isInplace, classes)
{
    Construct();
}

TcxMemo::TcxMemo(TComponent* owner, bool isInplace) : TcxCustomMemo(owner, isInplace, MemoClasses(true)) {}

void TcxCustomMemo::Construct()
{
    // Pushes the initial property values into the inner memo, which would otherwise keep its own
    // defaults until the first change.
    PropertiesChanged(Properties());
    SetBounds(Left(), Top(), 185, 89);
}

// Null when there is no inner edit yet or its control is of another class, so callers test the
// result before use.
TcxCustomInnerMemo* TcxCustomMemo::InnerMemo() const
{
    return InnerEdit() ? dynamic_cast<TcxCustomInnerMemo*>(InnerEdit()->GetControl()) : nullptr;
}

std::vector<std::string> TcxCustomMemo::Lines() const
{
    return InnerMemo() ? InnerMemo()->Lines() : std::vector<std::string>{};
}

TPoint TcxCustomMemo::CaretPos() const { return InnerMemo() ? InnerMemo()->CaretPos() : TPoint{0, 0}; }

void TcxCustomMemo::SetCaretPos(const TPoint& p)
{
    if (InnerMemo())
        InnerMemo()->SetCaretPos(p);
}

bool TcxCustomMemo::CanMemoKeyModifyEdit(std::uint16_t key, TShiftState shift, bool isKeyPress)
{
    // Ctrl+Enter counts as a modifying key even when WantReturns is off. Tab counts on a key press
    // in any case, but on a key down only when tabs are wanted.
    if (key == VK_RETURN)
        return ActiveProperties()->WantReturns() || shift.Contains(ssCtrl);
    if (key == VK_TAB)
        return isKeyPress || ActiveProperties()->WantTabs();
    return false;
}

bool TcxCustomMemo::CanKeyDownModifyEdit(std::uint16_t key, TShiftState shift)
{
    return TcxCustomTextEdit::CanKeyDownModifyEdit(key, shift) || CanMemoKeyModifyEdit(key, shift, false);
}

bool TcxCustomMemo::TabsNeeded() const
{
    // Properties is tested first because this can be asked while the editor has none.
    return TcxCustomTextEdit::TabsNeeded() || (Properties() && ActiveProperties()->WantTabs());
}

void TcxCustomMemo::KeyDown(std::uint16_t& key, TShiftState shift)
{
    // In place, Enter that makes a line break goes into the memo before the host sees it.
    if (IsInplace() && key == VK_RETURN &&
        (ActiveProperties()->WantReturns() != shift.Contains(ssCtrl))) {
        // With WantReturns on, this is Enter without Ctrl; with it off, Ctrl+Enter. The other two
        // combinations take the ordinary road below, where the host can use them.
        DoEditKeyDown(key, shift);
        return;
    }
    TcxCustomTextEdit::KeyDown(key, shift);
}

void TcxCustomMemo::DoEditKeyDown(std::uint16_t& key, TShiftState shift)
{
    // The base goes first and may change key, so Ctrl+A selects everything only if the key is
    // still 'A' afterwards.
    TcxCustomTextEdit::DoEditKeyDown(key, shift);
    if (key == 'A' && shift.Contains(ssCtrl) && !shift.Contains(ssShift) && !shift.Contains(ssAlt) &&
        !Text().empty()) {
        SelectAll();
        DoAfterKeyDown(key, shift);
        // A zero key marks it as handled. With an empty text this block is skipped and Ctrl+A
        // travels on.
        key = 0;
    }
}

void TcxCustomMemo::AdjustInnerEditPosition()
{
    TcxCustomInnerMemo* memo = InnerMemo();
    TcxCustomEditViewInfo* vi = EditViewInfo();
    if (!memo || !vi)
        return;
    // The field's text starts where the view draws it (the cell's text when in place): the
    // field begins at the text offsets; it keeps the client's right and bottom, where its scroll
    // bar strips lie.
    const TRect c = vi->ClientRect;
    const TRect o = ContentParams().Offsets;
    // A client of (0, 0, 185, 89) with offsets of 2 gives a field of (2, 2, 185, 89), that is 183
    // by 87: only the left and top edges move in.
    const TRect r{c.Left + o.Left, c.Top + o.Top, c.Right, c.Bottom};
    if (memo->BoundsRect() != r)
        memo->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

bool TcxCustomMemo::NeedsScrollBars() const
{
    // The flag is set by PropertiesChanged and never cleared, so setting ScrollBars back to ssNone
    // is caught by the last test.
    return scrollBarsChanged_ && Properties() && ActiveProperties()->ScrollBars() != ssNone;
}

void TcxCustomMemo::Scroll(TScrollBarKind kind, TScrollCode code, int& pos)
{
    TcxCustomInnerMemo* memo = InnerMemo();
    if (!memo || !memo->HandleAllocated())
        return;
    if (kind == sbVertical && (code == scLineUp || code == scLineDown)) {
        // EM_LINESCROLL takes the columns first and the lines second: 0 columns, and -1 or 1 line.
        memo->Perform(EM_LINESCROLL, 0, code == scLineUp ? -1 : 1);
    } else {
        TMessage m{kind == sbVertical ? WM_VSCROLL : WM_HSCROLL, WPARAM(MakeLParam(int(code), pos)), 0, 0};
        // Goes to the platform handler directly, past Dispatch and the container's own message
        // handling.
        memo->DefWndProc(m);
    }
    // Read back from the memo, since it may stop short of the requested position at either end of
    // the text.
    pos = memo->ScrollBarState(kind).Pos;
}

void TcxCustomMemo::SetScrollBarsParameters(bool skipPlacement)
{
    TcxCustomTextEdit::SetScrollBarsParameters(skipPlacement);
    TcxSizeGrip* grip = SizeGrip();
    if (!grip || IsDestroying())
        return;
    // NeedsScrollBars comes first so that the bars are not touched when the container keeps none.
    const bool both = NeedsScrollBars() && HScrollBar()->Visible() && VScrollBar()->Visible();
    if (both) {
        const TRect h = HScrollBar()->BoundsRect(), v = VScrollBar()->BoundsRect();
        // The corner takes its columns from the vertical bar and its rows from the horizontal one.
        // Bars at (168, 0, 185, 72) and (0, 72, 168, 89) give a grip at (168, 72, 185, 89).
        grip->SetBoundsRect({v.Left, h.Top, v.Right, h.Bottom});
        MoveChildToFront(grip);
    }
    if (grip->Visible() != both)
        grip->SetVisible(both);
}

void TcxCustomMemo::ReadState(rtl::TReader* reader)
{
    // The properties must be read first: the lines are among what they load, and the edit value is
    // built from them. An empty memo keeps the edit value it has.
    reader->ReadProperties(this);
    if (InnerMemo() && !Lines().empty()) {
        Variant value;
        PrepareEditValue(Variant(InnerMemo()->Text()), value, InternalFocused());
        SetEditValueSilently(value);
    }
}

void TcxCustomMemo::PropertiesChanged(TObject* sender)
{
    // Only handing the settings to the memo depends on these tests; the inherited handling and the
    // refresh of the bars at the end run in any case.
    if (TcxCustomInnerMemo* memo = InnerMemo(); memo && Properties() && !PropertiesChangeLocked()) {
        TcxCustomMemoProperties* p = ActiveProperties();
        if (memo->ScrollBars() != p->ScrollBars()) {
            // From the first change on, the container keeps bars for the memo to show.
            scrollBarsChanged_ = true;
            memo->SetScrollBars(p->ScrollBars());
            // Needs the flag set above, because NeedsScrollBars answers false without it.
            CheckNeedsScrollBars();
        }
        memo->WantReturns = p->WantReturns();
        memo->WantTabs = p->WantTabs();
        memo->SetWordWrap(p->WordWrap());
        // Only a memo that shows a fixed number of lines sizes itself.
        SetEditAutoSize(p->VisibleLineCount() >= 1);
    }
    // The base follows once the memo has the new settings, and the bars are refreshed last, so
    // both work from the updated field.
    TcxCustomTextEdit::PropertiesChanged(sender);
    SetScrollBarsParameters();
}

std::u16string TcxCustomMemo::PrepareEnteredText(const std::u16string& text)
{
    // Line breaks stay, and tabs where a typed Tab types one; other control characters are no text.
    const bool tabs = ActiveProperties()->WantTabs();
    std::u16string out;
    // Breaks are normalized before filtering, so each one arrives as CR LF. Without WantTabs,
    // "a\tb\nc" becomes "ab\r\nc". The length is not limited here.
    for (char16_t ch : NormalizeMemoLineBreaks(text))
        if (ch == u'\r' || ch == u'\n' || (ch == u'\t' && tabs) || (IsTextChar(ch) && ch != 0x7F))
            out.push_back(ch);
    return out;
}

// ---- filter helper and start-up -------------------------------------------------------------------------

TcxCustomEditClass TcxFilterMemoHelper::GetFilterEditClass() const { return TcxCustomEditClass::Of<TcxMemo>(); }

TcxCustomEditPropertiesClass TcxFilterMemoHelper::GetFilterEditPropertiesClass() const
{
    return TcxCustomEditPropertiesClass::Of<TcxMemoProperties>();
}

TcxFilterControlOperators TcxFilterMemoHelper::GetSupportedFilterOperators(TcxCustomEditProperties*,
                                                                           TcxValueTypeClass, bool) const
{
    // The same four operators whatever the properties, value type or extended set: pattern matches
    // and tests for blanks, with no equality or ordering.
    return {fcoLike, fcoNotLike, fcoBlanks, fcoNonBlanks};
}

namespace cxMemoUnit {
namespace {
// One shared object ties the properties, filter helper and editor classes together; Initialize and
// Finalize both act on it, so they belong in pairs.
TcxEditKindUnit<TcxMemoProperties, TcxFilterMemoHelper, TcxMemo> unit;
} // namespace

void Initialize() { unit.Initialize(&scxSEditRepositoryMemoItem); }
void Finalize() { unit.Finalize(); }
} // namespace cxMemoUnit

} // namespace cx
