/*
 * Keeps the list of meters and composes the command that goes to them. Rows come from the editing
 * methods, a text file or the INI file; Confirm copies the selected ones into Targets as pairs of
 * address to talk to and address to read, and builds the payload for the chosen kind. A sender
 * then calls TargetAddress and BuildFrameFor for each pair and takes ControlCode, Payload and
 * PayloadLength from the model. Later changes to Rows do not reach Targets until the next Confirm.
 */
#include "console/ComposerModel.h"

#include "meter/FFunct.h"
#include "meter/FMeter.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

const char* const kSection = "命令帧信息";

// A meter number as the list takes it: up to twelve hexadecimal digits.
bool IsMeterNumber(const std::string& text)
{
    // An empty text passes too, so callers for whom a number is required test for that themselves.
    return text.size() <= 12 && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

// 12 hexadecimal digits, most significant first, as 6 bytes least significant first; a short
// text is read as if padded with '0' in front, so no byte is left from an earlier address.
void AddressBytes(const std::string& text, std::uint8_t out[6])
{
    // "123" is padded to "000000000123" and gives the bytes 23 01 00 00 00 00.
    std::memset(out, 0, 6);
    HexToBytesReversed(PadLeftZeros(rtl::Trim(text), 12), out, 6);
}

} // namespace

bool ParseByteText(const std::string& text, std::size_t limit, std::vector<std::uint8_t>& bytes,
                   std::string& error)
{
    // The buffer grows with the text and not with `limit`, so a text that is too long is still
    // parsed and the message can give its real length. A negative count is taken as no bytes,
    // which succeeds with an empty result.
    bytes.assign(text.size() + 2, 0);
    const int count = ParseHexText(text, bytes.data(), bytes.size());
    bytes.resize(static_cast<std::size_t>(std::max(count, 0)));
    if (bytes.size() > limit) {
        error = "数据过长: " + std::to_string(bytes.size()) + "字节, 最多" + std::to_string(limit)
            + "字节";
        bytes.clear();
        return false;
    }
    return true;
}

bool SetEventRepFromText(const std::string& text, EventRepFrame& record, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    // 255 is the most the one-byte Len can hold. On failure the record keeps its old content.
    if (!ParseByteText(text, 255, bytes, error))
        return false;
    record.Len = static_cast<std::uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), record.Data);
    return true;
}

void TComposerModel::Tell(const std::string& message) const
{
    if (Notifier)
        Notifier->Notify(message);
}

void TComposerModel::AddRow(const std::string& address, bool clearReadAddress)
{
    if (address.empty())
        return;
    TMeterRow* row;
    if (Rows.empty()) {
        Rows.emplace_back();
        row = &Rows.back();
    } else {
        // The new row is appended before any pointer is taken, because growing the vector may move
        // the rows. If the old last row was empty it takes the address and the new one becomes the
        // empty row at the end; otherwise the address goes into the new row.
        Rows.emplace_back();
        TMeterRow& lastOld = Rows[Rows.size() - 2];
        row = lastOld.Address.empty() ? &lastOld : &Rows.back();
    }
    row->Address = address;
    row->Selected = kSelected;
    if (clearReadAddress)
        row->ReadAddress.clear();
}

void TComposerModel::EditRow(const std::string& address)
{
    if (SelectedRow < 0 || SelectedRow >= static_cast<int>(Rows.size()))
        return;
    // The whole row is replaced: its read address is cleared and it is selected again.
    Rows[static_cast<std::size_t>(SelectedRow)] = TMeterRow{address, kSelected, {}};
}

void TComposerModel::DeleteRow()
{
    if (SelectedRow < 0 || SelectedRow >= static_cast<int>(Rows.size()))
        return;
    Rows.erase(Rows.begin() + SelectedRow);
    // When the last row goes, the selection moves up to the new last one; with no rows left it
    // becomes -1, which the other methods take as no selection.
    if (SelectedRow >= static_cast<int>(Rows.size()))
        SelectedRow = static_cast<int>(Rows.size()) - 1;
}

void TComposerModel::SetReadAddress(const std::string& readAddress,
                                    const std::string& addressEditText)
{
    // The text of the address edit only decides whether anything happens; it is not stored.
    if (addressEditText.empty() || SelectedRow < 0
        || SelectedRow >= static_cast<int>(Rows.size()))
        return;
    TMeterRow& row = Rows[static_cast<std::size_t>(SelectedRow)];
    if (!row.Address.empty())
        row.ReadAddress = readAddress;
}

void TComposerModel::ToggleRow(int row)
{
    if (row < 0 || row >= static_cast<int>(Rows.size()))
        return;
    TMeterRow& r = Rows[static_cast<std::size_t>(row)];
    if (!r.Address.empty())
        r.Selected = r.Selected == kSelected ? kNotSelected : kSelected;
}

