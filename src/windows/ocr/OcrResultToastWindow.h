#pragma once

#include "core/capture/ocr/OcrResultData.h"

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace Ostrane::Controls {
class ContinuousBorder;
}

namespace Ostrane::Windows {

class ToastPreviewText;
class ToastProgressBar;

// The small card a capture's recognition ends in when its output is the
// toast: it confirms that the text was copied, previews it and closes itself
// after a countdown that hovering pauses. A click opens the result window
// with the same result. At most one lives at a time; it never takes the
// focus. UI thread only.
class OcrResultToastWindow final : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    static constexpr int TickMs = 30;
    static constexpr int WidthDip = 464;
    // The transparent margin on every side that holds the card's shadow.
    static constexpr int ShadowMarginDip = 26;
    static constexpr int PreviewLimit = 400;
    static constexpr std::chrono::milliseconds ResumeGrace{500};

    // Closes the live toast, then shows one for the result unless the
    // position setting is "None". The toast keeps the bitmap until it hands
    // it to the result window or closes.
    static void Show(const Core::Capture::OcrResultData& result, const QImage& bitmap, double seconds);
    static OcrResultToastWindow* CurrentInstance();
    // Where the countdown reads the time; the system clock when empty.
    static void SetClock(Clock now);

    // The lifetime for the OcrToastSeconds setting, in seconds.
    static double DurationSeconds(int toastSeconds);
    // Trimmed; longer texts are cut to PreviewLimit characters and "…".
    static QString PreviewText(const QString& text);
    // Where the card (without its shadow margin) goes in the work area, px.
    static QPoint CardPosition(const QString& position, const QRect& workArea, const QSize& card);

    void PositionAtScreen(const QString& position);
    void StartAutoClose(std::chrono::milliseconds span);
    void PauseAutoClose();
    void ResumeAutoClose();

    double Duration() const { return m_duration; }
    double ElapsedSeconds() const { return m_elapsedSeconds; }
    const QString& Position() const { return m_position; }
    std::chrono::milliseconds Remaining() const { return m_remaining; }
    bool IsCountingDown() const { return m_countdown.isActive(); }
    // The progress bar's horizontal scale, 1 when full.
    double ProgressScale() const;
    QString PreviewShown() const;
    const QImage& Bitmap() const { return m_bitmap; }

    Controls::ContinuousBorder* ShadowHost = nullptr;
    Controls::ContinuousBorder* RootCard = nullptr;
    QWidget* TxtPreview = nullptr;
    QWidget* ProgressBar = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    OcrResultToastWindow();

    static QDateTime Now();
    void BuildLayout();
    void OnTick();
    void ApplyShapeMask();

    static inline QPointer<OcrResultToastWindow> s_current;

    ToastPreviewText* m_preview = nullptr;
    ToastProgressBar* m_progress = nullptr;
    QTimer m_countdown;
    std::optional<Core::Capture::OcrResultData> m_result;
    QImage m_bitmap;
    QString m_position = QStringLiteral("BottomCenter");
    // The size the last placement worked with.
    QSize m_placedSize;
    double m_duration = 5;
    double m_elapsedSeconds = 0;
    std::chrono::milliseconds m_remaining{5000};
    QDateTime m_deadline;
    bool m_opened = false;
    // The bounding shape last given to the native window.
    WId m_shapedWindow = 0;
    QRegion m_appliedShape;
};

} // namespace Ostrane::Windows
