#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>

class QMouseEvent;
class QWidget;

namespace Ostrane::Controls {

// Sees every press on the owner's top-level window (and on the tool windows
// it owns, such as popups) before the pressed widget does: an application
// event filter that keeps only those presses. The handler returns true to
// consume the press.
class TopLevelPressHook : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<bool(QWidget* pressed, QMouseEvent* event)>;

    TopLevelPressHook(QWidget* owner, Handler handler);
    ~TopLevelPressHook() override;

    void Install();
    void Remove();
    bool IsInstalled() const { return m_installed; }

    // Whether pressed lies in owner or a tool window of the owner's window.
    static bool InOwnersWindow(const QWidget* owner, const QWidget* pressed);
    static bool IsInside(const QWidget* pressed, const QWidget* ancestor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_owner;
    Handler m_handler;
    bool m_installed = false;
    // A press the pressed widget ignores is handed up its parents as copies;
    // only the first delivery, to the widget under the pointer, counts.
    int m_lastType = 0;
    quint64 m_lastTimestamp = 0;
    QPointF m_lastGlobalPosition;
    Qt::MouseButton m_lastButton = Qt::NoButton;
};

} // namespace Ostrane::Controls
