/*
 * Checks the route table from sheet cells to verdict, then the dialog that drives it. Rows come
 * from ReadSheet, or from MakeRow through the helpers below, and land in RouteTable; BuildIndex
 * then has to run before Find or CheckRoute can see them. The helpers turn hex text into the
 * packed six-byte addresses that CheckRoute takes. Failed reads are provoked with unsuitable files
 * and with scripts standing in for the reader process, and the dialog tests follow the same table
 * through opening, confirming, closing and cancelling.
 */
#include "console/FDlgTstRoute.h"
#include "console/SheetReaderProcess.h"

#include "DialogsTestApp.h"
#include "meter/FFunct.h"

#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include "tests/common/TestPaths.h"

namespace {

std::string Fixture(const char* name)
{
    return testpaths::FixturesDir() + "/" + name;
}

struct Addr {
    std::uint8_t b[6];
};

// Gives six bytes in the order of the text, so "010000000000" starts with 0x01. It has to match
// the byte order MakeRow stores, because paths built from it are compared with the rows'
// addresses.
Addr A(const std::string& text12)
{
    Addr a{};
    HexToBytes(text12, a.b, 6);
    return a;
}

// Packs the addresses end to end without separators, in path order: two addresses give 12 bytes,
// which Check turns back into a count of 2.
std::vector<std::uint8_t> Path(std::initializer_list<const char*> addresses)
{
    std::vector<std::uint8_t> path;
    for (const char* text : addresses) {
        const Addr a = A(text);
        path.insert(path.end(), a.b, a.b + 6);
    }
    return path;
}

// Builds an indexed table without a sheet. A row that MakeRow refuses is left out silently, so a
// mistyped address here shows up later as an unexpected kRouteWrong.
TRouteTest TableOf(std::initializer_list<std::array<const char*, 3>> rows)
{
    TRouteTest routes;
    for (const auto& cells : rows) {
        _StRouteMeter row;
        if (TRouteTest::MakeRow(cells[0], cells[1], cells[2], row))
            routes.RouteTable.push_back(row);
    }
    routes.BuildIndex();
    return routes;
}

int Check(const TRouteTest& routes, const std::vector<std::uint8_t>& path, std::uint8_t phase,
          bool cross, std::uint8_t* phaseByte = nullptr)
{
    // A value no test expects as a phase, so an expectation of 1 or 2 cannot pass unless
    // CheckRoute really wrote the byte.
    std::uint8_t byte = 0xEE;
    const int result = routes.CheckRoute(path.data(), static_cast<int>(path.size() / 6), phase,
                                         cross, byte);
    if (phaseByte)
        *phaseByte = byte;
    return result;
}

} // namespace

