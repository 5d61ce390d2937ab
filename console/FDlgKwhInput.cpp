/*
 * Edits one energy value in a line edit that limits typing to six integer digits and two decimals.
 * The constructor shows the stored text, or a default; edtInKeyPress judges the typed keys;
 * BtnOkClick brings the text to its full nine characters. FormClose stores the edit's text as it
 * stands, so that normalising has to come first.
 */
#include "console/FDlgKwhInput.h"

#include "console/ErrorTexts.h"
#include "console/MessageBox.h"

#include "console/SmallDialogParts.h"
#include "platform/rtl/IniFiles.h"


#include <algorithm>
#include <cctype>

namespace {
const char* const kSection = "数据输入对话框";
const char* const kKey = "电能(kWh)";
const char* const kZero = "000000.00";

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
} // namespace

TDlgKwhInput::TDlgKwhInput(QWidget* parent, const std::string& iniPath)
    : QDialog(parent), iniPath_(iniPath)
{
    setWindowTitle(QStringLiteral("电能数据"));
    auto* grid = new QGridLayout;
    edtIn = new QLineEdit(this);
    edtIn->setObjectName(QStringLiteral("edtIn"));
    SetFieldLength(edtIn, 9);
    TEditKeyFilter::Attach(edtIn, [this](const std::string& before, char key) {
        return edtInKeyPress(before, key);
    });
    grid->addWidget(new QLabel(QStringLiteral("电能"), this), 0, 0);
    grid->addWidget(edtIn, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("kWh"), this), 0, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(smalldlg::AddButtons(this, BtnOk, BtnCanel, QStringLiteral("确认"),
                                           [this] { BtnOkClick(); }));

    std::string text = "123456.78";
    if (!iniPath_.empty()) {
        const rtl::TIniFile ini(iniPath_);
        text = ini.ReadString(kSection, kKey, text);
        stored_.Remember(ini.ReadText(), {{kSection, kKey, text}});
    }
    edtIn->setText(QString::fromStdString(text));
}

bool TDlgKwhInput::edtInKeyPress(const std::string& textBefore, char key)
{
    // Control keys and the blank pass. The cast matters where char is signed: bytes from 0x80 up
    // would be negative there and pass too.
    if (static_cast<unsigned char>(key) <= 32)
        return true;
    if (!IsDigit(key) && key != '.')
        return false;
    const bool hasPoint = textBefore.find('.') != std::string::npos;
    // After "123456" only a point may follow, so a seventh integer digit is refused.
    if (!hasPoint && textBefore.size() == 6)
        return key == '.';
    if (IsDigit(key))
        return true;
    if (hasPoint)
        return false;
    // Leaves room for the point and two decimals: after "12" the limit becomes 5, enough for
    // "12.34".
    if (textBefore.size() < 6)
        SetFieldLength(edtIn, static_cast<int>(textBefore.size()) + 3);
    return true;
}

std::string TDlgKwhInput::NormalizeKwhText(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    std::string s = first == std::string::npos
        ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
    auto point = s.find('.');
    // Position of the point counted from 1, with 0 for none; above 7 there are more than six
    // characters before it.
    int p = point == std::string::npos ? 0 : static_cast<int>(point) + 1;
    if (p > 7)
        return kZero;
    // Without a point the last six characters count: "12345678" becomes "345678.00".
    if (p == 0) {
        if (s.size() > 6)
            s = s.substr(s.size() - 6);
        s += '.';
        p = static_cast<int>(s.size());
    }
    // Here p is 1 to 7, so the zero count is not negative and the point lands at index 6. "12.3"
    // becomes "000012.30"; further decimals are cut, not rounded: "1.239" gives "000001.23".
    std::string result = (std::string(static_cast<std::size_t>(7 - p), '0') + s + "00").substr(0, 9);
    if (result.size() != 9 || result[6] != '.')
        return kZero;
    // Catches what the padding lets through, such as the second point of "1.2.3".
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (i != 6 && !IsDigit(result[i]))
            return kZero;
    }
    return result;
}

void TDlgKwhInput::BtnOkClick()
{
    // Lifts a limit lowered by edtInKeyPress, which would cut the nine-character result.
    SetFieldLength(edtIn, 9);
    edtIn->setText(QString::fromStdString(NormalizeKwhText(edtIn->text().toStdString())));
}

std::string TDlgKwhInput::GetKwhText() const
{
    std::string text = edtIn->text().toStdString();
    // Index 6 is the point only in normalised text: "000012.30" becomes "00001230".
    if (text.size() >= 7)
        text.erase(6, 1);
    return text;
}

void TDlgKwhInput::FormClose()
{
    if (iniPath_.empty())
        return;
    try {
        rtl::TIniFile ini(iniPath_);
        stored_.Save(ini, {{kSection, kKey, edtIn->text().toStdString()}});
    } catch (const rtl::EIniFileException& error) {
        // A failed write is only reported; done() goes on and closes the dialog.
        ShowMessageBox(this, TMessageKind::Error, SettingsWriteErrorText(error));
    }
}

void TDlgKwhInput::done(int result)
{
    if (result != QDialog::Rejected)
        FormClose();
    QDialog::done(result);
}
