#include "services/annotation/AnnotationEditSession.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/AnnotationRenderOptions.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "services/annotation/AnnotationEditHistory.h"
#include "services/annotation/AnnotationLogText.h"
#include "services/annotation/IAnnotationEditHost.h"
#include "services/annotation/IAnnotationLayer.h"
#include "services/annotation/IAnnotationToolbar.h"
#include "services/annotation/ICounterPill.h"
#include "services/annotation/ISpotlightRadiusPill.h"
#include "services/annotation/PillPlacement.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Ostrane::Services {

using namespace Core::Capture::Annotations;
using Core::AppLogger;

// --- Pills --------------------------------------------------------------

float AnnotationEditSession::CornerRadiusOf(const ShapePtr& shape)
{
    if (auto spotlight = std::dynamic_pointer_cast<const SpotlightShape>(shape))
        return spotlight->CornerRadius();
    if (auto rectangle = std::dynamic_pointer_cast<const RectangleShape>(shape))
        return rectangle->CornerRadius();
    return 0;
}

void AnnotationEditSession::PlacePill(const FloatRect& rect, std::function<QSizeF()> showAndMeasure,
                                      std::function<void(QPointF)> placeAt, std::function<void()> hide)
{
    IAnnotationLayer* layer = m_host.Layer();
    const std::optional<QRectF> shape =
        PillPlacement::ShapeRectInHost(rect, layer->ScreenToDipScale(), layer->MarginInHost());
    if (!shape) {
        hide();
        return;
    }
    const QSizeF pill = showAndMeasure();
    placeAt(PillPlacement::TopLeft(*shape, pill, m_host.PillClampBounds().size()));
}

void AnnotationEditSession::RefreshSpotlightRadiusPill()
{
    ISpotlightRadiusPill* pill = m_host.RadiusPill();
    IAnnotationLayer* layer = m_host.Layer();
    if (!pill || !layer)
        return;
    const ShapePtr shape = layer->GetSelectedShapeForOverlay();
    FloatRect rect;
    if (auto spotlight = std::dynamic_pointer_cast<const SpotlightShape>(shape);
        spotlight && spotlight->ShapeKind() == SpotlightShapeKind::Rectangle)
        rect = spotlight->Rect();
    else if (auto rectangle = std::dynamic_pointer_cast<const RectangleShape>(shape);
             rectangle && rectangle->ShapeKind() == ShapeAnnotationKind::Rectangle)
        rect = rectangle->Rect();
    else {
        HideSpotlightRadiusPill();
        return;
    }
    if (!PillPlacement::ShapeRectInHost(rect, layer->ScreenToDipScale(), layer->MarginInHost())) {
        HideSpotlightRadiusPill();
        return;
    }
    if (pill->IsFineAdjusting())
        return;
    pill->SetRadius(CornerRadiusOf(shape));
    PlacePill(
        rect, [pill] { return pill->ShowAndMeasure(); }, [pill](QPointF at) { pill->PlaceAt(at); },
        [this] { HideSpotlightRadiusPill(); });
}

void AnnotationEditSession::HideSpotlightRadiusPill()
{
    ISpotlightRadiusPill* pill = m_host.RadiusPill();
    if (!pill || !pill->IsPillVisible())
        return;
    pill->CollapseFine();
    pill->HidePill();
}

void AnnotationEditSession::RefreshCounterPill()
{
    ICounterPill* pill = m_host.CounterPill();
    IAnnotationLayer* layer = m_host.Layer();
    if (!pill || !layer)
        return;
    const auto counter = std::dynamic_pointer_cast<const CounterShape>(layer->GetSelectedShapeForOverlay());
    if (!counter) {
        HideCounterPill();
        return;
    }
    pill->SetState(counter->Label(), counter->Note(), Core::SaturatingRoundToInt(counter->CapsuleCorner()),
                   counter->Glyph() == CounterGlyphShape::Capsule, counter->Tail().has_value(), counter->TailShown());
    if (pill->IsEditingNote() || pill->IsFineAdjusting())
        return;
    const FloatRect rect = AnnotationRenderOptions::GetCounterGlyphRect(*counter);
    if (!PillPlacement::ShapeRectInHost(rect, layer->ScreenToDipScale(), layer->MarginInHost())) {
        HideCounterPill();
        return;
    }
    if (IAnnotationToolbar* toolbar = m_host.Toolbar())
        toolbar->CloseCounterStylePopup();
    PlacePill(
        rect, [pill] { return pill->ShowAndMeasure(); }, [pill](QPointF at) { pill->PlaceAt(at); },
        [this] { HideCounterPill(); });
}

void AnnotationEditSession::HideCounterPill()
{
    ICounterPill* pill = m_host.CounterPill();
    if (!pill || !pill->IsPillVisible())
        return;
    pill->CollapseFine();
    pill->HidePill();
}

void AnnotationEditSession::OnSpotlightRadiusPillChanged(double radius)
{
    AnnotationEditHistory* history = History();
    if (!history)
        return;
    const ShapePtr shape = SelectedShape();
    ShapePtr changed;
    if (auto spotlight = std::dynamic_pointer_cast<const SpotlightShape>(shape))
        changed = spotlight->WithCornerRadius(static_cast<float>(radius));
    else if (auto rectangle = std::dynamic_pointer_cast<const RectangleShape>(shape))
        changed = rectangle->WithCornerRadius(static_cast<float>(radius));
    if (!changed)
        return;
    history->Document().ReplaceShape(changed);
    m_host.InvalidateAnnotationPreview();
    if (IAnnotationToolbar* toolbar = m_host.Toolbar()) {
        const double remembered = std::clamp(radius, 0.0, 200.0);
        if (changed->Kind() == AnnotationShapeKind::Rectangle)
            toolbar->SetShapeCornerRadius(remembered);
        else
            toolbar->SetSpotlightCornerRadius(remembered);
    }
    m_radiusCommitPending = true;
    DebounceTimer(
        m_radiusTimer,
        [this] {
            ISpotlightRadiusPill* pill = m_host.RadiusPill();
            return pill && pill->IsFineAdjusting();
        },
        [this] { FlushSpotlightRadiusCommit(); })
        ->start();
}

