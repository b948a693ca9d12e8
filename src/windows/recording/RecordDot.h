#pragma once

#include <QBrush>
#include <QWidget>

namespace Ostrane::Windows {

// The small round recording dot of the recording windows: a filled circle
// of its own size whose fill and opacity RecBlink sets.
class RecordDot final : public QWidget
{
    Q_OBJECT

public:
    explicit RecordDot(int diameter, QWidget* parent = nullptr);

    QBrush Fill() const { return m_fill; }
    void SetFill(const QBrush& fill);
    double Opacity() const { return m_opacity; }
    void SetOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBrush m_fill;
    double m_opacity = 1.0;
};

} // namespace Ostrane::Windows
