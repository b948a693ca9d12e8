#pragma once

#include "themes/ListRowLooks.h"

#include <QProxyStyle>

namespace Ostrane::Themes {

// The program's widget style: Fusion, with what the rules give a look
// painted from those rules: the items of styled list boxes (a list view
// whose rules reach its items, such as "oztList") as rounded rows with their
// hover and selection brushes; menus (a rounded panel, items with their
// states, shortcut texts and submenu chevrons, separators); slim scroll
// bars with a rounded thumb; combo boxes and their items. Resources resolve
// at paint time, so a variant switch only repaints. Every other control is
// Fusion's.
class OztStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // A text box with this property masks its text with its one character.
    static constexpr const char* PasswordCharProperty = "passwordChar";

    OztStyle();

    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::unpolish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

protected:
    // A menu whose classes or type key change measures its items again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    mutable ListRowLooks m_rowLooks;
};

} // namespace Ostrane::Themes
