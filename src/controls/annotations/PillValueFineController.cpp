#include "controls/annotations/PillValueFineController.h"

#include "base/logging/AppLogger.h"
#include "controls/LayoutMetrics.h"
#include "controls/StyleClasses.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Ostrane::Controls {

using Core::AppLogger;

namespace {

QTimer* OneShot(QObject* parent, int ms)
{
    auto* timer = new QTimer(parent);
    timer->setSingleShot(true);
    timer->setInterval(ms);
    return timer;
}

void InstallDeep(QWidget* widget, QObject* filter)
{
    widget->installEventFilter(filter);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(filter);
}

} // namespace

PillValueFineController::PillValueFineController(QWidget* content, QWidget* fineLayer, QLabel* minusTwo,
                                                 QLabel* minusOne, QLabel* current, QLabel* plusOne, QLabel* plusTwo,
                                                 QWidget* plate, QObject* parent)
    : QObject(parent)
    , m_content(content)
    , m_fineLayer(fineLayer)
    , m_texts{minusTwo, minusOne, current, plusOne, plusTwo}
    , m_plate(plate)
    , m_fade(new QGraphicsOpacityEffect(fineLayer))
    , m_scaleAnimation(new QVariantAnimation(this))
    , m_fadeAnimation(new QVariantAnimation(this))
    , m_plateAnimation(new QVariantAnimation(this))
    , m_closeDelay(OneShot(this, CloseDelayMs))
    , m_settle(OneShot(this, SettleMs))
    , m_hold(OneShot(this, HoldMs))
{
    m_fade->setOpacity(0);
    m_fineLayer->setGraphicsEffect(m_fade);
    SetScale(IdleScale);
    connect(m_scaleAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { SetScale(value.toDouble()); });
    connect(m_fadeAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_fade->setOpacity(value.toDouble()); });
    connect(m_plateAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { SetPlateWidth(value.toDouble()); });
    connect(m_closeDelay, &QTimer::timeout, this, &PillValueFineController::BeginCollapse);
    connect(m_settle, &QTimer::timeout, this, [this] { FinishCollapse(QStringLiteral("settle-timer")); });
    connect(m_hold, &QTimer::timeout, this, &PillValueFineController::OnHold);
}

PillValueFineController::~PillValueFineController() = default;

double PillValueFineController::LayerOpacity() const
{
    return m_fade->opacity();
}

PillValueSlot* PillValueFineController::Attach(QWidget* element, QLabel* valueText, int minimum, int maximum,
                                               std::function<int()> read, std::function<void(int)> apply,
                                               double stepScale)
{
    if (!element || !valueText || !read || !apply)
        throw std::invalid_argument("slot");
    if (maximum < minimum)
        throw std::invalid_argument("maximum below minimum");
    auto slot = std::make_unique<PillValueSlot>();
    slot->Element = element;
    slot->ValueText = valueText;
    slot->Minimum = minimum;
    slot->Maximum = maximum;
    slot->ReadValue = std::move(read);
    slot->ApplyValue = std::move(apply);
    slot->StepScale = stepScale;
    InstallDeep(element, this);
    m_slots.push_back(std::move(slot));
    return m_slots.back().get();
}

PillValueSlot* PillValueFineController::SlotOf(QObject* watched) const
{
    for (const auto& slot : m_slots) {
        for (QObject* node = watched; node; node = node->parent()) {
            if (node == slot->Element)
                return slot.get();
        }
    }
    return nullptr;
}

bool PillValueFineController::eventFilter(QObject* watched, QEvent* event)
{
    // The window lost the pointer to another one while the button was held:
    // what a lost capture does.
    if (m_captured && watched == m_captured->window() && event->type() == QEvent::WindowDeactivate) {
        if (m_phase == Phase::Adjusting)
            Collapse();
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        break;
    case QEvent::Hide:
        if (m_active && watched == m_active->Element && m_phase == Phase::Adjusting)
            Collapse();
        return false;
    default:
        return false;
    }
    PillValueSlot* slot = SlotOf(watched);
    if (!slot)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseMove)
        OnMoved(slot, mouse->globalPosition());
    else if (event->type() == QEvent::MouseButtonRelease)
        OnReleased(slot);
    else if (mouse->buttons().testFlag(Qt::LeftButton))
        OnPressed(slot, watched, mouse->globalPosition());
    // The pill's own handlers of the element still run.
    return false;
}

bool PillValueFineController::IsFromInnerButton(const PillValueSlot* slot, QObject* source) const
{
    for (QObject* node = source; node && node != slot->Element; node = node->parent()) {
        if (qobject_cast<QAbstractButton*>(node))
            return true;
    }
    return false;
}

double PillValueFineController::LayerX(QPointF global) const
{
    return m_fineLayer->mapFromGlobal(global).x();
}

void PillValueFineController::OnPressed(PillValueSlot* slot, QObject* source, QPointF global)
{
    if (m_phase == Phase::Adjusting || IsFromInnerButton(slot, source))
        return;
    if (m_phase == Phase::Closing)
        Collapse();
    m_anchorX = m_lastX = LayerX(global);
    m_active = slot;
    m_captured = slot->Element;
    m_captured->grabMouse();
    m_captured->window()->installEventFilter(this);
    EnterFine();
}

