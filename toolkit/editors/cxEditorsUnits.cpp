/*
 * Gathers the start and stop functions of the toolkit's units into one constant table and hands it
 * out as a span. Nothing is started here: the caller walks the entries and calls the function
 * pointers itself, so the position of a row is all that says which unit comes before which. The
 * rows run from the core through data and the control base to the single editor kinds. Since each
 * start is paired with its stop, walking the list backwards gives an order in which a unit stops
 * before the ones it builds on.
 */
#include "toolkit/editors/cxEditorsUnits.h"

#include "toolkit/controls/cxControlsTimers.h"
#include "toolkit/core/cxClasses.h"
#include "toolkit/core/cxDWMApi.h"
#include "toolkit/core/cxFormats.h"
#include "toolkit/core/cxGeometry.h"
#include "toolkit/core/cxGraphicsShared.h"
#include "toolkit/core/cxLibraryStrs.h"
#include "toolkit/core/cxLookAndFeelPainters.h"
#include "toolkit/core/cxLookAndFeels.h"
#include "toolkit/core/cxStyles.h"
#include "toolkit/core/dxCore.h"
#include "toolkit/core/dxGDIPlusClasses.h"
#include "toolkit/core/dxThemeManager.h"
#include "toolkit/core/dxUxTheme.h"
#include "toolkit/data/cxDataConsts.h"
#include "toolkit/data/cxDataStorage.h"
#include "toolkit/data/cxFilterConsts.h"
#include "toolkit/editors/cxBlobEdit.h"
#include "toolkit/editors/cxButtonEdit.h"
#include "toolkit/editors/cxCalcEdit.h"
#include "toolkit/editors/cxCheckBox.h"
#include "toolkit/editors/cxCurrencyEdit.h"
#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxEdit.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxEditDataRegisteredRepositoryItems.h"
#include "toolkit/editors/cxEditRepositoryItems.h"
#include "toolkit/editors/cxEditUtils.h"
#include "toolkit/editors/cxHyperLinkEdit.h"
#include "toolkit/editors/cxImage.h"
#include "toolkit/editors/cxImageComboBox.h"
#include "toolkit/editors/cxMRUEdit.h"
#include "toolkit/editors/cxMaskEdit.h"
#include "toolkit/editors/cxMemo.h"
#include "toolkit/editors/cxNavigator.h"
#include "toolkit/editors/cxRadioGroup.h"
#include "toolkit/editors/cxSpinEdit.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/editors/cxTimeEdit.h"

namespace cx {

namespace {

// The order of the rows is part of the contract: a new unit belongs below everything its start
// relies on and above whatever relies on it. For example, cxEditUnit comes after cxControlsUnit
// and before cxTextEditUnit, so the shared editor code is up before the first editor kind. Both
// functions in a row must come from the same unit, because the compiler can't notice a mixed pair.
// The array takes its length from the rows, so there is no count to keep in step.
const TcxToolkitUnit units[] = {
    {dxCoreUnit::Initialize, dxCoreUnit::Finalize},
    {cxClassesUnit::Initialize, cxClassesUnit::Finalize},
    {cxGeometryUnit::Initialize, cxGeometryUnit::Finalize},
    {cxFormatsUnit::Initialize, cxFormatsUnit::Finalize},
    {cxLibraryStrsUnit::Initialize, cxLibraryStrsUnit::Finalize},
    {dxUxThemeUnit::Initialize, dxUxThemeUnit::Finalize},
    {dxThemeManagerUnit::Initialize, dxThemeManagerUnit::Finalize},
    {cxDWMApiUnit::Initialize, cxDWMApiUnit::Finalize},
    {dxGDIPlusClassesUnit::Initialize, dxGDIPlusClassesUnit::Finalize},
    {cxGraphicsSharedUnit::Initialize, cxGraphicsSharedUnit::Finalize},
    {cxLookAndFeelPaintersUnit::Initialize, cxLookAndFeelPaintersUnit::Finalize},
    {cxLookAndFeelsUnit::Initialize, cxLookAndFeelsUnit::Finalize},
    {cxStylesUnit::Initialize, cxStylesUnit::Finalize},
    {cxDataConstsUnit::Initialize, cxDataConstsUnit::Finalize},
    {cxFilterConstsUnit::Initialize, cxFilterConstsUnit::Finalize},
    {cxDataStorageUnit::Initialize, cxDataStorageUnit::Finalize},
    {cxControlsUnit::Initialize, cxControlsUnit::Finalize},
    {cxEditConstsUnit::Initialize, cxEditConstsUnit::Finalize},
    {cxEditUnit::Initialize, cxEditUnit::Finalize},
    {cxEditPaintUtilsUnit::Initialize, cxEditPaintUtilsUnit::Finalize},
    {cxEditRepositoryItemsUnit::Initialize, cxEditRepositoryItemsUnit::Finalize},
    {cxEditDataRegisteredRepositoryItemsUnit::Initialize, cxEditDataRegisteredRepositoryItemsUnit::Finalize},
    {cxTextEditUnit::Initialize, cxTextEditUnit::Finalize},
    {cxMemoUnit::Initialize, cxMemoUnit::Finalize},
    {cxMRUEditUnit::Initialize, cxMRUEditUnit::Finalize},
    {cxCurrencyEditUnit::Initialize, cxCurrencyEditUnit::Finalize},
    {cxHyperLinkEditUnit::Initialize, cxHyperLinkEditUnit::Finalize},
    {cxMaskEditUnit::Initialize, cxMaskEditUnit::Finalize},
    {cxButtonEditUnit::Initialize, cxButtonEditUnit::Finalize},
    {cxSpinEditUnit::Initialize, cxSpinEditUnit::Finalize},
    {cxTimeEditUnit::Initialize, cxTimeEditUnit::Finalize},
    {cxDropDownEditUnit::Initialize, cxDropDownEditUnit::Finalize},
    {cxImageComboBoxUnit::Initialize, cxImageComboBoxUnit::Finalize},
    {cxImageUnit::Initialize, cxImageUnit::Finalize},
    {cxCalcEditUnit::Initialize, cxCalcEditUnit::Finalize},
    {cxDateEditUnit::Initialize, cxDateEditUnit::Finalize},
    {cxBlobEditUnit::Initialize, cxBlobEditUnit::Finalize},
    {cxCheckBoxUnit::Initialize, cxCheckBoxUnit::Finalize},
    {cxRadioGroupUnit::Initialize, cxRadioGroupUnit::Finalize},
    {cxNavigatorUnit::Initialize, cxNavigatorUnit::Finalize},
};

} // namespace

// The span takes its length from the array type and only points at the table, which lives as long
// as the program, so callers may keep it. The entries are const; a layer that adds units has to
// join this list with its own in separate storage.
std::span<const TcxToolkitUnit> cxEditorsUnits() { return units; }

} // namespace cx