void TComposerModel::SelectAll(bool selected)
{
    for (TMeterRow& row : Rows) {
        if (!row.Address.empty())
            row.Selected = selected ? kSelected : kNotSelected;
    }
}

bool TComposerModel::LoadListText(const std::string& text)
{
    // The lines are gathered in a list of their own, so a bad line or too many numbers leave the
    // present Rows as they were. Blank lines are skipped but still counted, which keeps the line
    // number in the message that of the file.
    std::vector<TMeterRow> rows;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string address = rtl::Trim(line);
        if (address.empty())
            continue;
        if (!IsMeterNumber(address)) {
            Tell("表号文件第" + std::to_string(number) + "行不是12位以内的十六进制表号: " + address);
            return false;
        }
        if (rows.size() == static_cast<std::size_t>(kMaxRows)) {
            Tell("表号文件超过" + std::to_string(kMaxRows) + "个表号: " + ListFileName);
            return false;
        }
        rows.push_back(TMeterRow{PadLeftZeros(address, 12), kSelected, {}});
    }
    Rows = std::move(rows);
    SelectedRow = Rows.empty() ? -1 : 0;
    return true;
}

bool TComposerModel::LoadListFile(const std::string& fileName)
{
    // Set before loading because the message about too many numbers in LoadListText names the
    // file.
    ListFileName = fileName;
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        Tell("无法打开表号文件: " + fileName);
        return false;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    // The file is read as GBK; converting it first lets a bad line be quoted properly in the UTF-8
    // message.
    return LoadListText(rtl::GbkToUtf8(bytes.str()));
}

void TComposerModel::LoadSettings(const rtl::TIniFile& ini)
{
    Rows.clear();
    // The section is read once; the count is trusted only as far as the grid holds rows.
    const rtl::IniText file = ini.ReadText();
    std::map<std::string, std::string> values;
    for (auto& [key, value] : file.Values(kSection))
        values.emplace(key, std::move(value));
    // A number that is no meter number (a file edited by hand) stands as a missing one: the list
    // shows what the command goes to, never a text the address is made of in part. An empty
    // communication number is none either (the command would go to all zeros); an empty read
    // number is the row's own choice, to read the meter it talks to.
    const auto valueOr = [&values](const std::string& key, const std::string& fallback, bool emptyAllowed) {
        const auto it = values.find(key);
        const bool number = it != values.end() && IsMeterNumber(it->second) && (emptyAllowed || !it->second.empty());
        return number ? it->second : fallback;
    };
    const auto stored = values.find("电表数量");
    // A missing or negative count gives no rows, and one above kMaxRows is cut to it.
    const int count = std::clamp(stored == values.end() ? 0 : rtl::TIniFile::ParseInteger(stored->second, 0), 0, kMaxRows);
    for (int k = 1; k <= count; ++k) {
        const std::string number = std::to_string(k);
        // A missing number falls back to the row's index: without a valid entry, row 3 gets "3"
        // for both addresses. Every loaded row is selected, since the selection is not stored.
        Rows.push_back(TMeterRow{valueOr("通信表号" + number, number, false), kSelected, valueOr("抄读表号" + number, number, true)});
    }
    Rows.emplace_back();  // the grid ends with one empty row
    SelectedRow = 0;
    // ListSettings reads Rows, so this comes after they are filled: what is remembered beside the
    // file's text is the list with its fallbacks in place.
    stored_.Remember(file, ListSettings());
}

std::vector<TSetting> TComposerModel::ListSettings() const
{
    int count = 0;
    for (const TMeterRow& row : Rows)
        count += row.Address.empty() ? 0 : 1;
    std::vector<TSetting> values = {{kSection, "电表数量", std::to_string(count)}};
    // Empty rows take no number, so the stored indices have no gaps: A, empty, B is written as 1
    // and 2 with a count of 2.
    int k = 0;
    for (const TMeterRow& row : Rows) {
        if (row.Address.empty())
            continue;
        const std::string number = std::to_string(++k);
        values.push_back({kSection, "通信表号" + number, row.Address});
        values.push_back({kSection, "抄读表号" + number, row.ReadAddress});
    }
    return values;
}

void TComposerModel::SaveSettings(rtl::TIniFile& ini)
{
    stored_.Save(ini, ListSettings(), true);
}

