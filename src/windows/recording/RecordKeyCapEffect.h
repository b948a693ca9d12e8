#pragma once

#include <QLabel>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

class QTimer;
class QWidget;

namespace Ostrane::Windows {

// The key cap of the recording overlay's effects layer: the keys just
// pressed on a dark plate inside the region's bottom-left corner, fading out
// over two seconds. At most one at a time. UI thread only.
class RecordKeyCapEffect
{
public:
    // Milliseconds of a steady clock; tests give their own.
    using Clock = std::function<qint64()>;

    static constexpr int FadeTickMs = 30;
    static constexpr qint64 LifeMs = 2000;
    static constexpr double Inset = 20;
    static constexpr double Margin = 10;

    explicit RecordKeyCapEffect(QWidget* layer, Clock clock = {});
    ~RecordKeyCapEffect();
    RecordKeyCapEffect(const RecordKeyCapEffect&) = delete;
    RecordKeyCapEffect& operator=(const RecordKeyCapEffect&) = delete;

    // The size factor of the effects: min(w / 800, h / 600) within 0.4 to 1.
    static double SizeFactor(const QSizeF& selectionDip);

    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // selection and window size in DIPs.
    void Show(const QString& text, const QRectF& selection, const QSizeF& window);
    // The fade timer's step, public so that a test can drive it.
    void Tick();
    void Clear();

    QLabel* Current() const { return m_cap; }
    double Opacity() const { return m_opacity; }
    QTimer* FadeTimer() const { return m_fade; }

private:
    QWidget* m_layer;
    Clock m_clock;
    QPointer<QLabel> m_cap;
    qint64 m_shownAt = 0;
    double m_opacity = 1.0;
    QTimer* m_fade;
};

} // namespace Ostrane::Windows
