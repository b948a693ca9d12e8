#include "windows/recording/RecBlink.h"

#include "themes/ThemeResolver.h"
#include "windows/recording/RecordDot.h"

#include <QTimer>

#include <chrono>

namespace Ostrane::Windows {

qint64 RecBlink::TickCount()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

double RecBlink::OpacityAt(qint64 tickMs, bool paused)
{
    if (paused)
        return 1.0;
    // Ticks never run backwards, but a test clock may start below zero.
    const qint64 phase = ((tickMs % PeriodMs) + PeriodMs) % PeriodMs;
    return phase >= PeriodMs / 2 ? FaintOpacity : 1.0;
}

void RecBlink::Apply(RecordDot& dot, bool paused, qint64 tickMs)
{
    const Themes::ThemeResolver& resolver = Themes::ThemeResolver::Instance();
    const QString key = paused ? QStringLiteral("OztRecAmberBrush") : QStringLiteral("OztRecRedBrush");
    if (const std::optional<QBrush> brush = resolver.ResolveBrush(key, resolver.ActualVariant()))
        dot.SetFill(*brush);
    dot.SetOpacity(OpacityAt(tickMs, paused));
}

QTimer* RecBlink::StartTimer(RecordDot& dot, PauseSource isPaused, TickClock clock)
{
    auto* timer = new QTimer(&dot);
    timer->setInterval(SampleMs);
    QObject::connect(timer, &QTimer::timeout, &dot, [&dot, isPaused, clock] { Apply(dot, isPaused(), clock()); });
    Apply(dot, isPaused(), clock());
    timer->start();
    return timer;
}

} // namespace Ostrane::Windows
