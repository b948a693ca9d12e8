#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <limits>

class QWidget;

namespace Ostrane::App {

// Shows every widget's tooltip in the program's themed tooltip and keeps it
// open while the pointer rests on the control: the tip of every widget is
// shown with a display time that does not run out; leaving the control
// still closes it. Widgets that draw their
// own tips (item views, menus) carry no tooltip of their own and keep
// theirs. Installed once on the application.
class ToolTipHold final : public QObject
{
    Q_OBJECT

public:
    static constexpr int HeldDisplayMs = std::numeric_limits<int>::max();

    using ShowTip = std::function<void(const QPoint& globalPos, const QString& text, QWidget* widget, int displayMs)>;

    explicit ToolTipHold(QObject* parent = nullptr, ShowTip show = {});

    // Installs one filter on the running application; nothing without one.
    static ToolTipHold* Install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ShowTip m_show;
};

} // namespace Ostrane::App