void PillValueFineController::EnterFine()
{
    m_phase = Phase::Adjusting;
    m_fast = false;
    m_anchorX = m_lastX;
    StyleClasses::Set(m_active->Element, QStringLiteral("active"));
    StyleClasses::Set(m_content, QStringLiteral("fineDim"));
    m_closeDelay->stop();
    m_settle->stop();
    if (m_plate) {
        m_plateAnimation->stop();
        m_plate->setMinimumWidth(0);
        m_plate->setMaximumWidth(QWIDGETSIZE_MAX);
        m_plateNaturalWidth = std::max(1, LayoutMetrics::MeasureNow(m_plate).width());
        SetPlateWidth(m_plateNaturalWidth);
    }
    m_fineLayer->show();
    m_fineLayer->raise();
    Refresh();
    Animate(m_scaleAnimation, m_scale, 1.0, 140, QEasingCurve::OutCubic);
    Animate(m_fadeAnimation, m_fade->opacity(), 1.0, 150, QEasingCurve::Linear);
    m_hold->start();
    AppLogger::Debug(QStringLiteral("[FinePill] EnterFine slot=") + SlotName(m_active) + QStringLiteral(" 值=") +
                     QString::number(m_active->ReadValue()) + QStringLiteral(" → scale 1.0 / opacity 1"));
}

void PillValueFineController::OnMoved(PillValueSlot* slot, QPointF global)
{
    if (slot != m_active || m_phase != Phase::Adjusting)
        return;
    const double x = LayerX(global);
    m_lastX = x;
    double pitch = (m_fast ? FastPitch : Pitch) * slot->StepScale;
    if (!(pitch > 0))
        pitch = Pitch;
    const int steps = static_cast<int>(std::trunc((x - m_anchorX) / pitch));
    if (steps == 0)
        return;
    m_anchorX += steps * pitch;
    const long long target = static_cast<long long>(slot->ReadValue()) + steps;
    slot->ApplyValue(static_cast<int>(std::clamp<long long>(target, slot->Minimum, slot->Maximum)));
    Refresh();
}

void PillValueFineController::ReleaseCapture()
{
    if (!m_captured)
        return;
    m_captured->releaseMouse();
    m_captured->window()->removeEventFilter(this);
    m_captured = nullptr;
}

void PillValueFineController::OnReleased(PillValueSlot* slot)
{
    if (slot != m_active || m_phase != Phase::Adjusting)
        return;
    m_phase = Phase::Closing;
    ReleaseCapture();
    m_hold->stop();
    m_closeDelay->start();
    AppLogger::Debug(QStringLiteral("[FinePill] Released → Closing，") + QString::number(CloseDelayMs) +
                     QStringLiteral("ms 后收回 slot=") + SlotName(slot));
}

void PillValueFineController::OnHold()
{
    if (m_phase != Phase::Adjusting)
        return;
    m_fast = true;
    m_anchorX = m_lastX;
    Refresh();
}

void PillValueFineController::Bump(PillValueSlot* slot, int delta)
{
    if (!slot)
        return;
    const int old = slot->ReadValue();
    const long long target = std::clamp<long long>(static_cast<long long>(old) + delta, slot->Minimum, slot->Maximum);
    if (target == old)
        return;
    slot->ApplyValue(static_cast<int>(target));
    if (slot == m_active && m_phase != Phase::Idle)
        Refresh();
}

void PillValueFineController::Collapse()
{
    if (m_phase == Phase::Idle)
        return;
    m_hold->stop();
    m_closeDelay->stop();
    m_phase = Phase::Idle;
    ReleaseCapture();
    ResetVisual(QStringLiteral("collapse"));
    m_active = nullptr;
}

void PillValueFineController::BeginCollapse()
{
    if (!m_active) {
        FinishCollapse(QStringLiteral("begin-collapse-empty"));
        return;
    }
    m_phase = Phase::Closing;
    Animate(m_scaleAnimation, m_scale, IdleScale, 140, QEasingCurve::InCubic);
    Animate(m_fadeAnimation, m_fade->opacity(), 0.0, 150, QEasingCurve::Linear);
    if (m_plate)
        Animate(m_plateAnimation, m_plate->width(), m_plateNaturalWidth, 140, QEasingCurve::InCubic);
    m_settle->start();
    AppLogger::Debug(QStringLiteral("[FinePill] BeginCollapse slot=") + SlotName(m_active) +
                     QStringLiteral(" → scale ") + QString::number(IdleScale) + QStringLiteral(" / opacity 0"));
}

void PillValueFineController::FinishCollapse(const QString& reason)
{
    m_settle->stop();
    m_fineLayer->hide();
    RestorePlateWidth();
    StyleClasses::Set(m_content, QStringLiteral("fineDim"), false);
    if (m_active)
        StyleClasses::Set(m_active->Element, QStringLiteral("active"), false);
    m_active = nullptr;
    if (m_phase == Phase::Closing)
        m_phase = Phase::Idle;
    AppLogger::Debug(QStringLiteral("[FinePill] FinishCollapse(") + reason + QLatin1Char(')'));
}

