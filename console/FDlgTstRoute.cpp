/*
 * Loads a table of meter addresses, parent addresses and phases from a sheet and judges relay
 * paths against it. ReadSheet turns the reader's cells into RouteTable through MakeRow; BuildIndex
 * sorts the row numbers into hash buckets, through which Find and CheckRoute look addresses up.
 * The buckets hold positions in RouteTable, so the index has to be built after the table is
 * loaded. The dialog keeps this order: confirming builds the index and disables loading, while
 * cancelling or closing drops the index.
 */
#include "console/FDlgTstRoute.h"

#include "console/MessageBox.h"

#include "console/SheetReaderProcess.h"

#include "meter/FFunct.h"
#include "platform/rtl/SysUtils.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>


#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

const char* const kAddressColumn = "电表地址";
const char* const kParentColumn = "上一级电表地址";
const char* const kPhaseColumn = "相位";

void AddressBytes(const std::string& text12, std::uint8_t out[6])
{
    // Cleared first, so that a byte HexToBytes does not write is 0 and not left over.
    std::memset(out, 0, 6);
    HexToBytes(text12, out, 6);
}

// The phase of a row whose phase cell names none: the address as a decimal number modulo 3, with
// 0 taken as 3 (a text that is not a decimal number counts as 0).
std::uint8_t AutomaticPhase(const std::string& addressText)
{
    unsigned long long value = 0;
    const char* begin = addressText.data();
    const char* end = begin + addressText.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // from_chars stops at the first character that is no digit, so "00000000001A" would pass as 1
    // without the test of ptr. As 0 it gets phase 3; "000000000005" gets 5 % 3 = 2.
    if (ec != std::errc() || ptr != end)
        value = 0;
    const auto phase = static_cast<std::uint8_t>(value % 3);
    return phase == 0 ? 3 : phase;
}

} // namespace

bool TRouteTest::MakeRow(const std::string& addressCell, const std::string& parentCell,
                         const std::string& phaseCell, _StRouteMeter& row)
{
    const std::string address = rtl::Trim(addressCell);
    const std::string parent = rtl::Trim(parentCell);
    const std::string phase = rtl::Trim(phaseCell);
    // Rows to skip: address "0", or three blank cells. A row with a blank address but a parent or
    // a phase is kept.
    if (address == "0" || (address.empty() && parent.empty() && phase.empty()))
        return false;

    row = _StRouteMeter{};
    row.AddressText = PadLeftZeros(address, 12);
    AddressBytes(row.AddressText, row.Address);
    // A meter without a parent gets both marks of the top level, and CheckRoute needs both: it
    // tests the text for a path of one address and the FF bytes for longer ones.
    if (parent.empty()) {
        row.ParentText = "NULL";
        std::memset(row.ParentAddress, 0xFF, 6);
    } else {
        row.ParentText = PadLeftZeros(parent, 12);
        AddressBytes(row.ParentText, row.ParentAddress);
    }
    if (phase == "A" || phase == "a")
        row.Phase = 1;
    else if (phase == "B" || phase == "b")
        row.Phase = 2;
    else if (phase == "C" || phase == "c")
        row.Phase = 3;
    // Phase is still 0 when the cell was blank or held anything but one of the three letters, so a
    // "D" is also replaced by the automatic phase.
    if (row.Phase != 0) {
        row.PhaseText = phase;
    } else {
        row.Phase = AutomaticPhase(row.AddressText);
        row.PhaseText = "自动";
    }
    return true;
}

void TRouteTest::ReadSheet(const std::string& fileName)
{
    using routewire::TStatus;
    // Every failure below throws before RouteTable is assigned, so the table loaded earlier
    // survives a bad file.
    const routewire::TSheetResult sheet = RunSheetReader(fileName);
    switch (sheet.Status) {
    case TStatus::Ok:
        break;
    case TStatus::NoSheet1:
        throw ERouteSheetError("Excel文件中没有工作表Sheet1: " + fileName);
    case TStatus::NoDimensions:
        throw ERouteSheetError("工作表Sheet1无法读取: " + fileName);
    case TStatus::NoAddressColumn:
        throw ERouteSheetError(std::string("工作表Sheet1中没有列\"") + kAddressColumn + "\"");
    case TStatus::NoParentColumn:
        throw ERouteSheetError(std::string("工作表Sheet1中没有列\"") + kParentColumn + "\"");
    case TStatus::NoPhaseColumn:
        throw ERouteSheetError(std::string("工作表Sheet1中没有列\"") + kPhaseColumn + "\"");
    case TStatus::BadCell:
        throw ERouteSheetError("路由测试表读取失败: 第" + std::to_string(sheet.Row) + "行");
    default:
        // Not an .xls file, or one that made the reader fail: the same words for both.
        throw ERouteSheetError("无法作为Excel文件(*.xls)打开: " + fileName);
    }
    std::vector<_StRouteMeter> table;
    for (const routewire::TCells& cells : sheet.Rows) {
        // Counts the rows kept, not those skipped; what follows the limit is dropped without an
        // error. BuildIndex stores row numbers in 16 bits, so kMaxRows must not exceed 65536.
        if (static_cast<int>(table.size()) >= kMaxRows)
            break;
        _StRouteMeter row;
        if (MakeRow(cells[0], cells[1], cells[2], row))
            table.push_back(std::move(row));
    }
    RouteTable = std::move(table);
}

