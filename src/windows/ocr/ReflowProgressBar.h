#pragma once

#include <QProgressBar>

class QVariantAnimation;

namespace Ostrane::Windows {

// The reflow progress bar (class "rfProg"): a rounded track, the filled part
// in the progress gradient, and a light band that sweeps across the filled
// part without end, clipped by it.
class ReflowProgressBar final : public QProgressBar
{
    Q_OBJECT

public:
    static constexpr int BandWidth = 80;
    static constexpr int SweepMilliseconds = 1400;

    explicit ReflowProgressBar(QWidget* parent = nullptr);

    // The band's horizontal translation, -80 to 260 over one sweep.
    double BandOffset() const { return m_bandOffset; }
    // The value with its fraction, 0 to 100; the integer value follows it.
    double Progress() const { return m_progress; }
    void SetProgress(double value);
    // The painted width of the filled part.
    double IndicatorWidth() const;
    QVariantAnimation* Sweep() const { return m_sweep; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_sweep = nullptr;
    double m_bandOffset = -BandWidth;
    double m_progress = 0;
};

} // namespace Ostrane::Windows
