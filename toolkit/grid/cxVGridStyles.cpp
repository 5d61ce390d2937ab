/*
 * Works out the colours and fonts for the parts of a vertical grid. A request first asks the
 * matching event for a style, then looks at the row's own styles and then at the grid's slot, and
 * Resolve merges these candidates with the defaults, which come back through GetDefaultViewParams.
 * Selection, background and incremental search skip the event and the row. The row and grid
 * classes at the end choose which styles class they create, and the casts and lookups here depend
 * on that choice.
 */
#include "toolkit/grid/cxVGridStyles.h"

#include "platform/vcl/QueryScope.h"
#include "toolkit/core/cxLookAndFeelPainters.h"
#include "toolkit/grid/cxVGridViewInfo.h"

namespace cx {

// --- TcxVerticalGridStyles ------------------------------------------------------------------------
TcxCustomVerticalGrid* TcxVerticalGridStyles::Grid() const
{
    // An owner of another type, or none, gives null, so callers must test the result.
    return dynamic_cast<TcxCustomVerticalGrid*>(const_cast<TcxVerticalGridStyles*>(this)->GetOwner());
}

void TcxVerticalGridStyles::Assign(TPersistent* source)
{
    if (auto* styles = dynamic_cast<TcxVerticalGridStyles*>(source)) {
        BeginUpdate();
        // Walks the slots by number, so the vgs_ constants must stay contiguous with vgs_Content
        // first and vgs_IncSearch last; a slot added after that would not be copied.
        for (int index = vgs_Content; index <= vgs_IncSearch; ++index)
            SetValue(index, styles->GetValue(index));
        OnGetCategoryStyle = styles->OnGetCategoryStyle;
        OnGetHeaderStyle = styles->OnGetHeaderStyle;
        OnGetContentStyle = styles->OnGetContentStyle;
        EndUpdate();
    }
    TcxCustomControlStyles::Assign(source);
}

void TcxVerticalGridStyles::GetDefaultViewParams(int index, TObject* data, TcxViewParams& params)
{
    // The base fills in its defaults first so that the grid can override them; without a grid the
    // base values stand.
    TcxCustomControlStyles::GetDefaultViewParams(index, data, params);
    if (TcxCustomVerticalGrid* grid = Grid())
        grid->GetDefaultViewParams(index, data, params);
}

// The order of the list is the priority, and null entries are allowed. If the event style sets
// just a colour and the row style a colour and a font, the result has the event's colour and the
// row's font.
TcxViewParams TcxVerticalGridStyles::Resolve(int index, TObject* data, std::initializer_list<TcxStyle*> styles)
{
    TcxViewParams params;
    cxStylesToViewParams(this, index, data, std::vector<TcxStyle*>(styles), params);
    return params;
}

TcxStyle* TcxVerticalGridStyles::GetStyleFromEvent(TcxCustomRow* row, const TcxvgOnGetItemStyleEvent& event)
{
    // Stays null when the handler chooses nothing, and the next candidate then decides.
    TcxStyle* style = nullptr;
    if (event) {
        const vcl::QueryScope asking(Grid());   // asked while the grid paints or lays itself out
        (void)vcl::Fire(Grid(), event, Grid(), row, style);
    }
    return style;
}

TcxViewParams TcxVerticalGridStyles::GetCategoryParams(TcxCustomRow* row)
{
    return Resolve(vgs_Category, nullptr,
                   {GetStyleFromEvent(row, OnGetCategoryStyle), cxvgRowHeaderStyle(row), Category()});
}

TcxViewParams TcxVerticalGridStyles::GetContentParams(TcxCustomEditorRowProperties* editProp, bool focused,
                                                     int recordIndex)
{
    TcxStyle* eventStyle = nullptr;
    if (OnGetContentStyle) {
        const vcl::QueryScope asking(Grid());
        (void)vcl::Fire(Grid(), OnGetContentStyle, Grid(), editProp, focused, recordIndex, eventStyle);
    }
    // Lives on the stack for the length of Resolve, so the code that receives it as data must not
    // keep the pointer.
    TcxvgContentRequest request(focused, recordIndex);
    return Resolve(vgs_Content, &request,
                   {eventStyle, cxvgRowContentStyle(editProp ? editProp->Row() : nullptr), Content()});
}

TcxViewParams TcxVerticalGridStyles::GetHeaderParams(TcxCustomRow* row)
{
    return Resolve(vgs_Header, nullptr, {GetStyleFromEvent(row, OnGetHeaderStyle), cxvgRowHeaderStyle(row), Header()});
}

TcxViewParams TcxVerticalGridStyles::GetIncSearchParams() { return Resolve(vgs_IncSearch, nullptr, {IncSearch()}); }

TcxViewParams TcxVerticalGridStyles::GetBackgroundParams() { return Resolve(vgs_Background, nullptr, {Background()}); }

TcxViewParams TcxVerticalGridStyles::GetSelectionParams()
{
    TcxCustomVerticalGrid* grid = Grid();
    // The grid counts as focused also while its in-place editor has the focus.
    const bool active = grid && (grid->Controller()->Focused() || grid->Focused());
    // Without an owning grid the answer is the inactive look.
    return active ? Resolve(vgs_Selection, nullptr, {Selection()}) : Resolve(vgs_Inactive, nullptr, {Inactive()});
}

TcxViewParams TcxVerticalGridStyles::GetSelectedHeaderParams(TcxCustomRow* row)
{
    // Starts from the selection look, so the row's own header style and the grid's Header slot
    // play no part here; just the event can change a selected header.
    TcxViewParams params = GetSelectionParams();
    if (TcxStyle* style = GetStyleFromEvent(row, OnGetHeaderStyle))
        CombineParamsWithStyle(style, TcxStyleValues{}, params);
    return params;
}

// --- row styles -----------------------------------------------------------------------------------
TcxCustomRow* TcxvgCustomRowStyles::Row() const
{
    return dynamic_cast<TcxCustomRow*>(const_cast<TcxvgCustomRowStyles*>(this)->GetOwner());
}

void TcxvgCustomRowStyles::Changed(int index)
{
    TcxStyles::Changed(index);
    // Styles whose owner is not a row have nothing to lay out again.
    if (TcxCustomRow* row = Row())
        row->Changed(false);
}

void TcxCategoryRowStyles::Assign(TPersistent* source)
{
    if (auto* styles = dynamic_cast<TcxCategoryRowStyles*>(source))
        SetHeader(styles->Header());
    TcxvgCustomRowStyles::Assign(source);
}

void TcxEditorRowStyles::Assign(TPersistent* source)
{
    // Content is copied here and Header by the base call. A source that is a category row's styles
    // fails this cast, so its Header is copied and Content stays as it was.
    if (auto* styles = dynamic_cast<TcxEditorRowStyles*>(source))
        SetContent(styles->Content());
    TcxCategoryRowStyles::Assign(source);
}

TcxStyle* cxvgRowHeaderStyle(TcxCustomRow* row)
{
    // Null covers both a missing row and a row whose styles have no Header slot. Editor row styles
    // derive from the category ones, so they pass this cast too.
    auto* styles = row ? dynamic_cast<TcxCategoryRowStyles*>(row->Styles()) : nullptr;
    return styles ? styles->Header() : nullptr;
}

TcxStyle* cxvgRowContentStyle(TcxCustomRow* row)
{
    auto* styles = row ? dynamic_cast<TcxEditorRowStyles*>(row->Styles()) : nullptr;
    return styles ? styles->Content() : nullptr;
}

// --- class choices of the grid and its rows -------------------------------------------------------
TcxCustomControlStylesClass TcxCustomVerticalGrid::GetControlStylesClass() const
{
    return TcxCustomControlStylesClass::Of<TcxVerticalGridStyles>();
}

TcxVerticalGridStyles* TcxCustomVerticalGrid::Styles()
{
    // The unchecked cast holds as long as GetControlStylesClass names this class or one derived
    // from it.
    return static_cast<TcxVerticalGridStyles*>(TcxExtEditingControl::Styles());
}

TcxvgCustomRowStylesClass TcxCustomRow::GetStylesClass() const
{
    return TcxvgCustomRowStylesClass::Of<TcxvgCustomRowStyles>();
}

TcxvgCustomRowStylesClass TcxCategoryRow::GetStylesClass() const
{
    return TcxvgCustomRowStylesClass::Of<TcxCategoryRowStyles>();
}

TcxvgCustomRowStylesClass TcxCustomEditorRow::GetStylesClass() const
{
    return TcxvgCustomRowStylesClass::Of<TcxEditorRowStyles>();
}

TcxvgCustomRowStylesClass TcxCustomMultiEditorRow::GetStylesClass() const
{
    return TcxvgCustomRowStylesClass::Of<TcxEditorRowStyles>();
}

TcxvgCustomRowStyles* TcxCustomRow::Styles()
{
    // Created on first use and not in the constructor, where the virtual GetStylesClass would not
    // yet reach the derived row's choice. The row keeps ownership.
    if (!styles_)
        styles_.reset(GetStylesClass().Create(this));
    return styles_.get();
}

} // namespace cx
