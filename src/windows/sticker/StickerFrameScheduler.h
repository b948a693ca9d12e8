#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

namespace Ostrane::Windows {

// Animation frames of one sticker window: one QWindow::requestUpdate for
// all purposes, at most one pending callback per purpose. A newer request
// or a cancel of a purpose makes its older callback stale (generation
// counter), so a frame never runs work that was superseded.
class StickerFrameScheduler final : public QObject
{
    Q_OBJECT

public:
    explicit StickerFrameScheduler(QObject* parent = nullptr);

    // The window whose frames drive the callbacks; may be set late.
    void SetWindow(QWindow* window);

    void Request(const QString& purpose, std::function<void()> callback);
    void Cancel(const QString& purpose);
    bool IsPending(const QString& purpose) const;
    quint64 Generation(const QString& purpose) const;

    // Runs the callbacks that are due; called on the window's update request.
    void RunFrame();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pending
    {
        quint64 Generation = 0;
        std::function<void()> Callback;
    };

    QPointer<QWindow> m_window;
    QHash<QString, Pending> m_pending;
    QHash<QString, quint64> m_generations;
    bool m_requested = false;
};

} // namespace Ostrane::Windows