bool TComposerModel::Confirm()
{
    // With no row selected this stays true and the method succeeds with PairCount 0. The sequencer
    // can then tell "nothing selected" from "not composed" and gives each its own message.
    Confirmed = true;
    Targets.clear();
    PairCount = 0;
    for (const TMeterRow& row : Rows) {
        if (row.Address.empty() || row.Selected == kNotSelected)
            continue;
        Targets.push_back(row.Address);
        // Pair k lies at 2k and 2k + 1. Meter A without a read address and meter B reading R give
        // A, A, B, R.
        Targets.push_back(row.ReadAddress.empty() ? row.Address : row.ReadAddress);
        ++PairCount;
    }
    if (PairCount == 0)
        return true;

    bool built = false;
    switch (Kind) {
    case TPayloadKind::Identifier: built = BuildIdentifierPayload(); break;
    // Builds the first meter's frame, which also checks the inner data before anything is sent. It
    // needs Targets filled; the frames of the other meters are built one by one before sending, as
    // each holds its own read address.
    case TPayloadKind::EmbeddedFrame: built = BuildFrameFor(0); break;
    case TPayloadKind::Custom: built = BuildCustomPayload(); break;
    }
    if (!built) {
        Confirmed = false;
        PairCount = 0;
        Targets.clear();
        return false;
    }
    NewConfirmation = true;
    return true;
}

void TComposerModel::Cancel()
{
    // Targets keeps its old pairs until the next Confirm; the sequencer goes by Confirmed and
    // PairCount.
    Confirmed = false;
    PairCount = 0;
}

bool TComposerModel::BuildIdentifierPayload()
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ParseByteText(IdentifierText, kMaxPayload, bytes, error)) {
        Tell("数据标识" + error);
        return false;
    }
    // The identifier is typed high byte first and sent low byte first, each byte raised by 0x33:
    // 90 10 becomes 10 90 and then 43 C3.
    std::reverse(bytes.begin(), bytes.end());
    AddToBytes(bytes.data(), 0x33, static_cast<int>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), Payload);
    PayloadLength = static_cast<std::uint8_t>(bytes.size());
    ControlCode = static_cast<std::uint8_t>(HexByte(ControlText));
    return true;
}

bool TComposerModel::BuildCustomPayload()
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ParseByteText(CustomDataText, kMaxPayload, bytes, error)) {
        Tell("自定义数据" + error);
        return false;
    }
    // Custom bytes go out as typed, neither reversed nor raised by 0x33.
    std::copy(bytes.begin(), bytes.end(), Payload);
    PayloadLength = static_cast<std::uint8_t>(bytes.size());
    ControlCode = static_cast<std::uint8_t>(HexByte(ControlText));
    return true;
}

bool TComposerModel::BuildFrameFor(int k)
{
    // The other kinds have the same payload for every meter, so the one built by Confirm stands.
    if (Kind != TPayloadKind::EmbeddedFrame)
        return true;
    // The read address is the second of its pair: k = 1 needs Targets[3], so at least four
    // entries.
    if (k < 0 || 2 * static_cast<std::size_t>(k) + 1 >= Targets.size()) {
        Tell("没有第" + std::to_string(k + 1) + "个目的表");
        return false;
    }
    return BuildEmbeddedFrame(Targets[2 * static_cast<std::size_t>(k) + 1]);
}

bool TComposerModel::BuildEmbeddedFrame(const std::string& readAddress)
{
    std::vector<std::uint8_t> data;
    std::string error;
    if (!ParseByteText(InnerDataText, kMaxEmbeddedData, data, error)) {
        Tell("数据内容" + error);
        return false;
    }
    std::reverse(data.begin(), data.end());
    AddToBytes(data.data(), 0x33, static_cast<int>(data.size()));

    ControlCode = static_cast<std::uint8_t>(HexByte(ControlText));
    std::uint8_t* p = Payload;
    p[0] = 0x68;
    // The inner frame carries the read address, while the outer one goes to the address from
    // TargetAddress; the two differ when one meter is read through another.
    AddressBytes(readAddress, p + 1);
    p[7] = 0x68;
    p[8] = static_cast<std::uint8_t>(HexByte(InnerControlText));
    p[9] = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), p + 10);
    const int length = 10 + static_cast<int>(data.size());
    // The sum runs from the first 0x68 to the last data byte, so it is taken once all of them are
    // in place. With two data bytes length is 12: the sum goes to p[12], 0x16 to p[13], and
    // PayloadLength is 14.
    p[length] = ByteSum(p, length);
    p[length + 1] = 0x16;
    PayloadLength = static_cast<std::uint8_t>(length + 2);
    return true;
}

bool TComposerModel::TargetAddress(int k, std::uint8_t address[6]) const
{
    // Out of range, `address` is left untouched, so the caller must not use it after false.
    if (k < 0 || 2 * static_cast<std::size_t>(k) >= Targets.size())
        return false;
    AddressBytes(Targets[2 * static_cast<std::size_t>(k)], address);
    return true;
}
