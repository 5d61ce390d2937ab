/*
 * Runs the dialog in which the operator edits the meter list and the command fields held by its
 * TComposerModel base. Button, menu and key handlers change the model and then call ShowGrid,
 * which redraws the table from Rows. Typed command texts go straight from the edits into the
 * model's strings. The grid writes SelectedRow as the operator moves, and ShowGrid corrects it
 * after the list shrinks. BuildForm has to run before anything else touches a widget, and
 * FormClose saves the settings once per showing.
 */
#include "console/FFrmOrd.h"

#include "console/ErrorTexts.h"
#include "console/MessageBox.h"

#include "console/EditKeyFilter.h"
#include "platform/rtl/IniFiles.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Byte texts of up to 255 bytes: "12 34 ..." takes 3 characters a byte, less the last blank.
constexpr int kByteTextLength = 255 * 3 - 1;

// The parent widget owns the returned edit, so callers keep the pointer but never delete it.
QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text, int maxLength)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    SetFieldLength(edit, maxLength);
    return edit;
}

} // namespace

TFrmSend::TFrmSend(QWidget* parent, const std::string& iniPath)
    : QDialog(parent), TComposerModel(nullptr), iniPath_(iniPath)
{
    // The model base is constructed with a null notifier. It gets this window, along with a
    // working OnMessage, before LoadSettings runs, so that messages raised while loading have
    // somewhere to go.
    Notifier = this;
    OnMessage = [this](const std::string& message) {
        ShowMessageBox(this, TMessageKind::Information, message);
    };
    BuildForm();
    EnableKindEdits();
    // Without a settings path the list starts with one default row instead of an empty grid.
    if (!iniPath_.empty())
        LoadSettings(rtl::TIniFile(iniPath_));
    else
        Rows.emplace_back();
    ShowGrid();
}

// Destruction does not go through FormClose, so it writes no settings. The child widgets are freed
// by their Qt parent.
TFrmSend::~TFrmSend() = default;

