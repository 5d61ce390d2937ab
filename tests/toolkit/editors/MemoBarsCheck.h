#pragma once
// A memo's scroll bars after the program changed its ScrollBars and WordWrap once it was shown:
// each bar shown where the settings put one and none elsewhere, and what the form shows where a
// bar lies is what the bar paints (a bar that moved or came back is drawn there, not left behind).
#include "platform/vcl/Forms.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/Peer.h"
#include "toolkit/controls/cxControls.h"
#include "toolkit/editors/cxMemo.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>

// Forty lines, each wider than a memo: a text that can scroll both ways.
inline std::string MemoLinesToScroll()
{
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "第 " + std::to_string(i) + " 行 " + std::string(60, 'w') + "\r\n";
    return lines;
}

// The memo on `form` given `bars` and `wrap`: the vertical and the horizontal bar shown as
// `vertical` and `horizontal` say, and each bar shown drawn on the form as it paints itself.
inline void ExpectTheMemosBars(cx::TcxMemo* memo, TForm* form, TScrollStyle bars, bool wrap, bool vertical,
                               bool horizontal, const std::string& name)
{
    memo->Properties()->SetScrollBars(bars);
    memo->Properties()->SetWordWrap(wrap);
    vcl::DrainPostedMessages();
    EXPECT_EQ(memo->VScrollBar() && memo->VScrollBar()->Visible(), vertical) << name;
    EXPECT_EQ(memo->HScrollBar() && memo->HScrollBar()->Visible(), horizontal) << name;
    for (cx::TcxControlScrollBar* bar : {memo->VScrollBar(), memo->HScrollBar()}) {
        if (!bar || !bar->Visible())
            continue;
        const QImage drawn = bar->Peer()->grab().toImage();
        const QPoint at = bar->Peer()->mapTo(form->Peer(), QPoint(0, 0));
        const QImage onForm = form->Peer()->grab(QRect(at, bar->Peer()->size())).toImage();
        EXPECT_EQ(onForm.convertToFormat(QImage::Format_RGB32), drawn.convertToFormat(QImage::Format_RGB32))
            << name << (bar == memo->VScrollBar() ? ", the vertical bar" : ", the horizontal bar");
    }
}
