#pragma once

#include <QWidget>

class QVariantAnimation;

namespace Ostrane::Windows {

// The card's thin progress bar: a rounded track (OztRowBgBrush) with the done
// part in the accent brush, or a sweeping segment while the size is unknown.
class DepProgressBar : public QWidget
{
    Q_OBJECT

public:
    explicit DepProgressBar(QWidget* parent = nullptr);

    // 0 to 100.
    void SetValue(int value);
    int Value() const { return m_value; }
    void SetIndeterminate(bool indeterminate);
    bool IsIndeterminate() const { return m_indeterminate; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void UpdateSweep();

    QVariantAnimation* m_sweep = nullptr;
    int m_value = 0;
    bool m_indeterminate = false;
};

} // namespace Ostrane::Windows