// Call once: it creates the widgets, connects them and then lays them out. The widget pointers are
// null until it has run. The connections name this window as context, so Qt drops them when it is
// destroyed.
void TFrmSend::BuildForm()
{
    setWindowTitle(QStringLiteral("命令发送"));
    resize(331, 592);

    StringGrid1 = new QTableWidget(0, 3, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("通信表号"), QStringLiteral("是否选择"), QStringLiteral("抄读表号")});
    // Cells cannot be edited in place, because nothing would carry such a change back into Rows
    // and the next ShowGrid would discard it.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->verticalHeader()->hide();
    // With this policy Qt emits customContextMenuRequested, which is what opens PmChoose below.
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    PmChoose = new QMenu(this);
    N1 = PmChoose->addAction(QStringLiteral("全部选择"));
    N2 = PmChoose->addAction(QStringLiteral("全部取消"));
    connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    // A scroll area reports this position in viewport coordinates, so it is mapped through the
    // viewport; mapping through the table itself would shift the menu by the header height.
    connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PmChoose->popup(StringGrid1->viewport()->mapToGlobal(at));
    });
    // The row is -1 when no cell is current, so SelectedRow may be negative.
    connect(StringGrid1, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { SelectedRow = row; });
    // The cell arguments are not needed: the first press of the double click has already made that
    // row current and so set SelectedRow.
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { StringGrid1DblClick(); });

    EditBh = MakeEdit(this, "EditBh", QStringLiteral("000000000001"), 12);
    EditBh1 = MakeEdit(this, "EditBh1", QStringLiteral("000000000002"), 12);
    // Both addresses take digits only and are filled up to 12 when editing ends, which happens on
    // leaving the field as well as on Enter.
    for (QLineEdit* edit : {EditBh, EditBh1}) {
        TEditKeyFilter::Attach(edit, TKeyFilterKind::Digit);
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { EditBhExit(edit); });
    }
    connect(EditBh, &QLineEdit::returnPressed, this, [this] { EditBhEnter(); });
    connect(EditBh1, &QLineEdit::returnPressed, this, [this] { EditBh1Enter(); });

    EditBiaozhi = MakeEdit(this, "EditBiaozhi", QString::fromStdString(IdentifierText), 5);
    EditControl1 = MakeEdit(this, "EditControl1", QString::fromStdString(InnerControlText), 2);
    EditData1 = MakeEdit(this, "EditData1", QString::fromStdString(InnerDataText), kByteTextLength);
    EditData2 = MakeEdit(this, "EditData2", QString::fromStdString(CustomDataText), kByteTextLength);
    Edit6 = MakeEdit(this, "Edit6", QString::fromStdString(ControlText), 2);
    // Each pair ties an edit to the model string it feeds. The link runs from edit to string only;
    // assigning the string in code does not change the edit.
    const std::pair<QLineEdit*, std::string*> mirrors[] = {
        {EditBiaozhi, &IdentifierText}, {EditControl1, &InnerControlText},
        {EditData1, &InnerDataText},    {EditData2, &CustomDataText},
        {Edit6, &ControlText},
    };
    for (const auto& [edit, text] : mirrors) {
        TEditKeyFilter::Attach(edit, TKeyFilterKind::HexSpaced);
        // The lambda keeps its own copy of this pointer, so it still works after the mirrors array
        // has gone out of scope.
        std::string* target = text;
        // textChanged also fires for setText, so a text set by code, as in Ck07Click, reaches the
        // model too. textEdited would miss it.
        connect(edit, &QLineEdit::textChanged, this,
                [target](const QString& now) { *target = now.toStdString(); });
    }

    BtnOpen = new QPushButton(QStringLiteral("打开文件"), this);
    BitBtnMeterAdd = new QPushButton(QStringLiteral("增加"), this);
    BitBtnMeterEdit = new QPushButton(QStringLiteral("修改"), this);
    BitBtnMeterDel = new QPushButton(QStringLiteral("删除"), this);
    BitBtn2 = new QPushButton(QStringLiteral("确认"), this);
    BitBtn3 = new QPushButton(QStringLiteral("取消"), this);
    // Enter belongs to the address edits, not to a default button.
    for (QPushButton* button : {BtnOpen, BitBtnMeterAdd, BitBtnMeterEdit, BitBtnMeterDel, BitBtn2, BitBtn3})
        button->setAutoDefault(false);
    connect(BtnOpen, &QPushButton::clicked, this, [this] { BtnOpenClick(); });
    connect(BitBtnMeterAdd, &QPushButton::clicked, this, [this] { BitBtnMeterAddClick(); });
    connect(BitBtnMeterEdit, &QPushButton::clicked, this, [this] { BitBtnMeterEditClick(); });
    connect(BitBtnMeterDel, &QPushButton::clicked, this, [this] { BitBtnMeterDelClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });

    RadioButton1 = new QRadioButton(QStringLiteral("645数据标识"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("645数据帧格式"), this);
    RadioButton3 = new QRadioButton(QStringLiteral("自定义数据格式"), this);
    RadioButton1->setChecked(true);
    // clicked is emitted for the operator's clicks but not for setChecked, so the handlers can
    // call setChecked without being entered again.
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
    connect(RadioButton3, &QRadioButton::clicked, this, [this] { RadioButton3Click(); });
    Ck07 = new QCheckBox(QStringLiteral("07规约"), this);
    // Ck07Click flips a flag on each call, so a connection to toggled would answer its own
    // setChecked and could flip it twice.
    connect(Ck07, &QCheckBox::clicked, this, [this] { Ck07Click(); });

    auto* list = new QGridLayout;
    list->addWidget(new QLabel(QStringLiteral("通信表号"), this), 0, 0);
    list->addWidget(EditBh, 0, 1);
    list->addWidget(BtnOpen, 0, 2);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(BitBtnMeterAdd);
    listButtons->addWidget(BitBtnMeterEdit);
    listButtons->addWidget(BitBtnMeterDel);
    list->addLayout(listButtons, 1, 0, 1, 3);

    auto* kinds = new QGridLayout;
    kinds->addWidget(RadioButton1, 0, 0);
    kinds->addWidget(Ck07, 0, 1);
    kinds->addWidget(new QLabel(QStringLiteral("数据标识"), this), 1, 0);
    kinds->addWidget(EditBiaozhi, 1, 1);
    kinds->addWidget(new QLabel(QStringLiteral("(无需加33H和翻转处理)"), this), 1, 2);
    kinds->addWidget(RadioButton2, 2, 0);
    // The read address and the data take the whole width (a 12-digit address, a row of bytes);
    // the note of the data stands under it.
    kinds->addWidget(new QLabel(QStringLiteral("抄读表号"), this), 3, 0);
    kinds->addWidget(EditBh1, 3, 1, 1, 2);
    kinds->addWidget(new QLabel(QStringLiteral("控制码"), this), 4, 0);
    kinds->addWidget(EditControl1, 4, 1);
    kinds->addWidget(new QLabel(QStringLiteral("数据内容"), this), 5, 0);
    kinds->addWidget(EditData1, 5, 1, 1, 2);
    kinds->addWidget(new QLabel(QStringLiteral("(无需加33H和翻转处理)"), this), 6, 1, 1, 2);
    kinds->addWidget(RadioButton3, 7, 0);
    kinds->addWidget(EditData2, 8, 0, 1, 3);

    auto* controlGroup = new QGroupBox(QStringLiteral("控制码"), this);
    auto* controlLayout = new QHBoxLayout(controlGroup);
    controlLayout->addWidget(Edit6);

    auto* confirm = new QHBoxLayout;
    confirm->addWidget(controlGroup);
    confirm->addStretch();
    confirm->addWidget(BitBtn2);
    confirm->addWidget(BitBtn3);

    auto* layout = new QVBoxLayout(this);
    // The stretch of 1 gives all spare height to the grid; the rows below keep their natural size.
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(list);
    layout->addLayout(kinds);
    layout->addLayout(confirm);
}

