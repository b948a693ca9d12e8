// One frame of the rainy overview sky at 720 x 220 against a plain painter
// filling the same gradient rectangle, measured in the same run (target: at
// most 4 times), and the frame's share of the 40 ms frame interval (target:
// at most 0.05).
//   QT_QPA_PLATFORM=offscreen build/bench/bench_OverviewSky [rounds]

#include "controls/OverviewSky.h"
#include "themes/ThemeResolver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using Ostrane::Controls::OverviewSky;
using Ostrane::Controls::OverviewSkyScene;
using Ostrane::Services::WeatherScene;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;

namespace {

const QSize Size(720, 220);
constexpr int FramesPerRound = 50;

double MedianMs(int rounds, const std::function<void()>& work)
{
    std::vector<double> samples;
    for (int i = 0; i <= rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        for (int frame = 0; frame < FramesPerRound; ++frame)
            work();
        if (i > 0) // the first round warms up
            samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6 / FramesPerRound);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    // The sky stands at a fixed moment in the middle of its motion.
    qint64 now = 0;
    OverviewSky sky([&now] { return now; });
    sky.resize(Size);
    sky.SetPeriod(QStringLiteral("Day"));
    sky.SetScene(WeatherScene::Rain);
    sky.SetPrecipitation(3);
    sky.SetWindKmh(18);
    now = 7'300'000'000;

    QImage target(Size, QImage::Format_ARGB32_Premultiplied);
    const auto color = [](const QString& part) {
        return ThemeResolver::Instance()
            .ResolveColor(OverviewSkyScene::ColorKey(part), ThemeVariant::Light)
            .value_or(QColor::fromRgba(0x00FFFFFF));
    };
    const QColor start = color(QStringLiteral("DayStart"));
    const QColor end = color(QStringLiteral("DayStorm"));

    const double plain = MedianMs(rounds, [&] {
        target.fill(Qt::transparent);
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF rect(QPointF(0, 0), QSizeF(Size));
        QLinearGradient gradient(QPointF(0, 0.5 * rect.height()), QPointF(rect.width(), 0.1 * rect.height()));
        gradient.setColorAt(0, start);
        gradient.setColorAt(0.45, start);
        gradient.setColorAt(1, end);
        painter.fillRect(rect, gradient);
    });
    const double frame = MedianMs(rounds, [&] {
        target.fill(Qt::transparent);
        sky.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
    });

    const double ratio = frame / plain;
    const double share = frame / OverviewSky::FrameIntervalMs;
    std::printf("plain gradient fill 720x220: %.4f ms\n", plain);
    std::printf("rain sky frame 720x220:      %.4f ms\n", frame);
    std::printf("ratio: %.2f (target <= 4) %s\n", ratio, ratio <= 4 ? "ok" : "MISSED");
    std::printf("share of the 40 ms interval: %.4f (target <= 0.05) %s\n", share, share <= 0.05 ? "ok" : "MISSED");
    return 0;
}
