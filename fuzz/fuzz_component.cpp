// The component reader, through the filter criteria of a data controller (LoadFromStream reads a
// TFilterWrapper component). Any bytes either load or are refused with EReadError; criteria that
// loaded save a stream that loads into another controller and saves the same bytes again.
#include "platform/rtl/Streams.h"
#include "tests/toolkit/data/DataControllerTestHelpers.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using cxtest::TTestDataController;

std::unique_ptr<TTestDataController, void (*)(TTestDataController*)> Controller()
{
    auto* dc = new TTestDataController();
    dc->AddColumn(cx::TcxIntegerValueType::Class());
    dc->AddColumn(cx::TcxStringValueType::Class());
    dc->AddColumn(cx::TcxFloatValueType::Class());
    cxtest::Fill(*dc, 0, {1, 2, 3});
    cxtest::Fill(*dc, 1, {"a", "B", "c%"});
    return {dc, [](TTestDataController* p) { p->Free(); }};
}

std::vector<Byte> Saved(TTestDataController& dc)
{
    rtl::TMemoryStream stream;
    dc.Filter()->SaveToStream(&stream);
    return stream.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto dc = Controller();
    rtl::TMemoryStream in(std::vector<Byte>(data, data + size));
    try {
        dc->Filter()->LoadFromStream(&in);
    } catch (const rtl::EReadError&) {
        return 0;
    }
    const std::vector<Byte> first = Saved(*dc);
    auto other = Controller();
    rtl::TMemoryStream again(first);
    other->Filter()->LoadFromStream(&again);   // what the criteria saved must load
    if (Saved(*other) != first || other->RowRecords() != dc->RowRecords())
        std::abort();
    return 0;
}