// OnMessage is public and may be replaced or emptied; with no handler the message is dropped.
void TFrmSend::Notify(const std::string& message)
{
    if (OnMessage)
        OnMessage(message);
}

// Rebuilds every cell from Rows, then restores the selection. The grid holds no data of its own,
// so each handler that changes Rows ends with this call.
void TFrmSend::ShowGrid()
{
    // Without the blocker, removing rows or moving the current cell would emit currentCellChanged
    // and overwrite SelectedRow in the middle of the redraw.
    const QSignalBlocker blocker(StringGrid1);
    StringGrid1->setRowCount(static_cast<int>(Rows.size()));
    for (int r = 0; r < static_cast<int>(Rows.size()); ++r) {
        const TMeterRow& row = Rows[static_cast<std::size_t>(r)];
        const std::string* cells[] = {&row.Address, &row.Selected, &row.ReadAddress};
        // setItem takes ownership of the new item and deletes the one it replaces, so repeated
        // redraws do not leak.
        for (int c = 0; c < 3; ++c)
            StringGrid1->setItem(r, c, new QTableWidgetItem(QString::fromStdString(*cells[c])));
    }
    // If the last of four rows is deleted, SelectedRow 3 becomes 2. An empty list gives -1.
    if (SelectedRow >= static_cast<int>(Rows.size()))
        SelectedRow = static_cast<int>(Rows.size()) - 1;
    // Row and column -1 together leave the table without a current cell.
    StringGrid1->setCurrentCell(SelectedRow, SelectedRow < 0 ? -1 : 0);
}

// Derives the enabled state from Kind alone, so it must run after every change of Kind. Each kind
// opens its own edits and closes the others; Ck07 goes with the identifier.
void TFrmSend::EnableKindEdits()
{
    const bool identifier = Kind == TPayloadKind::Identifier;
    const bool frame = Kind == TPayloadKind::EmbeddedFrame;
    Ck07->setEnabled(identifier);
    EditBiaozhi->setEnabled(identifier);
    EditBh1->setEnabled(frame);
    EditControl1->setEnabled(frame);
    EditData1->setEnabled(frame);
    EditData2->setEnabled(Kind == TPayloadKind::Custom);
}

// Locks or unlocks the confirm button and the choice of kind together. BitBtn3 is left out on
// purpose of use: it has to stay clickable, since its handler is what unlocks the others.
void TFrmSend::EnableKindButtons(bool enabled)
{
    // The list type is spelled out because the pointers are of two different button classes, from
    // which no common type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn2, RadioButton1, RadioButton2, RadioButton3})
        w->setEnabled(enabled);
}

// May be reached twice in one closing, since QDialog::closeEvent can go on through reject to done.
// The first call clears open_, and the second then returns before the file is written again.
void TFrmSend::FormClose()
{
    WindowOpen = false;
    if (!open_)
        return;
    // Cleared before saving, so a call that arrives while the error message is on screen does not
    // save again.
    open_ = false;
    if (iniPath_.empty())
        return;
    // A failed write is reported to the operator and the window still closes. Exceptions of other
    // types pass through.
    try {
        rtl::TIniFile ini(iniPath_);
        SaveSettings(ini);
    } catch (const rtl::EIniFileException& error) {
        Notify(SettingsWriteErrorText(error));
    }
}

