/*
 * Declares the texts as external constants, together with the key and the table that make them
 * known to the resource string repository. Code that needs a text passes the address of its
 * record, while the repository side works from the table's pairs of name and address. The unit's
 * start and finish functions put the product in and take it out, and replacing texts by name makes
 * sense between those two calls.
 */
#pragma once
// cxEditConsts: every user-visible text of the editor framework and the editor kinds, registered
// by name under the product key "DazadezIzuderi Vezuzod" so that an application can replace any
// of them; code reads them through cxGetResourceString.
#include <string>
#include <vector>

#include "platform/rtl/ResString.h"
#include "toolkit/core/dxCore.h"

namespace cx {

// The extern matters for the definitions too: a const object at namespace scope is private to its
// unit unless an earlier declaration says otherwise. The source file includes this header first,
// which gives its records external linkage; a record without a line here could not be linked from
// other units.
extern const TResStringRec cxSEditButtonCancel;
extern const TResStringRec cxSEditButtonOK;
extern const TResStringRec cxSEditDateConvertError;
extern const TResStringRec cxSEditInvalidRepositoryItem;
extern const TResStringRec cxSEditNumericValueConvertError;
extern const TResStringRec cxSEditPopupCircularReferencingError;
extern const TResStringRec cxSEditPostError;
extern const TResStringRec cxSEditTimeConvertError;
extern const TResStringRec cxSEditValidateErrorText;
extern const TResStringRec cxSEditValueOutOfBounds;
extern const TResStringRec cxSEditCheckBoxChecked;
extern const TResStringRec cxSEditCheckBoxGrayed;
extern const TResStringRec cxSEditCheckBoxUnchecked;
extern const TResStringRec cxSRadioGroupDefaultCaption;
extern const TResStringRec cxSTextTrue;
extern const TResStringRec cxSTextFalse;
extern const TResStringRec cxSBlobButtonOK;
extern const TResStringRec cxSBlobButtonCancel;
extern const TResStringRec cxSBlobButtonClose;
extern const TResStringRec cxSBlobMemo;
extern const TResStringRec cxSBlobMemoEmpty;
extern const TResStringRec cxSBlobPicture;
extern const TResStringRec cxSBlobPictureEmpty;
extern const TResStringRec cxSMenuItemCaptionCut;
extern const TResStringRec cxSMenuItemCaptionCopy;
extern const TResStringRec cxSMenuItemCaptionPaste;
extern const TResStringRec cxSMenuItemCaptionDelete;
extern const TResStringRec cxSMenuItemCaptionLoad;
extern const TResStringRec cxSMenuItemCaptionSave;
// The order of these declarations has no effect. This one stands beside the Load and Save
// captions, while its record and its table row come last in the source file.
extern const TResStringRec cxSEditPictureNotReadable;
extern const TResStringRec cxSDatePopupClear;
extern const TResStringRec cxSDatePopupNow;
extern const TResStringRec cxSDatePopupOK;
extern const TResStringRec cxSDatePopupToday;
extern const TResStringRec cxSDateError;
extern const TResStringRec scxSCalcError;
extern const TResStringRec scxSHyperLinkPrefix;
extern const TResStringRec scxSHyperLinkDoubleSlash;
extern const TResStringRec cxNavigatorHint_First;
extern const TResStringRec cxNavigatorHint_Prior;
extern const TResStringRec cxNavigatorHint_PriorPage;
extern const TResStringRec cxNavigatorHint_Next;
extern const TResStringRec cxNavigatorHint_NextPage;
extern const TResStringRec cxNavigatorHint_Last;
extern const TResStringRec cxNavigatorHint_Insert;
extern const TResStringRec cxNavigatorHint_Append;
extern const TResStringRec cxNavigatorHint_Delete;
extern const TResStringRec cxNavigatorHint_Edit;
extern const TResStringRec cxNavigatorHint_Post;
extern const TResStringRec cxNavigatorHint_Cancel;
extern const TResStringRec cxNavigatorHint_Refresh;
extern const TResStringRec cxNavigatorHint_SaveBookmark;
extern const TResStringRec cxNavigatorHint_GotoBookmark;
extern const TResStringRec cxNavigatorHint_Filter;
extern const TResStringRec cxNavigator_DeleteRecordQuestion;
extern const TResStringRec scxSEditRepositoryBlobItem;
extern const TResStringRec scxSEditRepositoryButtonItem;
extern const TResStringRec scxSEditRepositoryCalcItem;
extern const TResStringRec scxSEditRepositoryCheckBoxItem;
extern const TResStringRec scxSEditRepositoryComboBoxItem;
extern const TResStringRec scxSEditRepositoryCurrencyItem;
extern const TResStringRec scxSEditRepositoryDateItem;
extern const TResStringRec scxSEditRepositoryHyperLinkItem;
extern const TResStringRec scxSEditRepositoryImageComboBoxItem;
extern const TResStringRec scxSEditRepositoryImageItem;
extern const TResStringRec scxSEditRepositoryLookupComboBoxItem;
extern const TResStringRec scxSEditRepositoryMaskItem;
extern const TResStringRec scxSEditRepositoryMemoItem;
extern const TResStringRec scxSEditRepositoryMRUItem;
extern const TResStringRec scxSEditRepositoryPopupItem;
extern const TResStringRec scxSEditRepositorySpinItem;
extern const TResStringRec scxSEditRepositoryRadioGroupItem;
extern const TResStringRec scxSEditRepositoryTextItem;
extern const TResStringRec scxSEditRepositoryTimeItem;
extern const TResStringRec scxRegExprLine;
extern const TResStringRec scxRegExprChar;
extern const TResStringRec scxRegExprNotAssignedSourceStream;
extern const TResStringRec scxRegExprEmptySourceStream;
extern const TResStringRec scxRegExprCantUsePlusQuantifier;
extern const TResStringRec scxRegExprCantUseStarQuantifier;
extern const TResStringRec scxRegExprCantCreateEmptyAlt;
extern const TResStringRec scxRegExprCantCreateEmptyBlock;
extern const TResStringRec scxRegExprIllegalSymbol;
extern const TResStringRec scxRegExprIllegalQuantifier;
extern const TResStringRec scxRegExprNotSupportQuantifier;
extern const TResStringRec scxRegExprIllegalIntegerValue;
extern const TResStringRec scxRegExprTooBigReferenceNumber;
extern const TResStringRec scxRegExprCantCreateEmptyEnum;
extern const TResStringRec scxRegExprSubrangeOrder;
extern const TResStringRec scxRegExprHexNumberExpected0;
extern const TResStringRec scxRegExprHexNumberExpected;
extern const TResStringRec scxRegExprMissing;
extern const TResStringRec scxRegExprUnnecessary;
extern const TResStringRec scxRegExprIncorrectSpace;
extern const TResStringRec scxRegExprNotCompiled;
extern const TResStringRec scxRegExprIncorrectParameterQuantifier;
extern const TResStringRec scxRegExprCantUseParameterQuantifier;
// As with the picture text above, this and the next one are grouped by subject here and stand near
// the end of the table.
extern const TResStringRec scxRegExprTooDeep;
extern const TResStringRec scxRegExprTooLarge;
extern const TResStringRec scxMaskEditRegExprError;
extern const TResStringRec scxMaskEditInvalidEditValue;
extern const TResStringRec scxMaskEditNoMask;
extern const TResStringRec scxMaskEditIllegalFileFormat;
extern const TResStringRec scxMaskEditEmptyMaskCollectionFile;
extern const TResStringRec scxMaskEditMaskCollectionFiles;
extern const TResStringRec cxSSpinEditInvalidNumericValue;

// Initialize and Finalize must pass the same key, or the product would not be found again when it
// is to be removed; both use this constant. Changing it also changes the product name under which
// an application looks for these texts.
inline constexpr const char* cxEditProductKey = "DazadezIzuderi Vezuzod";

// One row of the registration table. It owns neither pointer: both refer to objects that live as
// long as the program.
struct TcxEditResStringEntry {
    // The record's C++ identifier as text, for example cxSDateError. It is what an application
    // uses to address the text, so renaming a record changes this outside name as well if the row
    // follows.
    const char* name;
    // Address of the record itself, the same address that code passes to cxGetResourceString.
    const TResStringRec* resString;
};
// The 103 texts in registration order.
const std::vector<TcxEditResStringEntry>& cxEditResourceStringTable();
// Adds each row of the table to the given product, which must not be null. Normally the repository
// calls it through the pointer that Initialize registers.
void AddcxEditResourceStringNames(TdxProductResourceStrings* product);

namespace cxEditConstsUnit {
// Calls are counted, so each user of the editors may call it as long as it later calls Finalize
// the same number of times.
void Initialize();   // registers the product (once)
void Finalize();     // unregisters it (once)
} // namespace cxEditConstsUnit

} // namespace cx
