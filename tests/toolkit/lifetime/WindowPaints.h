#pragma once
// The windows that have had a paint since the watcher was installed on the application, and how
// many paints each had (a child's paint counts for its window): a popup a user acts on is one
// that has been drawn.
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace lifetime {

class TWindowPaints : public QObject {
public:
    TWindowPaints() { QCoreApplication::instance()->installEventFilter(this); }
    ~TWindowPaints() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool SeenOf(const QWidget* window) const { return PaintsOf(window) > 0; }
    int PaintsOf(const QWidget* window) const
    {
        for (const auto& [w, n] : painted_)
            if (w && w == window)
                return n;
        return 0;
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType()) {
            QWidget* w = static_cast<QWidget*>(o)->window();
            const auto it = std::find_if(painted_.begin(), painted_.end(), [w](const auto& p) { return p.first == w; });
            if (it == painted_.end())
                painted_.emplace_back(w, 1);
            else
                ++it->second;
        }
        return false;
    }
    void Forget() { painted_.clear(); }

private:
    std::vector<std::pair<QPointer<QWidget>, int>> painted_;
};

} // namespace lifetime
