#pragma once

#include "controls/ContinuousBorder.h"

#include <QBrush>
#include <QPointer>

class QGridLayout;

namespace Ostrane::Controls {

// A continuous-corner border that presents one content widget in an inner
// presenter: the content is aligned inside it (no alignment flag: stretched)
// and takes the foreground as its text colour. Styles select it by the
// style key "ContentPresenter".
class ContinuousContentPresenter : public ContinuousBorder
{
    Q_OBJECT

public:
    explicit ContinuousContentPresenter(QWidget* parent = nullptr);

    QString StyleKey() const override;

    // Takes ownership; a previous content is deleted.
    void SetContent(QWidget* content);
    QWidget* Content() const { return m_content; }

    QBrush Foreground() const { return m_foreground; }
    void SetForeground(const QBrush& brush);

    Qt::Alignment HorizontalContentAlignment() const { return m_horizontal; }
    void SetHorizontalContentAlignment(Qt::Alignment alignment);
    Qt::Alignment VerticalContentAlignment() const { return m_vertical; }
    void SetVerticalContentAlignment(Qt::Alignment alignment);

    QWidget* Presenter() const { return m_presenter; }

private:
    void ApplyAlignment();

    QWidget* m_presenter;
    QGridLayout* m_presenterLayout;
    QPointer<QWidget> m_content;
    QBrush m_foreground;
    Qt::Alignment m_horizontal;
    Qt::Alignment m_vertical;
};

} // namespace Ostrane::Controls
