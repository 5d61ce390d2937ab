/*
 * Defines the default wording of the editors' messages, captions, hints and item descriptions, and
 * hands the set to the resource string repository under one product key. A text is a constant
 * record of a number and a string, and a table pairs the record's address with its identifier
 * spelled as a string. Initialize registers a callback for the product; that callback walks the
 * table and adds each pair to the product it is given. Initialize and Finalize share a use
 * counter, so only the first start and the matching last finish reach the repository. A new text
 * needs a declaration in the header, a record here and a table row.
 */
#include "toolkit/editors/cxEditConsts.h"

namespace cx {

// The numbers rise within blocks of sixteen while the blocks themselves go down: 65453 to 65455
// here, then 65424 to 65439, then 65408 to 65423, and so on to the last block, which starts at
// 65328. No number occurs twice, so a new text must take an unused one; the last block is filled
// up to 65334, which leaves 65335 as its next.
const TResStringRec cxSEditButtonCancel = {65453, "Cancel"};
// Three records carry an OK caption: this one, cxSBlobButtonOK with an access key, and
// cxSDatePopupOK. They have separate numbers and names, so replacing one leaves the other two as
// they are.
const TResStringRec cxSEditButtonOK = {65454, "OK"};
const TResStringRec cxSEditDateConvertError = {65455, "Could not convert to date"};
// TcxCustomEdit::SetRepositoryItem raises EcxEditError with this text when the item's properties
// do not fit the editor's properties class.
const TResStringRec cxSEditInvalidRepositoryItem = {65424, "The repository item is not acceptable"};
const TResStringRec cxSEditNumericValueConvertError = {65425, "Could not convert to numeric value"};
const TResStringRec cxSEditPopupCircularReferencingError = {65426, "Circular referencing is not allowed"};
const TResStringRec cxSEditPostError = {65427, "An error occured during posting edit value"};
const TResStringRec cxSEditTimeConvertError = {65428, "Could not convert to time"};
const TResStringRec cxSEditValidateErrorText = {65429, "Invalid input value. Use escape key to abandon changes"};
const TResStringRec cxSEditValueOutOfBounds = {65430, "Value out of bounds"};
// The wording equals cxSTextTrue further down, as cxSEditCheckBoxUnchecked equals cxSTextFalse.
// They are still separate entries, so a changed check box text does not alter the general one.
const TResStringRec cxSEditCheckBoxChecked = {65431, "True"};
const TResStringRec cxSEditCheckBoxGrayed = {65432, ""};
const TResStringRec cxSEditCheckBoxUnchecked = {65433, "False"};
const TResStringRec cxSRadioGroupDefaultCaption = {65434, ""};
const TResStringRec cxSTextTrue = {65435, "True"};
const TResStringRec cxSTextFalse = {65436, "False"};
// The ampersand marks the access key of the caption: the letter after it is underlined and works
// with Alt. A replacement text has to place its own ampersand, and letters used side by side in
// one window or menu should differ, as O, C and C show they need not.
const TResStringRec cxSBlobButtonOK = {65437, "&OK"};
const TResStringRec cxSBlobButtonCancel = {65438, "&Cancel"};
const TResStringRec cxSBlobButtonClose = {65439, "&Close"};
// The MEMO and PICTURE texts come in pairs that differ only in letter case, capitals for the first
// and small letters for the one named Empty. A replacement in a script without letter case needs
// some other difference, or the two states read the same.
const TResStringRec cxSBlobMemo = {65408, "(MEMO)"};
const TResStringRec cxSBlobMemoEmpty = {65409, "(memo)"};
const TResStringRec cxSBlobPicture = {65410, "(PICTURE)"};
const TResStringRec cxSBlobPictureEmpty = {65411, "(picture)"};
// The access key need not be the first letter: Cut uses t because Copy below already takes C.
// Paste, Delete, Load and Save As use P, D, L and A, so the six menu captions do not collide with
// one another.
const TResStringRec cxSMenuItemCaptionCut = {65412, "Cu&t"};
const TResStringRec cxSMenuItemCaptionCopy = {65413, "&Copy"};
const TResStringRec cxSMenuItemCaptionPaste = {65414, "&Paste"};
const TResStringRec cxSMenuItemCaptionDelete = {65415, "&Delete"};
// The three dots are part of the text, following the Windows convention for a command that asks
// for more input before it acts. Save As below has them too.
const TResStringRec cxSMenuItemCaptionLoad = {65416, "&Load..."};
const TResStringRec cxSMenuItemCaptionSave = {65417, "Save &As..."};
const TResStringRec cxSDatePopupClear = {65418, "Clear"};
const TResStringRec cxSDatePopupNow = {65419, "Now"};
const TResStringRec cxSDatePopupOK = {65420, "OK"};
const TResStringRec cxSDatePopupToday = {65421, "Today"};
const TResStringRec cxSDateError = {65422, "Invalid Date"};
const TResStringRec scxSCalcError = {65423, "Error"};
// This text and the double slash after it are pieces of address syntax, not wording. They stand in
// the same table as the captions, so a replacement changes what the code that reads them gets.
const TResStringRec scxSHyperLinkPrefix = {65392, "http://"};
const TResStringRec scxSHyperLinkDoubleSlash = {65393, "//"};
const TResStringRec cxNavigatorHint_First = {65394, "First record"};
const TResStringRec cxNavigatorHint_Prior = {65395, "Prior record"};
const TResStringRec cxNavigatorHint_PriorPage = {65396, "Prior page"};
const TResStringRec cxNavigatorHint_Next = {65397, "Next record"};
const TResStringRec cxNavigatorHint_NextPage = {65398, "Next page"};
const TResStringRec cxNavigatorHint_Last = {65399, "Last record"};
const TResStringRec cxNavigatorHint_Insert = {65400, "Insert record"};
const TResStringRec cxNavigatorHint_Append = {65401, "Append record"};
const TResStringRec cxNavigatorHint_Delete = {65402, "Delete record"};
const TResStringRec cxNavigatorHint_Edit = {65403, "Edit record"};
const TResStringRec cxNavigatorHint_Post = {65404, "Post edit"};
const TResStringRec cxNavigatorHint_Cancel = {65405, "Cancel edit"};
const TResStringRec cxNavigatorHint_Refresh = {65406, "Refresh data"};
const TResStringRec cxNavigatorHint_SaveBookmark = {65407, "Save Bookmark"};
const TResStringRec cxNavigatorHint_GotoBookmark = {65376, "Goto Bookmark"};
const TResStringRec cxNavigatorHint_Filter = {65377, "Filter data"};
// Unlike the hints before it this is a question for the user, and it stands in the table under its
// own prefix, cxNavigator_ instead of cxNavigatorHint_.
const TResStringRec cxNavigator_DeleteRecordQuestion = {65378, "Delete record?"};
// The repository item texts have two parts divided by a bar: a short name, here BlobEdit, and then
// a sentence that describes the editor. A replacement should keep exactly one bar, with the name
// in front of it.
const TResStringRec scxSEditRepositoryBlobItem = {65379, "BlobEdit|Represents the BLOB editor"};
const TResStringRec scxSEditRepositoryButtonItem = {65380, "ButtonEdit|Represents an edit control with embedded buttons"};
const TResStringRec scxSEditRepositoryCalcItem = {65381, "CalcEdit|Represents an edit control with a dropdown calculator window"};
const TResStringRec scxSEditRepositoryCheckBoxItem = {65382, "CheckBox|Represents a check box control that allows selecting an option"};
const TResStringRec scxSEditRepositoryComboBoxItem = {65383, "ComboBox|Represents the combo box editor"};
const TResStringRec scxSEditRepositoryCurrencyItem = {65384, "CurrencyEdit|Represents an editor enabling editing currency data"};
const TResStringRec scxSEditRepositoryDateItem = {65385, "DateEdit|Represents an edit control with a dropdown calendar"};
const TResStringRec scxSEditRepositoryHyperLinkItem = {65386, "HyperLink|Represents a text editor with hyperlink functionality"};
const TResStringRec scxSEditRepositoryImageComboBoxItem = {65387, "ImageComboBox|Represents an editor displaying the list of images and text strings within the dropdown window"};
const TResStringRec scxSEditRepositoryImageItem = {65388, "Image|Represents an image editor"};
const TResStringRec scxSEditRepositoryLookupComboBoxItem = {65389, "LookupComboBox|Represents a lookup combo box control"};
const TResStringRec scxSEditRepositoryMaskItem = {65390, "MaskEdit|Represents a generic masked edit control."};
const TResStringRec scxSEditRepositoryMemoItem = {65391, "Memo|Represents an edit control that allows editing memo data"};
const TResStringRec scxSEditRepositoryMRUItem = {65360, "MRUEdit|Represents a text editor displaying the list of most recently used items (MRU) within a dropdown window"};
const TResStringRec scxSEditRepositoryPopupItem = {65361, "PopupEdit|Represents an edit control with a dropdown list"};
const TResStringRec scxSEditRepositorySpinItem = {65362, "SpinEdit|Represents a spin editor"};
const TResStringRec scxSEditRepositoryRadioGroupItem = {65363, "RadioGroup|Represents a group of radio buttons"};
const TResStringRec scxSEditRepositoryTextItem = {65364, "TextEdit|Represents a single line text editor"};
const TResStringRec scxSEditRepositoryTimeItem = {65365, "TimeEdit|Represents an editor displaying time values"};
const TResStringRec scxRegExprLine = {65366, "Line"};
const TResStringRec scxRegExprChar = {65367, "Char"};
const TResStringRec scxRegExprNotAssignedSourceStream = {65368, "The source stream is not assigned"};
const TResStringRec scxRegExprEmptySourceStream = {65369, "The source stream is empty"};
const TResStringRec scxRegExprCantUsePlusQuantifier = {65370, "The '+' quantifier cannot be applied here"};
const TResStringRec scxRegExprCantUseStarQuantifier = {65371, "The '*' quantifier cannot be applied here"};
const TResStringRec scxRegExprCantCreateEmptyAlt = {65372, "The alternative should not be empty"};
const TResStringRec scxRegExprCantCreateEmptyBlock = {65373, "The block should not be empty"};
// The %s is a placeholder for the offending piece of the expression, so a replacement must keep
// exactly one. With a plus sign filled in, the text reads: Illegal '+'. The same holds for the
// other texts here that contain %s.
const TResStringRec scxRegExprIllegalSymbol = {65374, "Illegal '%s'"};
const TResStringRec scxRegExprIllegalQuantifier = {65375, "Illegal quantifier '%s'"};
const TResStringRec scxRegExprNotSupportQuantifier = {65344, "The parameter quantifiers are not supported"};
const TResStringRec scxRegExprIllegalIntegerValue = {65345, "Illegal integer value"};
const TResStringRec scxRegExprTooBigReferenceNumber = {65346, "Too big reference number"};
const TResStringRec scxRegExprCantCreateEmptyEnum = {65347, "Can't create empty enumeration"};
const TResStringRec scxRegExprSubrangeOrder = {65348, "The starting character of the subrange must be less than the finishing one"};
// Two forms of one message: this one has no placeholder and suits a place where there is no symbol
// to quote, while the next one names what was found instead. They must not be exchanged, since
// only the second expects an argument.
const TResStringRec scxRegExprHexNumberExpected0 = {65349, "Hexadecimal number expected"};
const TResStringRec scxRegExprHexNumberExpected = {65350, "Hexadecimal number expected but '%s' found"};
const TResStringRec scxRegExprMissing = {65351, "Missing '%s'"};
const TResStringRec scxRegExprUnnecessary = {65352, "Unnecessary '%s'"};
// The doubled backslash is C++ escaping; the user sees a single one between the quotes.
const TResStringRec scxRegExprIncorrectSpace = {65353, "The space character is not allowed after '\\'"};
const TResStringRec scxRegExprNotCompiled = {65354, "Regular expression is not compiled"};
const TResStringRec scxRegExprIncorrectParameterQuantifier = {65355, "Incorrect parameter quantifier"};
const TResStringRec scxRegExprCantUseParameterQuantifier = {65356, "The parameter quantifier cannot be applied here"};
// The closing colon belongs to the text, which reads as a heading for the messages that come after
// it.
const TResStringRec scxMaskEditRegExprError = {65357, "Regular expression errors:"};
const TResStringRec scxMaskEditInvalidEditValue = {65358, "The edit value is invalid"};
const TResStringRec scxMaskEditNoMask = {65359, "None"};
const TResStringRec scxMaskEditIllegalFileFormat = {65328, "Illegal file format"};
const TResStringRec scxMaskEditEmptyMaskCollectionFile = {65329, "The mask collection file is empty"};
const TResStringRec scxMaskEditMaskCollectionFiles = {65330, "Mask collection files"};
const TResStringRec cxSSpinEditInvalidNumericValue = {65331, "Invalid numeric value"};
// Beyond the table above: a mask expression nested deeper than its tree may be walked.
const TResStringRec scxRegExprTooDeep = {65332, "The blocks are nested too deeply"};
// ...and one that would grow past the states an automaton may hold.
const TResStringRec scxRegExprTooLarge = {65333, "The mask is too large"};
// ...and a picture file the image editor's Load cannot decode.
const TResStringRec cxSEditPictureNotReadable = {65334, "The picture cannot be read"};

// Returns the same table on each call by reference, so a caller may keep pointers to its rows for
// the life of the program. The table is built on the first call, which makes it usable from
// another unit's start-up code without depending on the order in which units are initialized.
const std::vector<TcxEditResStringEntry>& cxEditResourceStringTable()
{
    // Each row repeats the identifier as a string and as an address, and nothing checks that the
    // two agree: a row with a mistyped name would register the text under that wrong name. The
    // rows hold pointers, not copies, which works because the records have static storage. A
    // record left out of this list can still be read by code but is not registered by name.
    static const std::vector<TcxEditResStringEntry> table = {
        {"cxSEditButtonCancel", &cxSEditButtonCancel},
        {"cxSEditButtonOK", &cxSEditButtonOK},
        {"cxSEditDateConvertError", &cxSEditDateConvertError},
        {"cxSEditInvalidRepositoryItem", &cxSEditInvalidRepositoryItem},
        {"cxSEditNumericValueConvertError", &cxSEditNumericValueConvertError},
        {"cxSEditPopupCircularReferencingError", &cxSEditPopupCircularReferencingError},
        {"cxSEditPostError", &cxSEditPostError},
        {"cxSEditTimeConvertError", &cxSEditTimeConvertError},
        {"cxSEditValidateErrorText", &cxSEditValidateErrorText},
        {"cxSEditValueOutOfBounds", &cxSEditValueOutOfBounds},
        {"cxSEditCheckBoxChecked", &cxSEditCheckBoxChecked},
        {"cxSEditCheckBoxGrayed", &cxSEditCheckBoxGrayed},
        {"cxSEditCheckBoxUnchecked", &cxSEditCheckBoxUnchecked},
        {"cxSRadioGroupDefaultCaption", &cxSRadioGroupDefaultCaption},
        {"cxSTextTrue", &cxSTextTrue},
        {"cxSTextFalse", &cxSTextFalse},
        {"cxSBlobButtonOK", &cxSBlobButtonOK},
        {"cxSBlobButtonCancel", &cxSBlobButtonCancel},
        {"cxSBlobButtonClose", &cxSBlobButtonClose},
        {"cxSBlobMemo", &cxSBlobMemo},
        {"cxSBlobMemoEmpty", &cxSBlobMemoEmpty},
        {"cxSBlobPicture", &cxSBlobPicture},
        {"cxSBlobPictureEmpty", &cxSBlobPictureEmpty},
        {"cxSMenuItemCaptionCut", &cxSMenuItemCaptionCut},
        {"cxSMenuItemCaptionCopy", &cxSMenuItemCaptionCopy},
        {"cxSMenuItemCaptionPaste", &cxSMenuItemCaptionPaste},
        {"cxSMenuItemCaptionDelete", &cxSMenuItemCaptionDelete},
        {"cxSMenuItemCaptionLoad", &cxSMenuItemCaptionLoad},
        {"cxSMenuItemCaptionSave", &cxSMenuItemCaptionSave},
        {"cxSDatePopupClear", &cxSDatePopupClear},
        {"cxSDatePopupNow", &cxSDatePopupNow},
        {"cxSDatePopupOK", &cxSDatePopupOK},
        {"cxSDatePopupToday", &cxSDatePopupToday},
        {"cxSDateError", &cxSDateError},
        {"scxSCalcError", &scxSCalcError},
        {"scxSHyperLinkPrefix", &scxSHyperLinkPrefix},
        {"scxSHyperLinkDoubleSlash", &scxSHyperLinkDoubleSlash},
        {"cxNavigatorHint_First", &cxNavigatorHint_First},
        {"cxNavigatorHint_Prior", &cxNavigatorHint_Prior},
        {"cxNavigatorHint_PriorPage", &cxNavigatorHint_PriorPage},
        {"cxNavigatorHint_Next", &cxNavigatorHint_Next},
        {"cxNavigatorHint_NextPage", &cxNavigatorHint_NextPage},
        {"cxNavigatorHint_Last", &cxNavigatorHint_Last},
        {"cxNavigatorHint_Insert", &cxNavigatorHint_Insert},
        {"cxNavigatorHint_Append", &cxNavigatorHint_Append},
        {"cxNavigatorHint_Delete", &cxNavigatorHint_Delete},
        {"cxNavigatorHint_Edit", &cxNavigatorHint_Edit},
        {"cxNavigatorHint_Post", &cxNavigatorHint_Post},
        {"cxNavigatorHint_Cancel", &cxNavigatorHint_Cancel},
        {"cxNavigatorHint_Refresh", &cxNavigatorHint_Refresh},
        {"cxNavigatorHint_SaveBookmark", &cxNavigatorHint_SaveBookmark},
        {"cxNavigatorHint_GotoBookmark", &cxNavigatorHint_GotoBookmark},
        {"cxNavigatorHint_Filter", &cxNavigatorHint_Filter},
        {"cxNavigator_DeleteRecordQuestion", &cxNavigator_DeleteRecordQuestion},
        {"scxSEditRepositoryBlobItem", &scxSEditRepositoryBlobItem},
        {"scxSEditRepositoryButtonItem", &scxSEditRepositoryButtonItem},
        {"scxSEditRepositoryCalcItem", &scxSEditRepositoryCalcItem},
        {"scxSEditRepositoryCheckBoxItem", &scxSEditRepositoryCheckBoxItem},
        {"scxSEditRepositoryComboBoxItem", &scxSEditRepositoryComboBoxItem},
        {"scxSEditRepositoryCurrencyItem", &scxSEditRepositoryCurrencyItem},
        {"scxSEditRepositoryDateItem", &scxSEditRepositoryDateItem},
        {"scxSEditRepositoryHyperLinkItem", &scxSEditRepositoryHyperLinkItem},
        {"scxSEditRepositoryImageComboBoxItem", &scxSEditRepositoryImageComboBoxItem},
        {"scxSEditRepositoryImageItem", &scxSEditRepositoryImageItem},
        {"scxSEditRepositoryLookupComboBoxItem", &scxSEditRepositoryLookupComboBoxItem},
        {"scxSEditRepositoryMaskItem", &scxSEditRepositoryMaskItem},
        {"scxSEditRepositoryMemoItem", &scxSEditRepositoryMemoItem},
        {"scxSEditRepositoryMRUItem", &scxSEditRepositoryMRUItem},
        {"scxSEditRepositoryPopupItem", &scxSEditRepositoryPopupItem},
        {"scxSEditRepositorySpinItem", &scxSEditRepositorySpinItem},
        {"scxSEditRepositoryRadioGroupItem", &scxSEditRepositoryRadioGroupItem},
        {"scxSEditRepositoryTextItem", &scxSEditRepositoryTextItem},
        {"scxSEditRepositoryTimeItem", &scxSEditRepositoryTimeItem},
        {"scxRegExprLine", &scxRegExprLine},
        {"scxRegExprChar", &scxRegExprChar},
        {"scxRegExprNotAssignedSourceStream", &scxRegExprNotAssignedSourceStream},
        {"scxRegExprEmptySourceStream", &scxRegExprEmptySourceStream},
        {"scxRegExprCantUsePlusQuantifier", &scxRegExprCantUsePlusQuantifier},
        {"scxRegExprCantUseStarQuantifier", &scxRegExprCantUseStarQuantifier},
        {"scxRegExprCantCreateEmptyAlt", &scxRegExprCantCreateEmptyAlt},
        {"scxRegExprCantCreateEmptyBlock", &scxRegExprCantCreateEmptyBlock},
        {"scxRegExprIllegalSymbol", &scxRegExprIllegalSymbol},
        {"scxRegExprIllegalQuantifier", &scxRegExprIllegalQuantifier},
        {"scxRegExprNotSupportQuantifier", &scxRegExprNotSupportQuantifier},
        {"scxRegExprIllegalIntegerValue", &scxRegExprIllegalIntegerValue},
        {"scxRegExprTooBigReferenceNumber", &scxRegExprTooBigReferenceNumber},
        {"scxRegExprCantCreateEmptyEnum", &scxRegExprCantCreateEmptyEnum},
        {"scxRegExprSubrangeOrder", &scxRegExprSubrangeOrder},
        {"scxRegExprHexNumberExpected0", &scxRegExprHexNumberExpected0},
        {"scxRegExprHexNumberExpected", &scxRegExprHexNumberExpected},
        {"scxRegExprMissing", &scxRegExprMissing},
        {"scxRegExprUnnecessary", &scxRegExprUnnecessary},
        {"scxRegExprIncorrectSpace", &scxRegExprIncorrectSpace},
        {"scxRegExprNotCompiled", &scxRegExprNotCompiled},
        {"scxRegExprIncorrectParameterQuantifier", &scxRegExprIncorrectParameterQuantifier},
        {"scxRegExprCantUseParameterQuantifier", &scxRegExprCantUseParameterQuantifier},
        {"scxMaskEditRegExprError", &scxMaskEditRegExprError},
        {"scxMaskEditInvalidEditValue", &scxMaskEditInvalidEditValue},
        {"scxMaskEditNoMask", &scxMaskEditNoMask},
        {"scxMaskEditIllegalFileFormat", &scxMaskEditIllegalFileFormat},
        {"scxMaskEditEmptyMaskCollectionFile", &scxMaskEditEmptyMaskCollectionFile},
        {"scxMaskEditMaskCollectionFiles", &scxMaskEditMaskCollectionFiles},
        {"cxSSpinEditInvalidNumericValue", &cxSSpinEditInvalidNumericValue},
        {"scxRegExprTooDeep", &scxRegExprTooDeep},
        {"scxRegExprTooLarge", &scxRegExprTooLarge},
        {"cxSEditPictureNotReadable", &cxSEditPictureNotReadable},
    };
    return table;
}

// Has the shape the repository expects of a product callback; Initialize passes its address and
// does not call it. It keeps nothing between calls, so it can fill a product again from the start.
void AddcxEditResourceStringNames(TdxProductResourceStrings* product)
{
    // Texts are added in table order, starting with cxSEditButtonCancel.
    for (const auto& e : cxEditResourceStringTable())
        product->Add(e.name, e.resString);
}

namespace cxEditConstsUnit {
namespace {
// Number of Initialize calls not yet matched by a Finalize. It is private to this unit, and only
// those two functions change it.
int counter = 0;
}

// May be called by several users of the editors; each call must be paired with one Finalize.
void Initialize()
{
    // The test sees the value before the increment. With two users the counter goes 0, 1, 2 and
    // only the step from 0 registers the product; registering on each call would hand the
    // repository the same key twice.
    if (counter++ == 0)
        dxResourceStringsRepository()->RegisterProduct(cxEditProductKey, &AddcxEditResourceStringNames);
}

// Undoes one Initialize, and takes the product out of the repository when the last user is gone.
void Finalize()
{
    // The first test keeps an unmatched call from driving the counter below zero, where the next
    // Initialize would find -1 instead of 0 and register nothing. With two users the counter goes
    // 2, 1, 0 and the product leaves on the step to 0.
    if (counter > 0 && --counter == 0)
        dxResourceStringsRepository()->UnRegisterProduct(cxEditProductKey);
}
} // namespace cxEditConstsUnit

} // namespace cx
