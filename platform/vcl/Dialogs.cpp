/*
 * Builds a message box out of a form, a label and a row of buttons, then runs it modally. Lookups
 * give the form's title and each button's caption and result. The layout measures the label first,
 * since the form's width and the buttons' places follow from it. The finished form is then
 * centred, shown and freed, and its modal result is the answer.
 */
#include "platform/vcl/Dialogs.h"

#include "platform/vcl/Alive.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>
#include <memory>

namespace {

struct ButtonInfo {
    const char* caption;
    TModalResult result;
};

ButtonInfo InfoOf(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes: return {"&Yes", mrYes};
    case mbNo: return {"&No", mrNo};
    case mbOK: return {"OK", mrOk};
    case mbCancel: return {"Cancel", mrCancel};
    case mbAbort: return {"&Abort", mrAbort};
    case mbRetry: return {"&Retry", mrRetry};
    case mbIgnore: return {"&Ignore", mrIgnore};
    case mbAll: return {"&All", mrAll};
    case mbNoToAll: return {"N&o to All", mrNoToAll};
    case mbYesToAll: return {"Yes to &All", mrYesToAll};
    // Help carries no answer of its own, so its result is mrNone.
    case mbHelp: return {"&Help", mrNone};
    }
    return {"", mrNone};
}

const char* TitleOf(TMsgDlgType t)
{
    switch (t) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirmation";
    case mtCustom: break;
    }
    // Null tells the caller to use the application's title.
    return nullptr;
}

} // namespace

void CenterOnScreen(TCustomForm* form)
{
    const TRect a = Screen->WorkAreaRect();
    // A form larger than the work area sticks out evenly: 1200 wide in 1000 starts 100 left of the
    // area.
    form->SetBounds(a.Left + (a.Width() - form->Width()) / 2, a.Top + (a.Height() - form->Height()) / 2, form->Width(),
                    form->Height());
}

TForm* CreateMessageDialog(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons)
{
    auto* form = new TForm(nullptr);
    form->BorderStyle = bsDialog;
    const char* title = TitleOf(type);
    form->SetCaption(title ? title : Application->Title);
    auto* text = new TLabel(form);
    text->SetName("Message");
    text->SetParent(form);
    text->SetCaption(msg);
    text->SetLeft(16);
    text->SetTop(16);
    constexpr int buttonWidth = 75, buttonHeight = 25, gap = 8;
    std::vector<TMsgDlgBtn> list;
    // Walking the enum fixes the button order, whatever order the set was filled in.
    for (int b = mbYes; b <= mbHelp; ++b)
        if (buttons.Contains(TMsgDlgBtn(b)))
            list.push_back(TMsgDlgBtn(b));
    // The max keeps an empty set at width 0 instead of -8.
    const int rowWidth = int(list.size()) * buttonWidth + std::max(0, int(list.size()) - 1) * gap;
    const int width = std::max(text->Width() + 32, rowWidth + 32);
    const int top = text->Top() + text->Height() + 16;
    // With none of the three in the set this is mbOK, which matches no button below.
    const TMsgDlgBtn cancel = buttons.Contains(mbCancel) ? mbCancel : buttons.Contains(mbNo) ? mbNo : mbOK;
    bool haveDefault = false;
    // Two buttons make a row of 158; under a label 300 wide the form is 332, so they start at 87
    // and 170.
    int x = (width - rowWidth) / 2;
    for (TMsgDlgBtn b : list) {
        const ButtonInfo info = InfoOf(b);
        auto* button = new TButton(form);
        button->SetParent(form);
        button->SetCaption(info.caption);
        button->ModalResult = info.result;
        button->SetBounds(x, top, buttonWidth, buttonHeight);
        // The first match wins: with both Yes and OK, Yes is the default.
        if (!haveDefault && (b == mbOK || b == mbYes)) {
            button->Default = true;
            haveDefault = true;
            form->SetActiveControl(button);
        }
        button->Cancel = b == cancel;
        x += buttonWidth + gap;
    }
    form->SetBounds(0, 0, width, top + buttonHeight + 16);
    return form;
}

int ShowMessageDialog(TForm* dialog)
{
    dialog->Position = poScreenCenter;
    CenterOnScreen(dialog);
    // Set up before ShowModal, so the dialog outlives the modal run; callers must not touch it
    // afterwards.
    const vcl::UndoScope freed(dialog, [dialog] { dialog->Free(); });
    return dialog->ShowModal();
}

int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int)
{
    return ShowMessageDialog(CreateMessageDialog(msg, type, buttons));
}
