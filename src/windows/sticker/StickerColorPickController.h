#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <functional>

class QKeyEvent;

namespace Ostrane::Windows {

class StickerColorPickerWindow;
class StickerWindow;

// The sticker side of the colour magnifier: while the summon modifier
// (Shift unless rebound) is held over an image sticker, the magnifier
// follows the cursor and shows the picture pixel under it; Shift+C copies
// the colour, Shift+X switches hex and decimal. Sampling is throttled to one
// per 15 ms; a 30 ms timer keeps it following the cursor and notices the
// released modifier. UI thread.
class StickerColorPickController
{
public:
    static constexpr int SampleIntervalMs = 15;
    static constexpr int TimerIntervalMs = 30;
    static constexpr int Radius = 8;

    explicit StickerColorPickController(StickerWindow& sticker);
    ~StickerColorPickController();

    // Milliseconds of a monotonic clock; tests give their own.
    void SetClock(std::function<qint64()> nowMs);

    // Virtual key of the summon modifier: Alt 18, Ctrl 17, else Shift 16.
    int ColorPickerSummonVirtualKey();
    bool IsSummonKeyDown();
    // key: a key of the shortcut file's numbering.
    bool IsColorPickerSummonKey(int key);
    // The summon modifier is among these.
    bool ModifiersIncludeSummon(Qt::KeyboardModifiers modifiers);
    bool CanShowColorPicker() const;
    void RefreshColorPicker();
    // The cursor (px) and the picture pixel under it; false when the cursor
    // is not over the shown picture of this sticker.
    bool TryGetCursorImagePixel(QPoint& screen, QPoint& image) const;
    void SamplePickerPixels(const QImage& bitmap, int cx, int cy);
    QString FormatPickerColor() const;
    // Handles the copy and format keys while the magnifier shows.
    bool TryHandleColorPickerKey(QKeyEvent& event);
    void HideColorPicker();
    void CloseColorPicker();

    static bool PickerHexFormat() { return s_hexFormat; }
    static void SetPickerHexFormat(bool hex) { s_hexFormat = hex; }

    StickerColorPickerWindow* Picker() const;
    bool IsPickerVisible() const;
    bool IsTimerActive() const { return m_timer.isActive(); }
    bool HasPickedColor() const { return m_hasColor; }
    const QByteArray& PickerPixels() const { return m_pixels; }
    int SampleCount() const { return m_samples; }

private:
    int SummonModifiers();
    QString ColorText(bool withAlpha) const;

    static inline bool s_hexFormat = true;

    StickerWindow& m_sticker;
    QPointer<StickerColorPickerWindow> m_picker;
    QTimer m_timer;
    std::function<qint64()> m_now;
    qint64 m_lastSampleTick = 0;
    QByteArray m_pixels;
    int m_pickedRed = 0;
    int m_pickedGreen = 0;
    int m_pickedBlue = 0;
    int m_pickedAlpha = 0;
    bool m_hasColor = false;
    int m_samples = 0;
};

} // namespace Ostrane::Windows
