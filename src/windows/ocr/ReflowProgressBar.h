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
    QVariantAnimation* Sweep() const { return m_sweep; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_sweep = nullptr;
    double m_bandOffset = -BandWidth;
};

} // namespace Ostrane::Windows
