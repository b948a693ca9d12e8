#include "controls/annotations/SpotlightRadiusPill.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "controls/ContinuousBorder.h"
#include "controls/LayoutMetrics.h"
#include "controls/StyleClasses.h"
#include "controls/TextBlock.h"
#include "controls/annotations/PillParts.h"
#include "controls/annotations/PillValueFineController.h"
#include "themes/PillStyles.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace Ostrane::Controls {

SpotlightRadiusPill::SpotlightRadiusPill(QWidget* parent)
    : PillWidget(parent)
{
    setObjectName(QStringLiteral("SpotlightRadiusPillHost"));
    Themes::PillStyles::IncludeInto(this);
    hide();
    m_content = new PillContentPanel(6);
    m_content->setObjectName(QStringLiteral("PillContent"));
    m_value = PillParts::Text(QStringLiteral("0"), QStringLiteral("pillValue"), QStringLiteral("RadiusValue"));
    m_group = PillParts::ValueGroup(QStringLiteral("GroupRadius"), QStringLiteral("圆角"), m_value,
                                    QStringLiteral("按住数值左右拖动微调（滚轮 ±1）"));
    m_content->Row()->addWidget(m_group);
    m_capsule = PillParts::Capsule(this, m_content);
    const PillParts::FineTexts fine = PillParts::FineLayer(this);
    m_fineLayer = fine.Layer;
    m_fine = new PillValueFineController(m_content, fine.Layer, fine.MinusTwo, fine.MinusOne, fine.Current,
                                         fine.PlusOne, fine.PlusTwo, m_capsule, this);
    m_slot = m_fine->Attach(
        m_group, m_value, 0, 200, [this] { return Core::SaturatingRoundToInt(m_radius); },
        [this](int value) { ApplyFromFine(value); }, 0.25);
    m_group->installEventFilter(this);
    // The parts were built before they joined the pill and its styles.
    StyleClasses::RestyleDescendants(this);
    resize(sizeHint());
}

QSize SpotlightRadiusPill::sizeHint() const
{
    return {RootWidth, std::max(30, m_capsule->sizeHint().height())};
}

void SpotlightRadiusPill::resizeEvent(QResizeEvent*)
{
    const QSize capsule(m_capsule->sizeHint().width(), 30);
    // Wider than the root: the capsule overhangs both sides.
    m_capsule->setGeometry((RootWidth - capsule.width()) / 2, 0, capsule.width(), capsule.height());
    m_fineLayer->setGeometry(rect());
}

bool SpotlightRadiusPill::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_group && event->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta == 0)
            return false;
        m_fine->Bump(m_slot, delta > 0 ? 1 : -1);
        event->accept();
        return true;
    }
    if (watched == m_group && event->type() == QEvent::LayoutRequest)
        resizeEvent(nullptr);
    return QWidget::eventFilter(watched, event);
}

void SpotlightRadiusPill::ShowRadius()
{
    m_value->setText(QString::number(Core::SaturatingRoundToInt(m_radius)));
}

void SpotlightRadiusPill::SetRadius(double radius)
{
    const double r = std::clamp(radius, 0.0, 200.0);
    if (std::abs(r - m_radius) < 0.01)
        return;
    m_radius = r;
    ShowRadius();
    Core::AppLogger::Debug(QStringLiteral("[SpotPill] 回显 SetRadius ") +
                           QString::number(Core::RoundHalfEven(m_radius * 100) / 100));
}

void SpotlightRadiusPill::ApplyFromFine(double value)
{
    const double r = std::clamp(value, 0.0, 200.0);
    if (std::abs(r - m_radius) < 0.5)
        return;
    m_radius = r;
    ShowRadius();
    emit RadiusChanged(m_radius);
}

QRectF SpotlightRadiusPill::PillBounds() const
{
    const QSize capsule = const_cast<ContinuousBorder*>(m_capsule)->sizeHint();
    const double w = capsule.width();
    return {(RootWidth - w) / 2, 0, w, 30};
}

bool SpotlightRadiusPill::IsFineAdjusting() const
{
    return m_fine->IsAdjusting();
}

void SpotlightRadiusPill::CollapseFine()
{
    m_fine->Collapse();
}

QSizeF SpotlightRadiusPill::ShowAndMeasure()
{
    show();
    raise();
    const QSize size = LayoutMetrics::MeasureNow(this);
    resize(size);
    return size;
}

QMetaObject::Connection SpotlightRadiusPill::OnRadiusChanged(QObject* context, std::function<void(double)> handler)
{
    return connect(this, &SpotlightRadiusPill::RadiusChanged, context, std::move(handler));
}

} // namespace Ostrane::Controls
