#pragma once
// Message boxes of the console: titled with the program's title, standing over the window the
// operator works in, the error icon for errors, and wide enough for their whole title (the window
// manager cuts a title wider than a short box). Also where the application gets Qt's own Chinese
// texts and where the main window is placed.
#include <QFileDialog>
#include <QMessageBox>

#include <memory>
#include <string>

class QCoreApplication;
class QWidget;

enum class TMessageKind { Information, Warning, Error };

// The program's title, "Ammerlin": the main window's and every message box's.
extern const char* const AppTitle;

// The window a message stands over: the one the operator works in (the active window) when there
// is one, else the nearest shown window of `near` or of its owners. A box over a window never
// shown (a dialog created at start and kept hidden) would stand at the screen's edge.
QWidget* MessageOwner(QWidget* near);

// The box, not yet shown (tests look at it); ShowMessageBox runs it modally, titled AppTitle,
// over MessageOwner(near), unless a box of the same text still stands (it returns at once then).
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, TMessageKind kind, const QString& title,
                                            const QString& text);
void ShowMessageBox(QWidget* near, TMessageKind kind, const std::string& text);
// A question of two answers, shown as ShowMessageBox shows its boxes: true for `go`, false for
// `stay`, which is also the answer of Esc and of the box's close button, and the default (the
// answer that changes nothing).
bool AskMessageBox(QWidget* near, TMessageKind kind, const std::string& text, const std::string& go,
                   const std::string& stay);

// The toolkit's messages (an editor's refusal) go the same way instead of a box of the platform's
// own that stands nowhere in particular. Called once at start-up.
void RouteToolkitMessages();

// Installs Qt's zh_CN translations (standard buttons, file dialog) from Qt's translations folder;
// false, and nothing changed, when they are not installed.
bool LoadQtTranslations(QCoreApplication& app);

// The program's locale is Chinese, also for the dates and sizes of the file dialog, which the
// dialog otherwise takes from the system. Called once at start-up.
void UseChineseLocale();

// The dialog to choose a file to open (Qt's own, with the columns in Chinese), not yet shown;
// GetOpenFileName runs it modally and answers the chosen file or an empty text.
std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* parent, const QString& filter, const QString& folder = {});
QString GetOpenFileName(QWidget* parent, const QString& filter = {});

// A dialog of one size: a title and a close button only, no maximise button for the window
// manager to offer.
void MakeFixedSizeDialog(QWidget* dialog, int width, int height);

// Moves a top-level window to the middle of the screen it is on (the primary screen before it
// is shown).
void CentreOnScreen(QWidget* window);
