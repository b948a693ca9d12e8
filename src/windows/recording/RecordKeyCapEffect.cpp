#include "windows/recording/RecordKeyCapEffect.h"

#include "windows/recording/RecordEffectClock.h"

#include <QFont>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

RecordKeyCapEffect::RecordKeyCapEffect(QWidget* layer, Clock clock)
    : m_layer(layer)
    , m_clock(clock ? std::move(clock) : Clock(&RecordEffectNowMs))
    , m_fade(new QTimer(layer))
{
    m_fade->setInterval(FadeTickMs);
    QObject::connect(m_fade, &QTimer::timeout, m_layer, [this] { Tick(); });
}

RecordKeyCapEffect::~RecordKeyCapEffect()
{
    Clear();
}

double RecordKeyCapEffect::SizeFactor(const QSizeF& selectionDip)
{
    if (selectionDip.width() <= 0 || selectionDip.height() <= 0)
        return 1.0;
    return std::clamp(std::min(selectionDip.width() / 800.0, selectionDip.height() / 600.0), 0.4, 1.0);
}

void RecordKeyCapEffect::Show(const QString& text, const QRectF& selection, const QSizeF& window)
{
    Clear();
    const double k = SizeFactor(selection.size());
    const int padX = int(std::lround(std::max(12.0, 16 * k)));
    const int padY = int(std::lround(std::max(4.0, 8 * k)));
    auto* cap = new QLabel(text, m_layer);
    cap->setProperty("effectKind", QStringLiteral("key"));
    cap->setObjectName(QStringLiteral("KeyCap"));
    cap->setAttribute(Qt::WA_TransparentForMouseEvents);
    cap->setAlignment(Qt::AlignCenter);
    cap->setWordWrap(false);
    QFont font = cap->font();
    font.setPixelSize(int(std::lround(std::max(24.0, 28 * k))));
    font.setWeight(QFont::Bold);
    cap->setFont(font);
    cap->setStyleSheet(QStringLiteral("QLabel { background: rgba(0, 0, 0, 200); color: white; border-radius: 4px; "
                                      "padding: %1px %2px; }")
                           .arg(padY)
                           .arg(padX));
    cap->adjustSize();

    const double w = cap->width();
    const double h = cap->height();
    double left = std::clamp(selection.x() + Inset, Margin, std::max(Margin, window.width() - w - Margin));
    double top = std::clamp(selection.y() + selection.height() - Inset - h, Margin,
                            std::max(Margin, window.height() - h - Margin));
    if (selection.width() >= w + Inset && left + w > selection.x() + selection.width() - Margin)
        left = selection.x() + selection.width() - w - Margin;
    if (selection.height() >= h + Inset)
        top = std::max(top, selection.y() + Margin);
    cap->move(int(std::lround(left)), int(std::lround(top)));
    cap->setGraphicsEffect(new QGraphicsOpacityEffect(cap));
    cap->show();

    m_cap = cap;
    m_shownAt = m_clock();
    m_opacity = 1.0;
    m_fade->start();
}

void RecordKeyCapEffect::Tick()
{
    if (!m_cap) {
        m_fade->stop();
        return;
    }
    const qint64 age = m_clock() - m_shownAt;
    if (age > LifeMs) {
        Clear();
        return;
    }
    m_opacity = 1.0 - (double(age) / 1000.0) / 2.0;
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_cap->graphicsEffect()))
        effect->setOpacity(m_opacity);
}

void RecordKeyCapEffect::Clear()
{
    m_fade->stop();
    if (QLabel* cap = m_cap.data()) {
        m_cap = nullptr;
        cap->hide();
        cap->deleteLater();
    }
}

} // namespace Ostrane::Windows
