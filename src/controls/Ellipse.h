#pragma once

#include <QBrush>
#include <QWidget>

namespace Ostrane::Controls {

// A filled ellipse across its box; its fill is a brush or a theme resource
// that follows the variant.
class Ellipse : public QWidget
{
    Q_OBJECT

public:
    explicit Ellipse(QWidget* parent = nullptr);

    void SetFillResource(const QString& key);
    QString FillResource() const { return m_fillKey; }
    QBrush Fill() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_fillKey;
};

} // namespace Ostrane::Controls
