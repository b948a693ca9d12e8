#include "controls/annotations/ArrowHeadStyleMenu.h"

#include "controls/MenuEntry.h"
#include "controls/MenuFlyoutPresenterStyle.h"
#include "controls/annotations/ArrowHeadSwatch.h"

#include <QMenu>

namespace Ostrane::Controls {

using Core::Capture::Annotations::ArrowAnnotationStyle;

const QList<ArrowAnnotationStyle>& ArrowHeadStyleMenu::Styles()
{
    static const QList<ArrowAnnotationStyle> styles{
        ArrowAnnotationStyle::Designed,     ArrowAnnotationStyle::Sharp,   ArrowAnnotationStyle::Notch,
        ArrowAnnotationStyle::Curve,        ArrowAnnotationStyle::Taper,   ArrowAnnotationStyle::Chevron,
        ArrowAnnotationStyle::OpenTriangle, ArrowAnnotationStyle::Diamond, ArrowAnnotationStyle::OpenDiamond,
        ArrowAnnotationStyle::Dot,          ArrowAnnotationStyle::Ring,
    };
    return styles;
}

QString ArrowHeadStyleMenu::DisplayName(ArrowAnnotationStyle style)
{
    switch (style) {
    case ArrowAnnotationStyle::Designed:
        return QStringLiteral("设计箭头");
    case ArrowAnnotationStyle::Sharp:
        return QStringLiteral("尖锐箭头");
    case ArrowAnnotationStyle::Notch:
        return QStringLiteral("凹口箭头");
    case ArrowAnnotationStyle::Curve:
        return QStringLiteral("弧边燕尾");
    case ArrowAnnotationStyle::Taper:
        return QStringLiteral("笔锋箭头");
    case ArrowAnnotationStyle::Chevron:
        return QStringLiteral("开口 V");
    case ArrowAnnotationStyle::OpenTriangle:
        return QStringLiteral("空心三角");
    case ArrowAnnotationStyle::Diamond:
        return QStringLiteral("实心菱形");
    case ArrowAnnotationStyle::OpenDiamond:
        return QStringLiteral("空心菱形");
    case ArrowAnnotationStyle::Dot:
        return QStringLiteral("实心圆点");
    case ArrowAnnotationStyle::Ring:
        return QStringLiteral("空心圆");
    }
    return Core::Capture::Annotations::MemberName(style);
}

ArrowHeadSwatch* ArrowHeadStyleMenu::BuildSwatch(ArrowAnnotationStyle style, bool designedBody, bool doubleHead)
{
    auto* swatch = new ArrowHeadSwatch;
    swatch->setFixedSize(46, 18);
    swatch->SetHeadStyle(style);
    swatch->SetDesignedBody(designedBody);
    swatch->SetDoubleHead(doubleHead);
    return swatch;
}

ArrowHeadStyleMenu::ArrowHeadStyleMenu(bool designedBody, bool doubleHead, QObject* parent)
    : QObject(parent)
    , m_flyout(std::make_unique<QMenu>())
{
    for (const ArrowAnnotationStyle style : Styles()) {
        ArrowHeadSwatch* swatch = BuildSwatch(style, designedBody, doubleHead);
        auto* item = new MenuEntry(swatch);
        connect(item, &MenuEntry::Clicked, this, [this, style] {
            Sync(style);
            emit Picked(style);
        });
        MenuEntry::AddTo(m_flyout.get(), item);
        m_items.append(item);
        m_swatches.append(swatch);
    }
    MenuFlyoutPresenterStyle::Attach(m_items.first(), {QStringLiteral("compact"), QStringLiteral("centered")});
}

ArrowHeadStyleMenu::~ArrowHeadStyleMenu() = default;

void ArrowHeadStyleMenu::Sync(ArrowAnnotationStyle style)
{
    for (int i = 0; i < m_swatches.size(); ++i)
        m_swatches[i]->SetIsCurrent(Styles()[i] == style);
}

void ArrowHeadStyleMenu::HideIfOpen()
{
    if (m_flyout->isVisible())
        m_flyout->hide();
}

} // namespace Ostrane::Controls
