#pragma once

#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"
#include "themes/ThemeResolver.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cmath>

#include <functional>
#include <utility>

// Real history files in the test's scratch settings folder.
namespace HistoryFixture {

using Ostrane::Core::AppSettings;
using Ostrane::Core::CaptureHistorySource;
using Store = Ostrane::Core::CaptureHistoryStore;

inline AppSettings HistoryOn()
{
    AppSettings settings;
    settings.CaptureHistoryMode = QStringLiteral("On");
    settings.CaptureHistoryMaxCount = 500;
    return settings;
}

inline void ResetHistory()
{
    Store::WaitForPendingWrites();
    Store::ResetForTesting();
    QDir(Store::HistoryDirectory()).removeRecursively();
}

inline QImage Filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

inline QString Record(CaptureHistorySource source, const QString& text = {}, QSize size = QSize(64, 48),
                      QColor colour = Qt::darkCyan)
{
    const AppSettings settings = HistoryOn();
    const std::optional<QString> id = Store::TryRecord(Filled(size, colour), source, std::nullopt, &settings,
                                                       text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    Store::WaitForPendingWrites();
    return id.value_or(QString());
}

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Timers the test fires by hand, with the delay each was asked for.
struct ManualScheduler
{
    struct Job
    {
        int Ms = 0;
        QPointer<QObject> Context;
        std::function<void()> Fn;
    };
    std::shared_ptr<QList<Job>> Jobs = std::make_shared<QList<Job>>();

    std::function<void(int, QObject*, std::function<void()>)> Function() const
    {
        return [jobs = Jobs](int ms, QObject* context, std::function<void()> fn) {
            jobs->append({ms, context, std::move(fn)});
        };
    }
    int Count(int ms) const
    {
        return static_cast<int>(
            std::count_if(Jobs->cbegin(), Jobs->cend(), [ms](const Job& job) { return job.Ms == ms; }));
    }
    // Runs the jobs of this delay asked for so far.
    void Fire(int ms) const
    {
        QList<Job> due;
        for (auto it = Jobs->begin(); it != Jobs->end();) {
            if (it->Ms == ms) {
                due.append(std::move(*it));
                it = Jobs->erase(it);
            } else {
                ++it;
            }
        }
        for (const Job& job : due) {
            if (job.Context)
                job.Fn();
        }
    }
};

// Pixels of area that show the window's search mark over its card fill.
inline int SearchMarkPixels(const QImage& shot, const QRectF& area, const QWidget* window)
{
    const auto& themes = Ostrane::Themes::ThemeResolver::Instance();
    const QColor mark = themes.BrushColorOr(window, QStringLiteral("OztSearchMarkBrush"), Qt::transparent);
    const QColor card = themes.BrushColorOr(window, QStringLiteral("OztCardFillBrush"), Qt::white);
    const double alpha = mark.alphaF();
    const auto blend = [alpha](int over, int under) { return int(std::lround(over * alpha + under * (1 - alpha))); };
    const QColor shown(blend(mark.red(), card.red()), blend(mark.green(), card.green()),
                       blend(mark.blue(), card.blue()));
    const qreal ratio = shot.devicePixelRatio();
    int count = 0;
    for (int y = int(area.top() * ratio); y < int(area.bottom() * ratio); ++y) {
        for (int x = int(area.left() * ratio); x < int(area.right() * ratio); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - shown.red()) <= 4 && std::abs(c.green() - shown.green()) <= 4 &&
                std::abs(c.blue() - shown.blue()) <= 4)
                ++count;
        }
    }
    return count;
}

} // namespace HistoryFixture
