#pragma once
// cxFilterConsts: the user-visible texts of the filter layer (operator captions, "and", "or",
// "not", "blank" and the special value-list entries), registered under the product key
// "ZivodanFiltor" and read through one overridable function.
#include <string>
#include <vector>

#include "platform/rtl/ResString.h"
#include "toolkit/core/dxCore.h"

namespace cx {

extern const TResStringRec cxSFilterOperatorEqual;
extern const TResStringRec cxSFilterOperatorNotEqual;
extern const TResStringRec cxSFilterOperatorLess;
extern const TResStringRec cxSFilterOperatorLessEqual;
extern const TResStringRec cxSFilterOperatorGreater;
extern const TResStringRec cxSFilterOperatorGreaterEqual;
extern const TResStringRec cxSFilterOperatorLike;
extern const TResStringRec cxSFilterOperatorNotLike;
extern const TResStringRec cxSFilterOperatorBetween;
extern const TResStringRec cxSFilterOperatorNotBetween;
extern const TResStringRec cxSFilterOperatorInList;
extern const TResStringRec cxSFilterOperatorNotInList;
extern const TResStringRec cxSFilterOperatorYesterday;
extern const TResStringRec cxSFilterOperatorToday;
extern const TResStringRec cxSFilterOperatorTomorrow;
extern const TResStringRec cxSFilterOperatorLast7Days;
extern const TResStringRec cxSFilterOperatorLastWeek;
extern const TResStringRec cxSFilterOperatorLast14Days;
extern const TResStringRec cxSFilterOperatorLastTwoWeeks;
extern const TResStringRec cxSFilterOperatorLast30Days;
extern const TResStringRec cxSFilterOperatorLastMonth;
extern const TResStringRec cxSFilterOperatorLastYear;
extern const TResStringRec cxSFilterOperatorPast;
extern const TResStringRec cxSFilterOperatorThisWeek;
extern const TResStringRec cxSFilterOperatorThisMonth;
extern const TResStringRec cxSFilterOperatorThisYear;
extern const TResStringRec cxSFilterOperatorNext7Days;
extern const TResStringRec cxSFilterOperatorNextWeek;
extern const TResStringRec cxSFilterOperatorNext14Days;
extern const TResStringRec cxSFilterOperatorNextTwoWeeks;
extern const TResStringRec cxSFilterOperatorNext30Days;
extern const TResStringRec cxSFilterOperatorNextMonth;
extern const TResStringRec cxSFilterOperatorNextYear;
extern const TResStringRec cxSFilterOperatorFuture;
extern const TResStringRec cxSFilterAndCaption;
extern const TResStringRec cxSFilterOrCaption;
extern const TResStringRec cxSFilterNotCaption;
extern const TResStringRec cxSFilterBlankCaption;
extern const TResStringRec cxSFilterOperatorIsNull;
extern const TResStringRec cxSFilterOperatorIsNotNull;
extern const TResStringRec cxSFilterOperatorBeginsWith;
extern const TResStringRec cxSFilterOperatorDoesNotBeginWith;
extern const TResStringRec cxSFilterOperatorEndsWith;
extern const TResStringRec cxSFilterOperatorDoesNotEndWith;
extern const TResStringRec cxSFilterOperatorContains;
extern const TResStringRec cxSFilterOperatorDoesNotContain;
extern const TResStringRec cxSFilterBoxAllCaption;
extern const TResStringRec cxSFilterBoxCustomCaption;
extern const TResStringRec cxSFilterBoxBlanksCaption;
extern const TResStringRec cxSFilterBoxNonBlanksCaption;

inline constexpr const char* cxFilterProductKey = "ZivodanFiltor";

// Null until the editor framework starts; then it gives the run-time replacement of a text.
using TcxFilterGetResourceStringFunc = std::string (*)(const TResStringRec*);
extern TcxFilterGetResourceStringFunc cxFilterGetResourceStringFunc;
std::string cxSFilterString(const TResStringRec* resString);

struct TcxFilterResStringEntry {
    const char* name;
    const TResStringRec* resString;
};
// The 50 texts in registration order.
const std::vector<TcxFilterResStringEntry>& cxFilterResourceStringTable();
void AddcxFilterResourceStringNames(TdxProductResourceStrings* product);

namespace cxFilterConstsUnit {
void Initialize();   // registers the product (once)
void Finalize();     // unregisters it (once)
} // namespace cxFilterConstsUnit

} // namespace cx
