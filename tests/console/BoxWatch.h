#pragma once
// Message boxes as the operator meets them: every box the program runs modally while a watch
// stands is noted (title, text, where it stands and over which window) and then closed with its
// button, so that a test that did not expect one goes on and can say what it was.
#include "QtApp.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <string>
#include <vector>

class TBoxWatch {
public:
    struct TBox {
        std::string Title, Text;
        QRect Frame;                // the box on the screen
        QPointer<QWidget> Owner;    // the window it stands over (none for a box of its own)
        QRect OwnerFrame;
    };

    TBoxWatch()
    {
        EnsureQtApp();
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start(10);
    }

    const std::vector<TBox>& Boxes() const { return boxes_; }

private:
    void Look()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            TBox seen{box->windowTitle().toStdString(), box->text().toStdString(), box->frameGeometry(),
                      box->parentWidget() ? box->parentWidget()->window() : nullptr, {}};
            if (seen.Owner)
                seen.OwnerFrame = seen.Owner->frameGeometry();
            boxes_.push_back(seen);
            box->done(QMessageBox::Ok);
        }
    }

    QTimer timer_;
    std::vector<TBox> boxes_;
};
