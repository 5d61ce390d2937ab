// A style's stored values come back from a form stream the program reads (a file it was given).
// Streams cut at every length, with each byte changed, or claiming a huge text: reading them answers
// with the stream's failure or reads what is there, never past the stream's end, and leaves a style
// that can still be set and read.
#include "tests/toolkit/controls/ControlsTestSupport.h"
#include "tests/common/StreamTestSupport.h"

#include "toolkit/controls/cxContainer.h"

#include <string>

using namespace cx;

namespace stylesfromhostilestreams {

struct Styles {
    rtl::TPersistent owner;
    TcxContainerStyles styles{&owner, TcxContainerStyleClass::Of<TcxContainerStyle>()};
    TcxContainerStyle* N() { return styles.GetStyleNormal(); }
};

class TheStylesReadFromCutAndHostileStreams : public ControlBaseTest {};

TEST_F(TheStylesReadFromCutAndHostileStreams, FailOrReadWhatIsThereAndLeaveTheStyleUsable)
{
    Styles written;
    written.N()->SetColor(clRed);
    written.N()->SetBorderStyle(cbsSingle);
    written.N()->GetFont()->SetName("宋体");
    written.N()->GetFont()->SetSize(11);
    const std::string whole = WriteDefinedProperties(written.N());
    ASSERT_GT(whole.size(), 8u);
    std::vector<std::pair<std::string, std::string>> streams;
    streams.push_back({"empty", ""});
    for (std::size_t n = 1; n < whole.size(); ++n)
        streams.push_back({"cut at " + std::to_string(n), whole.substr(0, n)});
    for (std::size_t i = 0; i < whole.size(); ++i)
        for (const unsigned char b : {0x00, 0x7f, 0xff}) {
            std::string s = whole;
            s[i] = char(b);
            streams.push_back({"byte " + std::to_string(i) + " made " + std::to_string(b), s});
        }
    int failed = 0;
    for (const auto& [name, bytes] : streams) {
        SCOPED_TRACE(name);
        Styles read;
        try {
            ReadDefinedProperties(bytes, read.N());
        } catch (const rtl::Exception&) {
            ++failed;
        }
        read.N()->SetColor(clBlue);
        EXPECT_EQ(read.N()->GetColor(), clBlue);
        if (HasFailure())
            return;
    }
    EXPECT_GT(failed, 0) << "no cut stream failed";
    Styles back;
    ReadDefinedProperties(whole, back.N());
    // The style's own stream values (the font's assigned mark) come back whole.
    EXPECT_TRUE(back.N()->GetAssignedValues() & cxStyleValue(csvFont));
}

} // namespace stylesfromhostilestreams