void AnnotationEditSession::FlushSpotlightRadiusCommit()
{
    if (m_radiusTimer)
        m_radiusTimer->stop();
    if (!m_radiusCommitPending)
        return;
    m_radiusCommitPending = false;
    AppLogger::Debug(QStringLiteral("[SpotPill] 落定 Commit"));
    Commit();
}

void AnnotationEditSession::ReplaceAndCommit(const ShapePtr& shape)
{
    History()->Document().ReplaceShape(shape);
    m_host.InvalidateAnnotationPreview();
    Commit();
}

void AnnotationEditSession::OnCounterPillNumberStepped(int delta)
{
    StepCounterNumber(delta, QStringLiteral("浮条"));
}

void AnnotationEditSession::StepCounterNumber(int delta, const QString& source)
{
    AnnotationEditHistory* history = History();
    const auto counter = std::dynamic_pointer_cast<const CounterShape>(SelectedShape());
    if (!history || !counter)
        return;
    const int number = std::max(1, counter->Number() + delta);
    if (number == counter->Number())
        return;
    ReplaceAndCommit(counter->WithNumber(number));
    Log(source + QStringLiteral("改编号 ") + QString::number(counter->Number()) + QStringLiteral("→") +
        QString::number(number) + QStringLiteral(" id=") + AnnotationLogText::Id(counter->Id()));
    for (const ShapePtr& shape : history->Document().Shapes()) {
        auto other = std::dynamic_pointer_cast<const CounterShape>(shape);
        if (other && other->Id() != counter->Id() && other->Number() == number) {
            AppLogger::Info(QStringLiteral("AnnotationEditSession.CounterStep: 编号 ") + QString::number(number) +
                            QStringLiteral(" 已被另一个序号占用（按口径允许，仅提示）"));
            break;
        }
    }
}

void AnnotationEditSession::OnCounterPillNoteCommitted(const QString& note)
{
    const auto counter = std::dynamic_pointer_cast<const CounterShape>(SelectedShape());
    if (!History() || !counter || counter->Note() == note)
        return;
    ReplaceAndCommit(counter->WithNote(note));
    Log(QStringLiteral("浮条说明文字 ") +
        (note.isEmpty() ? QStringLiteral("（已清除）") : QLatin1Char('"') + note + QLatin1Char('"')) +
        QStringLiteral(" id=") + AnnotationLogText::Id(counter->Id()));
}

void AnnotationEditSession::OnCounterPillDeleteRequested()
{
    DeleteSelected();
}

void AnnotationEditSession::OnCounterPillCapsuleCornerChanged(int value)
{
    AnnotationEditHistory* history = History();
    const auto counter = std::dynamic_pointer_cast<const CounterShape>(SelectedShape());
    if (!history || !counter || counter->Glyph() != CounterGlyphShape::Capsule)
        return;
    const float corner = static_cast<float>(std::clamp(value, 0, 100));
    if (std::abs(corner - counter->CapsuleCorner()) < 0.01f)
        return;
    history->Document().ReplaceShape(counter->WithCapsuleCorner(corner));
    m_host.InvalidateAnnotationPreview();
    if (IAnnotationToolbar* toolbar = m_host.Toolbar())
        toolbar->SetCounterCapsuleCorner(corner);
    m_cornerCommitPending = true;
    DebounceTimer(
        m_cornerTimer,
        [this] {
            ICounterPill* pill = m_host.CounterPill();
            return pill && pill->IsFineAdjusting();
        },
        [this] { FlushCounterCornerCommit(); })
        ->start();
}

void AnnotationEditSession::FlushCounterCornerCommit()
{
    if (m_cornerTimer)
        m_cornerTimer->stop();
    if (!m_cornerCommitPending)
        return;
    m_cornerCommitPending = false;
    AppLogger::Debug(QStringLiteral("[CounterPill] 落定胶囊圆角 Commit"));
    Commit();
}

void AnnotationEditSession::OnCounterPillTailToggled()
{
    const auto counter = std::dynamic_pointer_cast<const CounterShape>(SelectedShape());
    if (!History() || !counter || !counter->Tail())
        return;
    const bool shown = counter->TailShown();
    ReplaceAndCommit(counter->WithTailShown(!shown));
    Log(QStringLiteral("浮条引线 ") + counter->Label() + QStringLiteral(" →") +
        (shown ? QStringLiteral("藏起") : QStringLiteral("显示")) + QStringLiteral(" id=") +
        AnnotationLogText::Id(counter->Id()));
}

void AnnotationEditSession::ApplyCounterSerialKindToAll(CounterSerialKind kind)
{
    AnnotationEditHistory* history = History();
    if (!history)
        return;
    const auto& shapes = history->Document().Shapes();
    const bool differs = std::any_of(shapes.begin(), shapes.end(), [kind](const ShapePtr& shape) {
        auto counter = std::dynamic_pointer_cast<const CounterShape>(shape);
        return counter && counter->Serial() != kind;
    });
    if (!differs)
        return;
    const int count = history->Document().ApplyCounterSerialKind(kind);
    m_host.InvalidateAnnotationPreview();
    Commit();
    Log(QStringLiteral("类型档已回灌 ") + QString::number(count) + QStringLiteral(" 个序号 → ") + MemberName(kind));
}

} // namespace Ostrane::Services
