/*
 * Checks the registry of named painter classes and the counted start-up and shut-down of the unit
 * that holds it. A data object bumps a counter when it dies, which shows when the registry frees
 * what it owns, and a listener records each notification. Both tests work on state shared by the
 * whole process, so a test that shuts the unit down has to start it again before the fixture
 * cleans up.
 */
#include "PainterTestSupport.h"

#include "toolkit/core/cxLookAndFeelPaintersUnit.h"

#include <vector>

namespace {

class ExtendedPainterTest : public PainterCanvasTest {};

// Counts its frees.
class TCountedData : public rtl::TObject {
    RTL_CLASS(TCountedData, rtl::TObject)
    explicit TCountedData(int* frees) : frees_(frees) {}
    ~TCountedData() override { ++*frees_; }

private:
    int* frees_;
};

struct PainterListener : IcxLookAndFeelPainterListener {
    std::vector<TcxCustomLookAndFeelPainterClass> told;
    void PainterChanged(TcxCustomLookAndFeelPainterClass painter) override { told.push_back(painter); }
};

} // namespace

TEST_F(ExtendedPainterTest, RegistryIsSortedCaseInsensitiveAndOwnsItsData)
{
    TcxExtendedStylePainters* painters = GetExtendedStylePainters();
    ASSERT_NE(painters, nullptr);
    PainterListener listener;
    painters->AddListener(&listener);
    // Adding the same listener twice must not double its notifications: the two registrations
    // below give two entries in told, not four.
    painters->AddListener(&listener);
    int frees = 0;
    auto* zData = new TCountedData(&frees);
    EXPECT_TRUE(painters->Register("Zeta", TcxFlatLookAndFeelPainter::Class(), zData));
    EXPECT_TRUE(painters->Register("Alpha", TcxStandardLookAndFeelPainter::Class(), nullptr));
    EXPECT_EQ(painters->GetName(0), "Alpha");
    EXPECT_EQ(listener.told.size(), 2u);

    // This object lives on the stack, so a refused Register must leave it with the caller; a
    // registry that took it over would delete memory that never came from new.
    TCountedData keep(&frees);
    EXPECT_FALSE(painters->Register("ZETA", TcxOffice11LookAndFeelPainter::Class(), &keep));
    EXPECT_EQ(painters->Count(), 2);
    TcxCustomLookAndFeelPainterClass found = nullptr;
    EXPECT_TRUE(painters->GetPainterByName("ZETA", found));
    EXPECT_EQ(found, TcxFlatLookAndFeelPainter::Class());
    std::string name;
    EXPECT_TRUE(painters->GetNameByPainter(TcxFlatLookAndFeelPainter::Class(), name));
    EXPECT_EQ(name, "Zeta");
    rtl::TObject* data = nullptr;
    EXPECT_TRUE(painters->GetPainterData(TcxFlatLookAndFeelPainter::Class(), data));
    EXPECT_EQ(data, zData);
    // A failed lookup also clears name, which still held "Zeta" here.
    EXPECT_FALSE(painters->GetNameByPainter(TcxWinXPLookAndFeelPainter::Class(), name));
    EXPECT_TRUE(name.empty());

    EXPECT_TRUE(painters->Unregister("zeta"));
    EXPECT_EQ(frees, 1);
    EXPECT_FALSE(painters->Unregister("zeta"));
    // Two registrations and one removal make three; the refused Register and the failed Unregister
    // told nobody.
    EXPECT_EQ(listener.told.size(), 3u);
    EXPECT_THROW(painters->GetItem(5), rtl::EListError);
    painters->RemoveListener(&listener);
}

TEST_F(ExtendedPainterTest, UnitStartUpAndShutDown)
{
    ASSERT_NE(cxScrollBarPageBitmap(0), nullptr);
    EXPECT_EQ(cxScrollBarPageBitmap(0)->Canvas()->GetPixel(0, 0), ColorToRGB(clBtnFace));
    EXPECT_EQ(cxScrollBarPageBitmap(0)->Canvas()->GetPixel(1, 0), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(cxScrollBarPageBitmap(1)->Canvas()->GetPixel(0, 0), ColorToRGB(clBlack));
    EXPECT_EQ(cxScrollBarPageBitmap(1)->Canvas()->GetPixel(0, 1), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(GetCurrentPainterClass(), TcxUltraFlatLookAndFeelPainter::Class());
    EXPECT_EQ(cxTextRect({0, 0, 10, 10}), (TRect{2, 2, 8, 8}));

    // A nested start-up changes nothing; the last shut-down frees the list and its data.
    cxLookAndFeelPaintersUnit::Initialize();
    int frees = 0;
    GetExtendedStylePainters()->Register("Skin", TcxFlatLookAndFeelPainter::Class(), new TCountedData(&frees));
    // The fixture's start-up and the nested one make two, so this call only lowers the count to
    // one and the list stays alive.
    cxLookAndFeelPaintersUnit::Finalize();
    EXPECT_NE(GetExtendedStylePainters(), nullptr);
    cxLookAndFeelPaintersUnit::Finalize();
    EXPECT_EQ(GetExtendedStylePainters(), nullptr);
    EXPECT_EQ(cxScrollBarPageBitmap(0), nullptr);
    EXPECT_EQ(frees, 1);
    cxLookAndFeelPaintersUnit::Initialize(); // for TearDown
}