void PillValueFineController::RestorePlateWidth()
{
    if (!m_plate)
        return;
    m_plateAnimation->stop();
    m_plate->setMinimumWidth(0);
    m_plate->setMaximumWidth(QWIDGETSIZE_MAX);
    m_plate->updateGeometry();
}

void PillValueFineController::ResetVisual(const QString& reason)
{
    m_settle->stop();
    m_scaleAnimation->stop();
    m_fadeAnimation->stop();
    m_fade->setOpacity(0);
    SetScale(IdleScale);
    m_fineLayer->hide();
    RestorePlateWidth();
    StyleClasses::Set(m_content, QStringLiteral("fineDim"), false);
    if (m_active)
        StyleClasses::Set(m_active->Element, QStringLiteral("active"), false);
    AppLogger::Debug(QStringLiteral("[FinePill] ResetVisual(") + reason + QStringLiteral(") 立刻收回"));
}

void PillValueFineController::Refresh()
{
    if (!m_active)
        return;
    const int v = std::clamp(m_active->ReadValue(), m_active->Minimum, m_active->Maximum);
    const int offsets[5] = {-2, -1, 0, 1, 2};
    for (int i = 0; i < 5; ++i) {
        if (i == 2)
            continue;
        const long long n = static_cast<long long>(v) + offsets[i];
        const bool inside = n >= m_active->Minimum && n <= m_active->Maximum;
        m_texts[i]->setText(inside ? QString::number(n) : QString());
        m_texts[i]->setVisible(inside);
    }
    m_texts[2]->setText(QString::number(v));
    Layout();
}

void PillValueFineController::Layout()
{
    if (!m_active)
        return;
    QWidget* anchor = m_plate && m_plate->width() > 0 ? m_plate.data() : m_active->ValueText;
    const QPointF centre =
        m_fineLayer->mapFromGlobal(anchor->mapToGlobal(QPointF(anchor->width() / 2.0, anchor->height() / 2.0)));
    const double cx = centre.x();
    const double cy = centre.y();

    QSize sizes[5];
    for (int i = 0; i < 5; ++i)
        sizes[i] = LayoutMetrics::MeasureNow(m_texts[i]);
    double lefts[5];
    lefts[2] = cx - sizes[2].width() / 2.0;
    double left = lefts[2];
    double right = lefts[2] + sizes[2].width();
    for (int i = 1; i >= 0; --i) {
        if (!m_texts[i]->isVisibleTo(m_fineLayer))
            continue;
        lefts[i] = left - Gap - sizes[i].width();
        left = lefts[i];
    }
    for (int i = 3; i < 5; ++i) {
        if (!m_texts[i]->isVisibleTo(m_fineLayer))
            continue;
        lefts[i] = right + Gap;
        right = lefts[i] + sizes[i].width();
    }
    const double layerWidth = m_fineLayer->width();
    double shift = 0;
    if (layerWidth > 0) {
        if (right > layerWidth)
            shift = layerWidth - right;
        if (left + shift < 0)
            shift = -left;
    }
    for (int i = 0; i < 5; ++i) {
        if (i != 2 && !m_texts[i]->isVisibleTo(m_fineLayer))
            continue;
        m_texts[i]->resize(sizes[i]);
        m_texts[i]->move(static_cast<int>(std::lround(lefts[i] + shift)),
                         static_cast<int>(std::lround(cy - sizes[i].height() / 2.0)));
    }
    if (m_plate && m_phase == Phase::Adjusting) {
        const double extent = std::max(right + shift - cx, cx - (left + shift));
        double width = 2 * extent + 16;
        if (layerWidth > 0)
            width = std::min(width, layerWidth);
        width = std::max(width, m_plateNaturalWidth);
        Animate(m_plateAnimation, m_plate->width(), width, 140, QEasingCurve::OutCubic);
    }
}

void PillValueFineController::SetScale(double scale)
{
    m_scale = scale;
    QLabel* current = m_texts[2];
    QFont font = current->font();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(CurrentFontSize * scale))));
    current->setFont(font);
    if (m_active && m_fineLayer->isVisible())
        Layout();
}

void PillValueFineController::SetPlateWidth(double width)
{
    if (m_plate)
        m_plate->setFixedWidth(std::max(1, static_cast<int>(std::lround(width))));
}

void PillValueFineController::Animate(QVariantAnimation* animation, double from, double to, int ms, int easing)
{
    animation->stop();
    animation->setDuration(ms);
    animation->setEasingCurve(static_cast<QEasingCurve::Type>(easing));
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start();
}

QString PillValueFineController::SlotName(const PillValueSlot* slot)
{
    if (!slot || !slot->ValueText || slot->ValueText->objectName().isEmpty())
        return QStringLiteral("?");
    return slot->ValueText->objectName();
}

} // namespace Ostrane::Controls