int TRouteTest::BucketOf(const std::uint8_t address[6])
{
    // The low 11 bits of the checksum give 0 to 2047, so RouteIndex needs 2048 buckets. A checksum
    // of 0x1A2B falls into bucket 0x22B, which is 555.
    return Crc16X25(address, 6) & 0x7FF;
}

bool TRouteTest::BuildIndex()
{
    // An empty table changes nothing: an index built earlier and IndexReady stay as they are.
    if (RouteTable.empty())
        return false;
    IndexReady = true;
    // Without this a second build would add the row numbers to those of the first.
    for (auto& bucket : RouteIndex)
        bucket = RouteBucket{};
    for (std::size_t i = 0; i < RouteTable.size(); ++i) {
        auto& bucket = RouteIndex[static_cast<std::size_t>(BucketOf(RouteTable[i].Address))];
        ++bucket.Count;
        // Rows enter in table order, so for an address listed twice Find returns the earlier row.
        bucket.Rows.push_back(static_cast<std::uint16_t>(i));
    }
    return true;
}

void TRouteTest::ClearIndex()
{
    // Only the index goes; RouteTable stays and can be indexed again.
    IndexReady = false;
    for (auto& bucket : RouteIndex)
        bucket = RouteBucket{};
}

int TRouteTest::Find(const std::uint8_t address[6]) const
{
    const auto& bucket = RouteIndex[static_cast<std::size_t>(BucketOf(address))];
    for (const std::uint16_t row : bucket.Rows) {
        // Different addresses can share a bucket, so all six bytes are compared. The size test
        // covers row numbers left from a longer table.
        if (row < RouteTable.size() && std::memcmp(RouteTable[row].Address, address, 6) == 0)
            return row;
    }
    return -1;
}

