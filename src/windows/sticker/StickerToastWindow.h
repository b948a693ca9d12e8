#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace Ostrane::Controls {
class ContinuousBorder;
}

namespace Ostrane::Windows {

class ToastMessageText;

// The program's one short-notice window: a borderless, topmost window that
// never takes the focus or the pointer, sized in whole physical pixels to
// its text, shown over a window, at the centre of the primary screen or near
// its top. Plain toasts close by themselves after 1.5 s; a pending toast
// stays until its caller closes it, and a live-value toast is updated in
// place. UI thread only; never throws into its caller.
class StickerToastWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ShowMs = 1500;
    static constexpr double FontPixelSize = 14;
    static constexpr double PaddingX = 19;
    static constexpr double PaddingY = 9;

    // Centred over the anchor when it is given and visible, else at the
    // centre of the primary screen.
    static StickerToastWindow* Show(const QString& text, QWidget* anchor = nullptr);
    static StickerToastWindow* ShowAtTop(const QString& text);
    // Top centre; null on failure.
    static StickerToastWindow* ShowAtTopCore(const QString& text, bool autoClose);
    // Replaces the previous pending toast; the caller closes it.
    static StickerToastWindow* ShowPendingAtTop(const QString& text);
    // Updates the open live-value toast in place or opens one; its 1.5 s
    // count starts again at every update.
    static void ShowOrUpdateAtTop(const QString& text);

    static StickerToastWindow* PendingToast() { return s_pending.data(); }
    static StickerToastWindow* LiveValueToast() { return s_live.data(); }

    void SetMessage(const QString& text);
    void PositionOver(QWidget* anchor);
    void PositionAtScreenCenter();
    void PositionAtScreenTopCenter();

    QString Text() const;
    // The text as drawn: shortened in the middle when one line of it is
    // wider than the toast may be.
    QString ShownText() const;
    bool AutoClose() const { return m_autoClose; }
    // Milliseconds until it closes by itself; -1 when it will not.
    int CloseTimerRemainingMs() const;
    // The window's size and position as last set, px.
    QRect GeometryPx() const { return m_rectPx; }

    // ---- the arithmetic, px unless said
    // The widest the content may be before it wraps, DIP.
    static double MaxContentWidthDip(int primaryWidthPx, double s);
    static QSize WholePixelSize(const QSizeF& desiredDip, double s);
    static QPoint TopCenterPx(const QRect& primary, const QSize& toastPx);
    static QPoint ScreenCenterPx(const QRect& primary, const QSize& toastPx);
    static QPoint OverAnchorPx(const QPoint& anchorPx, const QSizeF& anchorDip, const QSize& toastPx, double s);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    explicit StickerToastWindow(bool autoClose);

    double Scaling() const;
    void MoveToPx(const QPoint& origin);
    void ApplyNativeRect();

    static inline QPointer<StickerToastWindow> s_pending;
    static inline QPointer<StickerToastWindow> s_live;

    bool m_autoClose = true;
    QTimer m_closeTimer;
    Controls::ContinuousBorder* m_border = nullptr;
    ToastMessageText* m_message = nullptr;
    QRect m_rectPx;
};

} // namespace Ostrane::Windows
