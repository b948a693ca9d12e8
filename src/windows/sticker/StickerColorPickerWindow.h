#pragma once

#include "platform/native/NativeHandle.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <limits>
#include <optional>

namespace Ostrane::Windows {

// The colour magnifier of a sticker: 17 x 17 picture pixels around the one
// under the cursor, enlarged, with a cross on the centre pixel, the pixel
// position, a swatch, the colour text and the key hint. An override-redirect
// window that never takes the focus and lets every click through (its input
// region is empty), so the window under the cursor is still the sticker.
// UI thread.
class StickerColorPickerWindow final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SampleSide = 17;
    static constexpr double WidthDip = 152;
    static constexpr double HeightDip = 210;

    StickerColorPickerWindow();

    // The native window of the shown magnifier while it is visible, enabled
    // and topmost; 0 otherwise. Stickers keep just below it.
    static Platform::NativeHandle ActivePickerHwnd();
    // "Shift+C 复制，Shift+X 切换格式" from the current bindings, else
    // "按住唤出键取色".
    static QString BuildHintText();

    void EnsureToolStyle();
    // Shows the window and raises it above every sticker without activating it.
    void ShowAboveStickers();
    // sample: SampleSide rows of premultiplied B, G, R, A bytes.
    void UpdateContent(const QByteArray& sample, QColor color, bool hasColor, const QString& colorText,
                       const QString& positionText);
    void SetColorText(const QString& text);
    // Beside the cursor (physical screen pixels), flipped to stay inside the
    // work area of its monitor.
    void PlaceNearCursor(int screenX, int screenY);
    // The top-left corner the next placement puts the window at, px.
    static QPoint PlacementFor(const QPoint& cursor, const QSize& windowPx, double scale,
                               const std::optional<QRect>& workArea);

    QString ColorText() const { return m_colorText; }
    QString CoordText() const { return m_coordText; }
    QString HintText() const { return m_hintText; }
    bool CrossIsDark() const { return m_crossIsDark; }
    QPoint PositionPx() const { return m_positionPx; }
    const QImage& ZoomBitmap() const { return m_zoom; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    double Scaling() const;

    static inline QPointer<StickerColorPickerWindow> s_active;

    QImage m_zoom;
    QColor m_swatch = Qt::transparent;
    QString m_colorText;
    QString m_coordText;
    QString m_hintText;
    bool m_crossIsDark = false;
    bool m_crossSet = false;
    bool m_toolStyleApplied = false;
    QPoint m_positionPx{std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
};

} // namespace Ostrane::Windows