// The path holds `count` addresses of 6 bytes, from the first relay to the destination meter. Each
// must be listed with the address before it as its parent, and the first must have none.
// meterPhaseByte is set on every return: to the frame's phase, or to the table's when crossPhase
// is set and the destination is listed.
int TRouteTest::CheckRoute(const std::uint8_t* path, int count, std::uint8_t framePhase,
                           bool crossPhase, std::uint8_t& meterPhaseByte) const
{
    meterPhaseByte = framePhase;
    if (!path || count < 1)
        return kRouteWrong;

    static const std::uint8_t kTop[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const std::uint8_t* destination = path + 6 * (count - 1);
    const int destinationRow = Find(destination);
    if (destinationRow < 0)
        return kRouteWrong;

    bool pathGood = true;
    if (count == 1) {
        pathGood = RouteTable[static_cast<std::size_t>(destinationRow)].ParentText == "NULL";
    } else {
        const std::uint8_t* current = destination;
        // Walks back from the destination. For R1, R2, M the parent of M must be R2 (k = 3), that
        // of R2 must be R1 (k = 2) and that of R1 the FF address (k = 1).
        for (int k = count; k > 0; --k) {
            const std::uint8_t* expectedParent = k == 1 ? kTop : path + 6 * (k - 2);
            const int row = Find(current);
            if (row < 0 || std::memcmp(RouteTable[static_cast<std::size_t>(row)].ParentAddress,
                                       expectedParent, 6) != 0) {
                pathGood = false;
                break;
            }
            current = expectedParent;
        }
    }

    const std::uint8_t tablePhase = RouteTable[static_cast<std::size_t>(destinationRow)].Phase;
    bool phaseGood;
    // Across phases the table's phase is handed out and any frame phase is accepted; otherwise the
    // two must be equal.
    if (crossPhase) {
        meterPhaseByte = tablePhase;
        phaseGood = true;
    } else {
        phaseGood = framePhase == tablePhase;
    }
    // A wrong path outranks a differing phase, so kRoutePhaseDiffers implies that the path itself
    // matched.
    if (!pathGood)
        return kRouteWrong;
    return phaseGood ? kRouteGood : kRoutePhaseDiffers;
}

// ---------------------------------------------------------------------------------------------

TDlgTstRoute::TDlgTstRoute(QWidget* parent, TRouteTest* routes)
    : QDialog(parent)
{
    // Without a table from the caller the dialog owns one; a table passed in is not owned and must
    // outlive the dialog.
    if (!routes) {
        ownRoutes_ = std::make_unique<TRouteTest>();
        routes = ownRoutes_.get();
    }
    routes_ = routes;

    setWindowTitle(QStringLiteral("路由测试表单"));
    LVMeterInfo = new QTreeWidget(this);
    LVMeterInfo->setObjectName(QStringLiteral("LVMeterInfo"));
    LVMeterInfo->setRootIsDecorated(false);
    LVMeterInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
    LVMeterInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LVMeterInfo->setHeaderLabels({QStringLiteral("电表地址"), QStringLiteral("上一级电表地址"),
                                  QStringLiteral("相位")});
    // Columns as wide as a 12-digit address (or their caption) and the phase texts.
    const QFontMetrics metrics(LVMeterInfo->font());
    const QFontMetrics header(LVMeterInfo->header()->font());
    const auto column = [&](const char* widest, int index) {
        const QString caption = LVMeterInfo->headerItem()->text(index);
        return std::max(metrics.horizontalAdvance(QString::fromUtf8(widest)), header.horizontalAdvance(caption)) + 16;
    };
    int total = 0;
    const char* widest[3] = {"DDDDDDDDDDDD", "DDDDDDDDDDDD", "自动"};
    for (int c = 0; c < 3; ++c) {
        LVMeterInfo->setColumnWidth(c, column(widest[c], c));
        total += LVMeterInfo->columnWidth(c);
    }

    BtnOpen = new QPushButton(QStringLiteral("打开文件"), this);
    BitBtn2 = new QPushButton(QStringLiteral("确认"), this);
    BitBtn3 = new QPushButton(QStringLiteral("取消"), this);
    // Push buttons in a QDialog are auto-default, so Enter would otherwise press one of them.
    for (auto* button : {BtnOpen, BitBtn2, BitBtn3})
        button->setAutoDefault(false);
    connect(BtnOpen, &QPushButton::clicked, this, [this] { BtnOpenClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnOpen);
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LVMeterInfo);
    layout->addLayout(buttons);
    // Room for the columns, the list's frame, its vertical scroll bar (a long list has one) and
    // the layout's margins, so that no horizontal scroll bar is needed.
    const QMargins margins = layout->contentsMargins();
    resize(std::max(280, total + 2 * LVMeterInfo->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                             margins.left() + margins.right() + 4),
           400);

    OnError = [this](const std::string& message) {
        ShowMessageBox(this, TMessageKind::Error, message);
    };
    ShowTable();
}

TDlgTstRoute::~TDlgTstRoute() = default;

void TDlgTstRoute::OpenSheet(const std::string& fileName)
{
    SheetFileName = fileName;
    try {
        routes_->ReadSheet(fileName);
    } catch (const ERouteSheetError& error) {
        // After a failure this still shows the earlier table, which ReadSheet left in place.
        ShowTable();
        if (OnError)
            OnError(error.what());
        return;
    }
    ShowTable();
}

void TDlgTstRoute::BtnOpenClick()
{
    const QString file = GetOpenFileName(this, QString::fromUtf8(SheetFilter));
    if (file.isEmpty())
        return;
    OpenSheet(file.toStdString());
}

void TDlgTstRoute::BitBtn2Click()
{
    // With an empty table there is nothing to index, and the open button stays usable.
    if (!routes_->BuildIndex())
        return;
    // Loading is blocked while the index stands, since a new table would no longer match its row
    // numbers. The dialog stays open.
    BtnOpen->setEnabled(false);
}

void TDlgTstRoute::BitBtn3Click()
{
    // Also leaves the dialog open: the index goes, the table stays on show and another file can be
    // loaded.
    routes_->ClearIndex();
    BtnOpen->setEnabled(true);
}

void TDlgTstRoute::FormClose()
{
    routes_->ClearIndex();
}

void TDlgTstRoute::closeEvent(QCloseEvent* event)
{
    // QDialog's own close handling can reach done() as well, so the index may be cleared twice;
    // the second time changes nothing.
    FormClose();
    QDialog::closeEvent(event);
}

void TDlgTstRoute::done(int result)
{
    // Covers Escape, which arrives here through reject().
    FormClose();
    QDialog::done(result);
}

void TDlgTstRoute::ShowTable()
{
    LVMeterInfo->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(routes_->RouteTable.size()));
    for (const auto& row : routes_->RouteTable) {
        items.append(new QTreeWidgetItem({QString::fromStdString(row.AddressText),
                                          QString::fromStdString(row.ParentText),
                                          QString::fromStdString(row.PhaseText)}));
    }
    // The items go in with one call, not row by row, and the tree owns them from here; clear()
    // deletes them on the next refresh.
    LVMeterInfo->addTopLevelItems(items);
}
