/*
 * Implements the line edit that reports when the user has left it, and a lamp that repaints
 * cheaply. The edit hands typed text to its key filter and decides on focus loss whether the field
 * was really left. The lamp keeps a picture of what its parent shows beneath it and draws its
 * circle over that. Changes to the lamp or its parent discard the picture, and the next paint
 * takes a new one.
 */
#include "console/FFrmMainWidgets.h"

#include "console/EditKeyFilter.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>

TFilterEdit::TFilterEdit(QWidget* parent) : QLineEdit(parent), keys_(TEditKeyFilter::Attach(this)) {}

void TFilterEdit::SetFilter(std::optional<TKeyFilterKind> kind) { keys_->SetKind(kind); }
std::optional<TKeyFilterKind> TFilterEdit::Filter() const { return keys_->Kind(); }
void TFilterEdit::TypeText(const QString& text) { keys_->Paste(text); }

void TFilterEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // By now the application's focus widget is the control that took the focus.
    QWidget* next = QApplication::focusWidget();
    // No focus widget means that the application itself lost the focus; this and a popup are not
    // an exit, as the user comes back to the same field.
    if (event->reason() == Qt::PopupFocusReason || !next || next == this)
        return;
    if (next->window() != window())
        return;
    emit exited();
}

TLamp::TLamp(QWidget* parent, QColor color) : QWidget(parent), color_(color)
{
    setFixedSize(16, 16);
    // Qt no longer clears the area before painting, so paintEvent must cover every pixel; the
    // background picture does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TLamp::SetColor(QColor color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

bool TLamp::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // The picture depends on the lamp's position, size and parent, so a mere move already
        // makes it stale.
        background_ = QPixmap();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool TLamp::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::FontChange:
        background_ = QPixmap();
        update();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TLamp::paintEvent(QPaintEvent*)
{
    QWidget* parent = parentWidget();
    // The filter is moved at paint time, which also catches a parent assigned after construction.
    if (parent != watched_) {
        if (watched_)
            watched_->removeEventFilter(this);
        if (parent)
            parent->installEventFilter(this);
        watched_ = parent;
        background_ = QPixmap();
    }
    if (background_.isNull()) {
        const qreal ratio = devicePixelRatioF();
        // Sized in device pixels: at a ratio of 2 the 16 by 16 lamp gets a 32 by 32 picture.
        background_ = QPixmap(size() * ratio);
        background_.setDevicePixelRatio(ratio);
        background_.fill(palette().color(QPalette::Window));
        // The parent alone (no children), over the window's background as the screen has it.
        if (parent)
            parent->render(&background_, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, background_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::gray);
    p.setBrush(color_);
    // Leaves room for the outline: 16 by 16 becomes 13 by 13, starting at 1,1.
    p.drawEllipse(rect().adjusted(1, 1, -2, -2));
}