// Arms the save in FormClose, and does so again each time the window is reopened.
void TFrmSend::showEvent(QShowEvent* event)
{
    open_ = true;
    QDialog::showEvent(event);
}

void TFrmSend::closeEvent(QCloseEvent* event)
{
    FormClose();
    QDialog::closeEvent(event);
}

// Accept and reject, including the Escape key, end here, so these ways of closing save as well.
void TFrmSend::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TFrmSend::BtnOpenClick()
{
    // An empty name means that the operator cancelled the file choice; the list then stays as it
    // is.
    const QString file = GetOpenFileName(this);
    if (!file.isEmpty())
        OpenListFile(file.toStdString());
}

// Kept apart from the file choice so that a known path can be loaded directly. The grid is redrawn
// only when LoadListFile reports success.
void TFrmSend::OpenListFile(const std::string& fileName)
{
    if (LoadListFile(fileName))
        ShowGrid();
}

void TFrmSend::BitBtnMeterAddClick()
{
    // Passes true where EditBhEnter passes false, which lets the model tell the button from the
    // Enter key.
    AddRow(EditBh->text().toStdString(), true);
    ShowGrid();
}

void TFrmSend::BitBtnMeterEditClick()
{
    EditRow(EditBh->text().toStdString());
    ShowGrid();
}

// ShowGrid afterwards pulls SelectedRow back into range if the last row was removed.
void TFrmSend::BitBtnMeterDelClick()
{
    DeleteRow();
    ShowGrid();
}

void TFrmSend::StringGrid1DblClick()
{
    ToggleRow(SelectedRow);
    ShowGrid();
}

void TFrmSend::N1Click()
{
    SelectAll(true);
    ShowGrid();
}

void TFrmSend::N2Click()
{
    SelectAll(false);
    ShowGrid();
}

// Fills the address with zeros on the left, so "123" becomes "000000000123". The text is set only
// if it differs, which spares the cursor position and a needless change signal.
void TFrmSend::EditBhExit(QLineEdit* edit)
{
    const QString padded = QString::fromStdString(PadLeftZeros(edit->text().toStdString(), 12));
    if (padded != edit->text())
        edit->setText(padded);
}

void TFrmSend::EditBhEnter()
{
    // Qt emits returnPressed before editingFinished, so the address is filled up here; otherwise
    // the row would be added with the short text.
    EditBhExit(EditBh);
    AddRow(EditBh->text().toStdString(), false);
    ShowGrid();
}

void TFrmSend::EditBh1Enter()
{
    // Only the read address is filled up here. EditBh had its turn when it lost the focus.
    EditBhExit(EditBh1);
    SetReadAddress(EditBh1->text().toStdString(), EditBh->text().toStdString());
    ShowGrid();
}

void TFrmSend::RadioButton1Click()
{
    Kind = TPayloadKind::Identifier;
    // Checks the button for callers that invoke the handler directly; after a real click it
    // changes nothing. The same holds for the other two kinds.
    RadioButton1->setChecked(true);
    EnableKindEdits();
}

void TFrmSend::RadioButton2Click()
{
    Kind = TPayloadKind::EmbeddedFrame;
    RadioButton2->setChecked(true);
    EnableKindEdits();
}

void TFrmSend::RadioButton3Click()
{
    Kind = TPayloadKind::Custom;
    RadioButton3->setChecked(true);
    EnableKindEdits();
}

// Protocol07 leads and the box follows it. Every call switches to the other protocol and replaces
// the identifier with that protocol's default, so whatever was typed there is lost.
void TFrmSend::Ck07Click()
{
    Protocol07 = !Protocol07;
    Ck07->setChecked(Protocol07);
    // The limit is changed before the text: "00 01 00 00" has 11 characters and would be cut to
    // "00 01" under the old limit of 5.
    SetFieldLength(EditBiaozhi, Protocol07 ? 11 : 5);
    EditBiaozhi->setText(Protocol07 ? QStringLiteral("00 01 00 00") : QStringLiteral("90 10"));
}

void TFrmSend::BitBtn2Click()
{
    // PairCount is read after Confirm has run. If Confirm refuses or leaves no pairs, the buttons
    // stay usable so that the operator can correct the input.
    if (Confirm() && PairCount > 0)
        EnableKindButtons(false);
}

// Undoes the lock set by BitBtn2Click and then cancels in the model.
void TFrmSend::BitBtn3Click()
{
    EnableKindButtons(true);
    Cancel();
}
