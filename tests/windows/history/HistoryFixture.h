#pragma once

#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QPointer>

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

} // namespace HistoryFixture
