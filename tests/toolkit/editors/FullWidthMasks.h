// The full-width digits, points and signs a Chinese input method types in its full-width mode,
// given to a mask editor by the roads a user takes: for the tables of expression masks that take
// them as the ASCII characters they stand for.
#pragma once

#include "tests/toolkit/editors/TextInputTestSupport.h"

#include <QString>

#include <initializer_list>
#include <vector>

// A mask, the full-width text given to it, and the ASCII text the field then holds.
struct FullWidthMaskRow {
    cx::TcxEditMaskKind kind;
    const char* mask;
    const char* given;
    const char* expected;
};

class FullWidthMaskTest : public TextInputTest {
protected:
    // Each row's text given by each road to an empty field of the row's mask, the caret moved
    // `rights` from the start (-1: at the end): the field holds the row's ASCII text.
    void ExpectAsciiByEveryRoad(const std::vector<FullWidthMaskRow>& rows, std::initializer_list<TextRoad> roads, int rights)
    {
        for (const FullWidthMaskRow& row : rows)
            for (const TextRoad road : roads) {
                cx::TcxMaskEdit* e = Masked(row.kind, row.mask, "", rights);
                Give(e, QString::fromUtf8(row.given), road);
                EXPECT_EQ(FieldText(e), row.expected) << row.mask << " \"" << row.given << "\" by " << RoadName(road);
                e->Free();
            }
    }
};
