/*
 * Offers the numbers 1 to 63 as radio buttons and keeps the chosen one in the settings file.
 * Button ids run from 0 to 62, and the number is the id plus one. The constructor selects the
 * stored number; done() has FormClose write the choice unless the dialog was rejected.
 */
#include "console/FDlgMaxFeiLvNum.h"

#include "console/ErrorTexts.h"
#include "console/MessageBox.h"

#include "console/SmallDialogParts.h"
#include "platform/rtl/IniFiles.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

namespace {
const char* const kSection = "数据选项";
const char* const kKey = "最大费率";
constexpr int kItems = 63;
constexpr int kColumns = 8;
} // namespace

TDlgMaxFeiLvNum::TDlgMaxFeiLvNum(QWidget* parent, const std::string& iniPath)
    : QDialog(parent), iniPath_(iniPath)
{
    setWindowTitle(QStringLiteral("最大费率号"));
    RgMaxNum = new QGroupBox(QStringLiteral("最大费率号"), this);
    RgMaxNum->setObjectName(QStringLiteral("RgMaxNum"));
    Items = new QButtonGroup(this);
    auto* grid = new QGridLayout(RgMaxNum);
    // Items go down the columns, as a radio group with several columns lays them out.
    const int rows = (kItems + kColumns - 1) / kColumns;
    // 63 items in 8 columns make 8 rows: index 8, caption 9, starts the second column, and the
    // last column holds 7 buttons.
    for (int i = 0; i < kItems; ++i) {
        const QString caption = i < 9 ? QStringLiteral(" %1").arg(i + 1) : QString::number(i + 1);
        auto* button = new QRadioButton(caption, RgMaxNum);
        Items->addButton(button, i);
        grid->addWidget(button, i % rows, i / rows);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RgMaxNum);
    layout->addLayout(smalldlg::AddButtons(this, BitBtn1, BitBtn2, QStringLiteral("确认"), [] {}, mrYes));

    int stored = 4;
    if (!iniPath_.empty())
        stored = rtl::TIniFile(iniPath_).ReadInteger(kSection, kKey, stored);
    // A stored 4 selects index 3; a number outside 1 to 63 selects the first item.
    SetItemIndex(stored >= 1 && stored <= kItems ? stored - 1 : 0);
    if (!iniPath_.empty())
        stored_.Remember(rtl::TIniFile(iniPath_).ReadText(), {{kSection, kKey, std::to_string(GetMaxTariff())}});
}

int TDlgMaxFeiLvNum::ItemIndex() const
{
    // checkedId() is -1 when nothing is checked; taking that as 0 keeps GetMaxTariff at 1 or more.
    return std::max(Items->checkedId(), 0);
}

void TDlgMaxFeiLvNum::SetItemIndex(int index)
{
    // An index without a button leaves the selection as it was.
    if (QAbstractButton* button = Items->button(index))
        button->setChecked(true);
}

void TDlgMaxFeiLvNum::FormClose()
{
    if (iniPath_.empty())
        return;
    try {
        rtl::TIniFile ini(iniPath_);
        stored_.Save(ini, {{kSection, kKey, std::to_string(GetMaxTariff())}});
    } catch (const rtl::EIniFileException& error) {
        ShowMessageBox(this, TMessageKind::Error, SettingsWriteErrorText(error));
    }
}

void TDlgMaxFeiLvNum::done(int result)
{
    // "确认" closes with mrYes, not Accepted, so the test has to be against Rejected.
    if (result != QDialog::Rejected)
        FormClose();
    QDialog::done(result);
}