TEST(RouteRows, CellsAreReadAsTheSheetDescribes)
{
    struct Case {
        const char* address;
        const char* parent;
        const char* phase;
        bool kept;
        const char* addressText;
        const char* parentText;
        const char* phaseText;
        int phaseValue;
    };
    // Short addresses are padded on the left to 12 digits and long ones keep their first 12; an
    // address of zero or nothing drops the row. The phase text is trimmed but keeps its case, so "
    // c " becomes "c" with value 3. Without a usable letter the text is 自动 and the value depends
    // on the address: 12345 gives 3, 12346 gives 1.
    const Case cases[] = {
        {"010000000000", "", "A", true, "010000000000", "NULL", "A", 1},
        {"020000000000", "010000000000", "b", true, "020000000000", "010000000000", "b", 2},
        {"12345", "", "", true, "000000012345", "NULL", "自动", 3},
        {"12346", "", "x", true, "000000012346", "NULL", "自动", 1},
        {"1234567890ABCDEF", "", "x", true, "1234567890AB", "NULL", "自动", 3},
        {"000000000005", "7", " c ", true, "000000000005", "000000000007", "c", 3},
        {"0", "", "A", false, "", "", "", 0},
        {"", "", "", false, "", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        _StRouteMeter row;
        ASSERT_EQ(TRouteTest::MakeRow(c.address, c.parent, c.phase, row), c.kept);
        if (!c.kept)
            continue;
        EXPECT_EQ(row.AddressText, c.addressText);
        EXPECT_EQ(row.ParentText, c.parentText);
        EXPECT_EQ(row.PhaseText, c.phaseText);
        EXPECT_EQ(row.Phase, c.phaseValue);
    }
    _StRouteMeter row;
    ASSERT_TRUE(TRouteTest::MakeRow("0102030405AB", "", "A", row));
    const std::uint8_t expected[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0xAB};
    EXPECT_EQ(std::memcmp(row.Address, expected, 6), 0);
    // A meter without a parent is stored with six 0xFF bytes as its parent address, shown as
    // "NULL" in the text.
    const std::uint8_t top[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(row.ParentAddress, top, 6), 0);
}

TEST(RouteSheet, BasicSheetIsReadInOrder)
{
    TRouteTest routes;
    routes.ReadSheet(Fixture("route-basic.xls"));
    // Fatal on purpose, since the loop below indexes five rows.
    ASSERT_EQ(routes.RouteTable.size(), 5u);
    const char* expected[][3] = {
        {"010000000000", "NULL", "A"},
        {"020000000000", "010000000000", "b"},
        {"000000012345", "NULL", "自动"},
        {"030000000000", "020000000000", "C"},
        {"1234567890AB", "NULL", "自动"},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(routes.RouteTable[i].AddressText, expected[i][0]);
        EXPECT_EQ(routes.RouteTable[i].ParentText, expected[i][1]);
        EXPECT_EQ(routes.RouteTable[i].PhaseText, expected[i][2]);
    }
    EXPECT_EQ(routes.RouteTable[2].Phase, 3);
    // Reading a sheet does not make it searchable; BuildIndex is a separate step.
    EXPECT_FALSE(routes.IndexReady);
}

TEST(RouteSheet, KeepsAtMost2049Rows)
{
    TRouteTest routes;
    routes.ReadSheet(Fixture("route-2100.xls"));
    // The rows kept are the first ones in sheet order: row n holds address n, so the last is 2049
    // with parent 2048.
    ASSERT_EQ(routes.RouteTable.size(), 2049u);
    EXPECT_EQ(routes.RouteTable.front().AddressText, "000000000001");
    EXPECT_EQ(routes.RouteTable.back().AddressText, "000000002049");
    EXPECT_EQ(routes.RouteTable.back().ParentText, "000000002048");

    // A long chain through the index: 5 -> 4 -> ... -> 1.
    ASSERT_TRUE(routes.BuildIndex());
    // A path runs from the top of the tree down to the destination, each address being the parent
    // of the next.
    const auto path = Path({"000000000001", "000000000002", "000000000003", "000000000004",
                            "000000000005"});
    // Row 4 is the destination 000000000005; passing its own phase leaves only the chain of
    // parents to decide the result.
    EXPECT_EQ(Check(routes, path, routes.RouteTable[4].Phase, false), kRouteGood);
}

TEST(RouteSheet, UnreadableSheetsRaiseAndKeepTheTable)
{
    const std::string notSheet = FreshIniPath("not-a-sheet.xls");
    // Plain text under an .xls name. It carries column headings and a row, so it is the format
    // that has to be refused.
    std::ofstream(notSheet) << "电表地址,上一级电表地址,相位\n010000000000,,A\n";
    const std::string missing = FreshIniPath("missing.xls");

    for (const std::string& file : {Fixture("route-nosheet1.xls"), Fixture("route-nocolumn.xls"),
                                    notSheet, missing}) {
        SCOPED_TRACE(file);
        TRouteTest routes;
        // Each round starts from a filled table, so a failed read that emptied or partly replaced
        // it would change the count of 5.
        routes.ReadSheet(Fixture("route-basic.xls"));
        try {
            routes.ReadSheet(file);
            ADD_FAILURE() << "no error raised";
        } catch (const ERouteSheetError& error) {
            EXPECT_FALSE(std::string(error.what()).empty());
        }
        EXPECT_EQ(routes.RouteTable.size(), 5u);
    }
    // The loop above already requires this file to raise; here the message must also name the
    // column that was not found.
    TRouteTest routes;
    try {
        routes.ReadSheet(Fixture("route-nocolumn.xls"));
    } catch (const ERouteSheetError& error) {
        EXPECT_NE(std::string(error.what()).find("上一级电表地址"), std::string::npos);
    }
}

// A crafted file whose directory entry claims a name far longer than the entry makes FreeXL read
// out of bounds: the reader runs in a child process, and the console only sees a refusal.
TEST(RouteSheet, CraftedFileIsRefusedAndTheTableKept)
{
    // Qt needs its application object before the first widget is constructed.
    EnsureDialogsApp();
    TRouteTest routes;
    TDlgTstRoute dialog(nullptr, &routes);
    std::vector<std::string> errors;
    // The dialog reports a failed sheet through this handler instead of letting the exception out,
    // so the test counts messages.
    dialog.OnError = [&](const std::string& message) { errors.push_back(message); };
    dialog.OpenSheet(Fixture("route-basic.xls"));
    ASSERT_EQ(routes.RouteTable.size(), 5u);

    dialog.OpenSheet(Fixture("route-crafted.xls"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("无法作为Excel文件(*.xls)打开", 0), 0u) << errors[0];
    EXPECT_EQ(routes.RouteTable.size(), 5u);
    EXPECT_EQ(dialog.LVMeterInfo->topLevelItemCount(), 5);
}

// Whatever the reader does wrong (crashes, hangs, writes garbage, stops part-way), the result is a
// failure and the console goes on.
TEST(RouteSheet, AFailingReaderGivesFailure)
{
    const std::filesystem::path folder = std::filesystem::path(FreshIniPath("reader")).parent_path();
    struct Case { const char* Name; const char* Script; };
    // The doubled backslashes leave the octal escapes to the shell's printf, which writes the raw
    // bytes. The "hang" script uses exec so that sleep replaces the shell and no second process is
    // left holding the output. A null script means no file is written.
    const Case cases[] = {
        {"crash", "echo 'reader failed' >&2\nkill -SEGV $$\n"},
        {"hang", "printf 'ARS1'\nexec sleep 30\n"},
        {"garbage", "printf 'hello world'\n"},
        {"cut short", "printf 'ARS1R\\003\\000\\000\\000ab'\n"},
        {"bad status", "printf 'ARS1X\\077\\000\\000\\000\\000'\n"},
        {"exit code", "printf 'ARS1E'\nexit 3\n"},
        {"missing program", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The loop takes cases by reference, so the pointer difference is the case's index:
        // "crash" uses reader-0 and "missing program" names reader-6, which does not exist.
        const std::filesystem::path script = folder / (std::string("reader-") + std::to_string(&c - cases));
        if (c.Script) {
            // The temporary stream closes at the end of this statement; a file still open for
            // writing could not be executed.
            std::ofstream(script) << "#!/bin/sh\n" << c.Script;
            std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        }
        // With 300 ms allowed, the "hang" case has to fail long before its 30-second sleep ends.
        const auto result = RunSheetReader(Fixture("route-basic.xls"), std::chrono::milliseconds(300), script.string());
        EXPECT_EQ(result.Status, routewire::TStatus::Failed);
        EXPECT_TRUE(result.Rows.empty());
    }
    // The real reader on a sound sheet, for comparison.
    const auto good = RunSheetReader(Fixture("route-basic.xls"));
    EXPECT_EQ(good.Status, routewire::TStatus::Ok);
    // The reader delivers six rows for a sheet that gives five table entries, so its count is not
    // the table's.
    EXPECT_EQ(good.Rows.size(), 6u);
}

// The file dialog shows the filter once, as written, and lists .xls files with it.
TEST(RouteDialog, FileFilterReadsOnce)
{
    EnsureDialogsApp();
    QFileDialog files;
    // Only Qt's own dialog has child widgets to search; a native one would have no fileTypeCombo.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setNameFilter(QString::fromUtf8(TDlgTstRoute::SheetFilter));
    const auto* types = files.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->count(), 1);
    EXPECT_EQ(types->itemText(0).toStdString(), "所有Microsoft Office Excel文件(*.xls)");
}

TEST(RouteCheck, PathAndPhaseAgainstTheTable)
{
    const auto routes = TableOf({{"010000000000", "", "A"}, {"020000000000", "010000000000", "b"}});
    const auto path = Path({"010000000000", "020000000000"});
    std::uint8_t phaseByte = 0;
    EXPECT_EQ(Check(routes, path, 2, false, &phaseByte), kRouteGood);
    EXPECT_EQ(phaseByte, 2);
    // The destination's row says phase 2. Without cross a different phase is reported and the byte
    // stays the 1 passed in; with cross the route is accepted and the byte becomes the table's 2.
    EXPECT_EQ(Check(routes, path, 1, false, &phaseByte), kRoutePhaseDiffers);
    EXPECT_EQ(phaseByte, 1);
    EXPECT_EQ(Check(routes, path, 1, true, &phaseByte), kRouteGood);
    EXPECT_EQ(phaseByte, 2);

    // Directly reached: only a meter at the top of the tree agrees.
    EXPECT_EQ(Check(routes, Path({"020000000000"}), 2, false), kRouteWrong);
    EXPECT_EQ(Check(routes, Path({"010000000000"}), 1, false), kRouteGood);
    // Wrong order, unknown relay, unknown destination, no addresses.
    EXPECT_EQ(Check(routes, Path({"020000000000", "010000000000"}), 1, false), kRouteWrong);
    EXPECT_EQ(Check(routes, Path({"090000000000", "020000000000"}), 2, false), kRouteWrong);
    EXPECT_EQ(Check(routes, Path({"010000000000", "090000000000"}), 2, false), kRouteWrong);
    std::uint8_t byte = 0;
    EXPECT_EQ(routes.CheckRoute(nullptr, 0, 1, false, byte), kRouteWrong);

    // Both meters are known here but both sit at the top, so the two-step path fails on the parent
    // link alone.
    const auto flat = TableOf({{"010000000000", "", "A"}, {"020000000000", "", "b"}});
    EXPECT_EQ(Check(flat, path, 2, false), kRouteWrong);
    EXPECT_EQ(Check(flat, Path({"020000000000"}), 2, false), kRouteGood);
    EXPECT_EQ(Check(flat, Path({"020000000000"}), 3, false), kRoutePhaseDiffers);

    const auto automatic = TableOf({{"12345", "", ""}});
    EXPECT_EQ(Check(automatic, Path({"000000012345"}), 3, false), kRouteGood);
}

TEST(RouteCheck, BucketCollisionsAndIndexState)
{
    // Find addresses that share a bucket.
    std::map<int, std::vector<std::string>> byBucket;
    std::vector<std::string> colliding;
    // Looks for three addresses in one bucket: two go into the table and the third stays out.
    for (int i = 1; colliding.empty() && i < 100000; ++i) {
        char text[13];
        std::snprintf(text, sizeof text, "%012d", i);
        const Addr a = A(text);
        auto& list = byBucket[TRouteTest::BucketOf(a.b)];
        list.push_back(text);
        if (list.size() == 3)
            colliding = list;
    }
    ASSERT_EQ(colliding.size(), 3u);

    TRouteTest routes;
    for (int i = 0; i < 2; ++i) {
        _StRouteMeter row;
        TRouteTest::MakeRow(colliding[static_cast<std::size_t>(i)], "", "A", row);
        routes.RouteTable.push_back(row);
    }
    ASSERT_TRUE(routes.BuildIndex());
    const int bucket = TRouteTest::BucketOf(A(colliding[0]).b);
    EXPECT_EQ(routes.RouteIndex[static_cast<std::size_t>(bucket)].Count, 2);
    EXPECT_EQ(routes.Find(A(colliding[0]).b), 0);
    EXPECT_EQ(routes.Find(A(colliding[1]).b), 1);
    // This address shares the occupied bucket, so the -1 must come from comparing addresses and
    // not from finding the bucket empty.
    EXPECT_EQ(routes.Find(A(colliding[2]).b), -1);
    EXPECT_EQ(Check(routes, Path({colliding[1].c_str()}), 1, false), kRouteGood);
    EXPECT_EQ(Check(routes, Path({colliding[2].c_str()}), 1, false), kRouteWrong);

    routes.ClearIndex();
    EXPECT_FALSE(routes.IndexReady);
    // Find works only through the index: the row is still in RouteTable, yet it is not found once
    // the index is cleared.
    EXPECT_EQ(routes.Find(A(colliding[0]).b), -1);
    EXPECT_EQ(routes.RouteTable.size(), 2u);

    TRouteTest empty;
    EXPECT_FALSE(empty.BuildIndex());
    EXPECT_FALSE(empty.IndexReady);
}

TEST(RouteDialog, OpenConfirmCancelAndClose)
{
    EnsureDialogsApp();
    TRouteTest routes;
    TDlgTstRoute dialog(nullptr, &routes);
    std::vector<std::string> errors;
    dialog.OnError = [&](const std::string& message) { errors.push_back(message); };
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("路由测试表单"));

    dialog.BitBtn2Click();  // empty table: nothing
    EXPECT_FALSE(dialog.IndexReady());
    EXPECT_TRUE(dialog.BtnOpen->isEnabled());

    dialog.OpenSheet(Fixture("route-basic.xls"));
    EXPECT_EQ(dialog.SheetFileName, Fixture("route-basic.xls"));
    ASSERT_EQ(dialog.LVMeterInfo->topLevelItemCount(), 5);
    EXPECT_EQ(dialog.LVMeterInfo->topLevelItem(2)->text(0), QStringLiteral("000000012345"));
    EXPECT_EQ(dialog.LVMeterInfo->topLevelItem(2)->text(2), QStringLiteral("自动"));

    dialog.OpenSheet(Fixture("route-nosheet1.xls"));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(dialog.LVMeterInfo->topLevelItemCount(), 5);

    // Confirming builds the index and locks the open button, so no other sheet is opened from it
    // while the index stands.
    dialog.BitBtn2Click();
    EXPECT_TRUE(routes.IndexReady);
    EXPECT_FALSE(dialog.BtnOpen->isEnabled());

    dialog.show();
    dialog.close();
    EXPECT_FALSE(routes.IndexReady);
    EXPECT_FALSE(dialog.BtnOpen->isEnabled());  // closing keeps the button's state

    // Closing dropped the index but kept the rows, so confirming again rebuilds it without
    // reopening the sheet.
    dialog.BitBtn2Click();
    EXPECT_TRUE(routes.IndexReady);
    // Cancelling drops the index too, but unlike closing it enables the open button again; the
    // rows stay.
    dialog.BitBtn3Click();
    EXPECT_FALSE(routes.IndexReady);
    EXPECT_TRUE(dialog.BtnOpen->isEnabled());
    EXPECT_EQ(routes.RouteTable.size(), 5u);
}
