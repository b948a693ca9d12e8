#pragma once

#include "core/TextStickerPalette.h"
#include "platform/clipboard/SelectedTextGrabResult.h"

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace Ostrane::Windows {
class StickerWindow;
}

namespace Ostrane::App {

// The quick pin that the tray, actions and scripts share: the running
// capture's selection, the foreground window's selected text, or what the
// clipboard holds (an image, plain text, rich HTML or Markdown) becomes a
// sticker placed where the user expects it. One selected-text grab at a
// time, on a pool thread. UI thread only.
class ClipboardPin final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 MaxStickerPixels = 16'000'000;
    static constexpr int HistoryRecordAttempts = 6;
    static inline const QString NothingToPinToast = QStringLiteral("无可贴图内容");
    static inline const QString ElevatedTargetToast = QStringLiteral("目标窗口权限更高，无法读取其选区");

    // What the pin needs of the shell; the defaults are the real ones.
    struct Shell
    {
        // Asks the running capture's overlay to pin its selection; false
        // when no capture overlay is on screen.
        std::function<bool()> PinCaptureSelection;
        std::function<Platform::SelectedTextGrabResult()> GrabSelectedText;
        std::function<void(const QString& text)> ShowToast;
    };

    explicit ClipboardPin(Shell shell, QObject* parent = nullptr);

    void HandleQuickSticker();
    QCoro::Task<void> GrabSelectedTextThenPinAsync();
    void PinFromClipboardContent();
    void ShowStickerFromClipboardImage(QImage bitmap);
    // Without html, clipboardHtmlFallback reads the clipboard's HTML instead:
    // right for text that came from the clipboard, wrong for a grabbed
    // selection, whose grab has already put the user's clipboard back.
    void ShowStickerFromClipboardText(const QString& text, const std::optional<QString>& html,
                                      bool clipboardHtmlFallback = true);

    bool TextGrabRunning() const { return m_textGrabRunning; }

    // The size an image of size takes as a sticker: itself up to
    // MaxStickerPixels, else scaled down to about that many pixels.
    static QSize LimitedStickerSize(const QSize& size);
    // The size a picture is centred by on a monitor: at most 60 % of its
    // width and 70 % of its height, keeping the aspect.
    static QSize FittedPlacementSize(const QSize& size, const QRect& monitor);
    static int EstimateOptimalStickerWidth(const QString& text, int maxWidth);
    static bool IsCjkCharForEstimation(QChar c);
    // The content's top-left that centres width x height on rect, never
    // left of or above 0.
    static QPoint CenteredPosition(const QRect& rect, int width, int height);
    static void PositionStickerCentered(Windows::StickerWindow* sticker, const QRect& rect, int width, int height);
    static bool IsCornerTransparent(const QImage& bitmap);
    static Core::TextStickerPalette ResolveStickerPalette();
    static std::optional<QColor> ComposeStickerCanvas(const std::optional<QColor>& colour);
    // Whether clipboard HTML holds the structure worth converting to Markdown.
    static bool HasStructuralTags(const QString& html);

private:
    void PinGrabResult(const Platform::SelectedTextGrabResult& result);
    void ShowToast(const QString& text) const;

    Shell m_shell;
    bool m_textGrabRunning = false;
};

} // namespace Ostrane::App
