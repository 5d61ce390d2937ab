// Filter files of the shapes a disk, a copy or a mistaken pick gives the builder dialog's Open
// beside the damaged and foreign files the dialog's own tests take: an empty file, a folder, a
// name that is not there, symbolic links (to a picture, to a filter, to nothing), lists nested past
// any a user builds, a text length past the file's end in a wide-text condition, a count of
// conditions the file cannot hold, two filters one after the other. Each that is no filter is
// refused whole with one message, the conditions and the title kept, by the dialog's Open and by
// the program's LoadFromFile; the malformed ones are refused by a host's stream too. A link to a
// real filter opens it.
#include "FilterBuilderTestSupport.h"
#include "FilterFileRefused.h"

#include "toolkit/core/dxCore.h"
#include "toolkit/grid/cxFilterControl.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace filtershapes {

using namespace fbtest;

std::string Int32(std::int32_t v)
{
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

// The head of a version-3 filter: its marker and the root list's operator (AND).
std::string Head() { return Int32(-2) + std::string(1, '\0'); }

class FilterFileShapesTest : public FilterDialogTest {};

TEST_F(FilterFileShapesTest, FilesOfEveryShapeThatAreNoFiltersAreRefusedWholeAndALinkToAFilterOpens)
{
    const std::string good = dir.filePath("good.flt").toStdString();
    std::string goodBytes;
    // Lists nested 70 deep, each holding the next.
    std::string deep = Int32(-2);
    for (int i = 0; i < 70; ++i)
        deep += std::string(1, '\0') + Int32(1) + std::string(1, '\1');
    deep += std::string(1, '\0') + Int32(0);
    struct Case {
        const char* name;
        std::function<std::string()> path;
        bool malformed;   // its bytes are also given to a host's stream
    };
    const Case cases[] = {
        {"an empty file", [&] { return WriteFile("empty.flt", ""); }, true},
        {"a folder", [&] {
             const QString p = dir.filePath("folder.flt");
             QDir().mkpath(p);
             return p.toStdString();
         }, false},
        {"a name that is not there", [&] { return dir.filePath("missing.flt").toStdString(); }, false},
        {"a link to a JPEG picture", [&] {
             const std::string target = WriteFile("photo.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + std::string(500, 'x'));
             const std::string link = dir.filePath("photo-link.flt").toStdString();
             EXPECT_EQ(::symlink(target.c_str(), link.c_str()), 0);
             return link;
         }, false},
        {"a link to nothing", [&] {
             const std::string link = dir.filePath("dangling.flt").toStdString();
             EXPECT_EQ(::symlink(dir.filePath("gone.flt").toStdString().c_str(), link.c_str()), 0);
             return link;
         }, false},
        {"lists nested 70 deep", [&] { return WriteFile("deep.flt", deep); }, true},
        {"a count of conditions the file cannot hold", [&] {
             return WriteFile("count.flt", Head() + Int32(0x7FFFFFFF) + std::string(1, '\0') + std::string(40, '\0'));
         }, true},
        {"a wide-text condition whose text runs past the end", [&] {
             return WriteFile("wide.flt", Head() + Int32(1) + std::string(1, '\0') + dxUnicodeStreamSignature +
                                              std::string(1, '\0') + Int32(0x3FFFFFF0) + std::string(16, 'a'));
         }, true},
        {"two filters one after the other", [&] { return WriteFile("two.flt", goodBytes + goodBytes); }, false},
    };
    Run([&](TfmFilterControlDialog* d) {
        goodBytes = SaveReadingEquals(d, good);
        ASSERT_GT(goodBytes.size(), 8u);
        const std::string title = d->Caption();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string path = c.path();
            shown.clear();
            answer = path;
            Press(d->btOpen);
            ExpectOpenRefused(d, path, title, shown);
            if (c.malformed) {
                std::ifstream in(path, std::ios::binary);
                const std::string bytes{std::istreambuf_iterator<char>(in), {}};
                TMemoryStream stream;
                stream.WriteBuffer(bytes.data(), std::int64_t(bytes.size()));
                stream.SetPosition(0);
                bool raised = false;
                try {
                    d->FilterControl->LoadFromStream(&stream);
                } catch (const Exception&) {
                    raised = true;
                }
                EXPECT_TRUE(raised) << "a host's stream took it";
                EXPECT_EQ(d->FilterControl->RowCount(), 2);
            }
        }
        // A link to the filter saved opens it, under the link's name.
        const std::string link = dir.filePath("good-link.flt").toStdString();
        ASSERT_EQ(::symlink(good.c_str(), link.c_str()), 0);
        d->FilterControl->Clear();
        shown.clear();
        answer = link;
        Press(d->btOpen);
        EXPECT_TRUE(shown.empty()) << shown[0];
        EXPECT_EQ(d->FilterControl->RowCount(), 2);
        EXPECT_EQ(d->Caption(), "Filter builder - [" + link + "]");
        d->SetModalResult(mrCancel);
    });
}


// A saved filter cut at every length, and one with a stray byte after its end, is no filter: the
// dialog's Open refuses each whole with one message and keeps the conditions and the title it had.
TEST_F(FilterFileShapesTest, AFilterCutAtEveryLengthOrWithAByteMoreIsRefusedWhole)
{
    Run([&](TfmFilterControlDialog* d) {
        const std::string goodBytes = SaveReadingEquals(d, dir.filePath("good.flt").toStdString());
        ASSERT_GT(goodBytes.size(), 8u);
        const std::string title = d->Caption();
        for (std::size_t n = 1; n <= goodBytes.size(); ++n) {
            const bool cut = n < goodBytes.size();
            SCOPED_TRACE(cut ? "cut to " + std::to_string(n) + " bytes" : std::string("a byte more"));
            const std::string path = WriteFile("cut.flt", cut ? goodBytes.substr(0, n) : goodBytes + std::string(1, '\1'));
            shown.clear();
            answer = path;
            Press(d->btOpen);
            ExpectOpenRefused(d, path, title, shown);
        }
        d->SetModalResult(mrCancel);
    });
}

} // namespace filtershapes
