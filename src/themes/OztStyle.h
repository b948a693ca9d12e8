#pragma once

#include <QProxyStyle>

namespace Ostrane::Themes {

// The program's widget style: Fusion, with the items of styled list boxes
// (a list view whose rules give its items a look, such as "oztList")
// painted from those rules as rounded rows with their hover and selection
// brushes, spaced and padded as the rules say. Resources resolve at paint
// time, so a variant switch only repaints. Every other control is Fusion's.
class OztStyle : public QProxyStyle
{
    Q_OBJECT

public:
    OztStyle();

    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
};

} // namespace Ostrane::Themes
