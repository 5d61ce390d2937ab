#pragma once
// The window-message machinery under the controls: the handle registry, sent and posted
// messages, our own FIFO of posted messages drained by one posted Qt event, window timers, the
// three thread hooks, and the guard that keeps exceptions from crossing into Qt.
//
// Sent messages (SendMessage) pass the call-window-procedure hooks and reach the window procedure
// at once. Posted messages, input and timer ticks are "retrieved": the mouse hooks (mouse
// messages), then the get-message hooks, then the application's preprocessing (key reflection,
// dialog keys), then the window procedure.
#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/Messages.h"

#include <functional>
#include <string>
#include <vector>

namespace rtl {
class TObject;
}

namespace vcl {

using WindowProcedure = std::function<void(TMessage&)>;

// Registers a window and gives it a handle that is never given out again. `owner` is the object
// behind the window (a TWinControl, or null for a message window); `className` is what
// GetClassName answers.
HWND RegisterWindow(WindowProcedure proc, rtl::TObject* owner, std::string className);
// Forgets the handle: sends and posts to it are dropped from now on, its timers stop.
void UnregisterWindow(HWND wnd);
bool IsWindow(HWND wnd);
// Every registered window, oldest first.
std::vector<HWND> RegisteredWindows();
rtl::TObject* WindowOwner(HWND wnd);
// A window whose owner is being freed: messages taken from the queue (posted ones, timers,
// input) are no longer dispatched to it; what the teardown itself sends still arrives.
void MarkWindowGoing(HWND wnd);
bool IsWindowGoing(HWND wnd);
std::string WindowClassName(HWND wnd);
// Replaces the procedure of a registered window; gives the previous one.
WindowProcedure SetWindowProcedure(HWND wnd, WindowProcedure proc);

// Sends through the call-window-procedure hooks; 0 for a dead handle.
LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues the message; false for a dead handle. A null handle posts a thread message that only
// the hooks and the preprocessing see.
bool PostMessage(HWND wnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// The window procedure's answer for messages nobody handled.
LRESULT DefWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Runs a retrieved message through hooks, preprocessing, `translate` (called only when the
// message goes on to the window) and the window procedure. Used by the FIFO, timers and input.
void ProcessRetrievedMessage(MSG msg, const std::function<void(const MSG&)>& translate = {});
// Delivers without hooks or preprocessing (DispatchMessage).
LRESULT DispatchMessage(const MSG& msg);
// Number of messages waiting in the FIFO; drains it now (for tests and ProcessMessages).
int PendingMessageCount();
void DrainPostedMessages();
// Whether the innermost running loop is reading the queue ahead (PeekMessage letting Qt deliver what
// it holds): input that arrives meanwhile is queued with its key state and handled after the
// look-ahead, in order. A loop started inside the look-ahead is not reading ahead: it handles its
// input at once (LoopTurn.h).
bool LookingAhead();
// Runs `work` now or, while the innermost loop is looking into the queue from the program's own
// work (a look that handles nothing of the program's), at the loop's turn after that look: for
// the platform's own timers that are no window timers (the hint's pause).
void WhenNotLooking(std::function<void()> work);

// The application's preprocessing of a retrieved message: true when it handled it.
void SetMessagePreprocessor(std::function<bool(MSG&)> preprocess);

// Hooks. The dispatcher calls every installed hook of the kind, the latest first, so
// CallNextHookEx has nothing left to do and answers 0. A call-window-procedure hook may rewrite
// the CWPSTRUCT and swallow the message by answering non-zero (the sender gets 1); a get-message
// hook may rewrite the MSG (WM_NULL drops it); a mouse hook swallows by answering non-zero.
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);
HHOOK SetWindowsHookEx(int kind, HOOKPROC proc);
bool UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
// The mouse hooks for a press the dispatcher does not retrieve (on a widget that is no window of
// ours) and the keyboard hooks (wParam the virtual key, lParam the key data; bit 31 set for a
// release): true when a hook swallowed the input.
bool CallMouseHooks(UINT msg, MOUSEHOOKSTRUCT& info);
bool CallKeyboardHooks(WPARAM vk, LPARAM keyData);

// The message queue as the design's loops read it. Input that Qt holds but has not delivered
// joins our queue first (in its order, behind what was posted), so a look-ahead sees a pending
// key. PeekMessage looks for a message of the window (null: any) between msgMin and msgMax
// (0, 0: any; WM_QUIT passes every filter) and takes it out with PM_REMOVE; the retrieval runs the mouse and get-message
// hooks, as the system's does. GetMessage waits for one (false for WM_QUIT); WaitMessage waits
// until something is queued. TranslateMessage queues the characters of a key message taken out
// by these calls.
bool PeekMessage(MSG& msg, HWND wnd, UINT msgMin, UINT msgMax, unsigned remove);
bool GetMessage(MSG& msg, HWND wnd, UINT msgMin, UINT msgMax);
void WaitMessage();
bool TranslateMessage(const MSG& msg);
void PostQuitMessage(int exitCode);

// Message numbers by name: the same name gives the same number, from 0xC000 on.
UINT RegisterWindowMessage(const std::string& name);

// Window timers: WM_TIMER with the id in wParam, retrieved like posted messages; a timer of a
// window that died is gone.
bool SetTimer(HWND wnd, std::uintptr_t id, unsigned elapseMs);
bool KillTimer(HWND wnd, std::uintptr_t id);

// A hidden window for a non-visual object (timers, message windows).
HWND AllocateHWnd(WindowProcedure proc);
void DeallocateHWnd(HWND wnd);

// The application's exception handler, called inside a catch block with the exception current.
void SetExceptionSink(std::function<void(rtl::TObject* sender)> sink);
void HandleCurrentException(rtl::TObject* sender);

// Every call from Qt into our code goes through here: it is a dispatch (what its handlers free
// is destroyed when the outermost dispatch is over, rtl/FreeDeferral.h), and an exception is
// handed to the application's handler and never reaches Qt.
template <class F>
void GuardQtEntry(rtl::TObject* sender, F&& f)
{
    const rtl::DispatchScope dispatch;
    try {
        f();
    } catch (...) {
        HandleCurrentException(sender);
    }
}

// Idle processing: called when the event dispatcher is about to wait.
void SetIdleHandler(std::function<void()> idle);

} // namespace vcl
