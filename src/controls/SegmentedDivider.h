#pragma once

#include <QBrush>
#include <QWidget>

namespace Ostrane::Controls {

// The thin rectangle between two segments of a segmented button group: a
// plain filled shape carrying the class "segmentedDivider". Its fill comes
// from code, else from the application styles for the style key
// "Rectangle" and its classes.
class SegmentedDivider : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* ClassName = "segmentedDivider";

    explicit SegmentedDivider(QWidget* parent = nullptr);

    QBrush Fill() const;
    void SetFill(const QBrush& fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBrush m_localFill;
};

} // namespace Ostrane::Controls
