// The cloud versions window reading 30 cloud versions through the automatic
// sync service from a lighttpd WebDAV folder: from the history's arrival
// until the table holding them has painted, against a plain widget of the
// same size shown in the same run (target: at most 2 times). Beside it, the
// whole wait from show, and the history read alone with the longest the UI
// thread is held in it (the revisions come from the engine's cache after the
// warm-up round, as on a second opening).
// Run it on an X server: offscreen, a plain widget paints in a fraction of a
// millisecond and the ratio says nothing.
//   tests/support/run-test --x11 -- build/bench/bench_CloudVersionsWindow [rounds]

#include "FirstPaintTiming.h"
#include "ProgramLook.h"
#include "core/cloudsync/CloudAutoSyncService.h"
#include "core/cloudsync/CloudSyncTestSupport.h"
#include "core/cloudsync/WebDavStore.h"
#include "core/settings/AppSettings.h"
#include "support/ManualSyncClock.h"
#include "windows/cloudsync/CloudVersionsWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Ostrane::Core::CloudSync;
using Ostrane::Core::AppSettings;
using Ostrane::Core::UtcTimestamp;
using Ostrane::Windows::CloudVersionsWindow;
using Tamrix::Bench::FirstPaint;
using Tamrix::Bench::Median;
using Tamrix::Test::CloudSync::Store;

namespace {

constexpr int Versions = 30;

double Elapsed(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Sees the paint of the list once it holds every line, and notes when the
// last paint inside the list began: its lines paint in the same flush.
class FilledListWatch : public QObject
{
public:
    FilledListWatch(const QListWidget* list, const QElapsedTimer& clock)
        : m_list(list)
        , m_clock(clock)
    {}
    bool Painted = false;
    double PaintedAt = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        const auto* widget = static_cast<const QWidget*>(watched);
        if (widget == m_list->viewport() && m_list->count() == Versions + 1)
            Painted = true;
        if (Painted && m_list->isAncestorOf(widget))
            PaintedAt = Elapsed(m_clock);
        return false;
    }

private:
    const QListWidget* m_list;
    const QElapsedTimer& m_clock;
};

// A chain of versions of this device's own configuration, each with one
// value of its own, published a minute apart by another device.
bool PublishChain(Store& store)
{
    const CloudSnapshot::Texts local = CloudSnapshot::Capture(AppSettings::SettingsDirectory(), false).Sections();
    const UtcTimestamp start = *UtcTimestamp::Parse(QStringLiteral("2026-03-01T08:00:00Z"));
    QString parent;
    for (int index = 0; index < Versions; ++index) {
        CloudSnapshot::Texts texts = local;
        texts[0] += QStringLiteral("zzbenchversion=") + QString::number(index) + u'\n';
        const QString id = Tamrix::Test::CloudSync::NewRevisionId();
        const UtcTimestamp published =
            UtcTimestamp::FromTicks(start.Ticks() + qint64(index) * 60 * UtcTimestamp::TicksPerSecond);
        const CloudRevision revision(id, parent.isEmpty() ? QStringList() : QStringList{parent},
                                     QStringLiteral("工作站 · 0000abcd"), {published, 0}, CloudSnapshot(texts, false));
        if (Tamrix::Test::CloudSync::Run(store.Transport->CreateAsync(revision, {})).Error)
            return false;
        parent = id;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Never the user's own settings.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication application(argc, argv);
    Tamrix::Bench::UseProgramLook();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    Store store;
    if (!store.Server.IsRunning()) {
        std::fprintf(stderr, "lighttpd: %s\n", qPrintable(store.Server.ErrorText()));
        return 1;
    }
    auto settings = AppSettings::Current();
    settings->CloudAutoSync = true;
    settings->CloudSyncProvider = QStringLiteral("webdav");
    settings->WebDavUrl = store.Server.Url(QStringLiteral("/sync")).toString();
    settings->WebDavUsername = store.Server.User();
    settings->WebDavPassword = store.Server.Password();
    settings->CloudSyncSecrets = false;
    if (!settings->Save() || !PublishChain(store)) {
        std::fprintf(stderr, "could not publish the versions\n");
        return 1;
    }
    // Its own clock never ticks: only the window reads.
    CloudAutoSyncService service([] { return false; },
                                 [](CloudSnapshot, QString, bool) -> QCoro::Task<bool> { co_return false; },
                                 {QString(), std::make_shared<Tamrix::Test::ManualSyncClock>(),
                                  std::make_unique<Ostrane::Platform::NetworkAvailability>(false)});

    // From show, and from the history's arrival (the list's reset), until
    // the table holding every version has painted.
    QSize size;
    std::vector<double> rendered;
    const double filled = Median(rounds, [&] {
        CloudVersionsWindow window(&service, {});
        QElapsedTimer timer;
        FilledListWatch watch(window.LstVersions, timer);
        application.installEventFilter(&watch);
        double arrival = -1;
        QObject::connect(window.LstVersions->model(), &QAbstractItemModel::modelAboutToBeReset, &window,
                         [&arrival, &timer] {
                             if (arrival < 0)
                                 arrival = Elapsed(timer);
                         });
        timer.start();
        window.show();
        while (!watch.Painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        rendered.push_back(watch.PaintedAt - arrival);
        application.removeEventFilter(&watch);
        size = window.size();
        window.close();
        return watch.PaintedAt;
    });
    // The first round warms up, as in Median.
    rendered.erase(rendered.begin());
    std::sort(rendered.begin(), rendered.end());
    const double render = rendered[rendered.size() / 2];
    const double plain = Median(rounds, [&] { return Tamrix::Bench::PlainFirstPaint(size); });
    std::printf("versions window (%dx%d), %d versions read to table painted: %.2f ms, plain QWidget first paint: "
                "%.2f ms, ratio %.2f (target <= 2)\n",
                size.width(), size.height(), Versions, render, plain, render / std::max(plain, 1e-6));
    std::printf("versions window, show to table painted (with the read): %.2f ms, ratio %.2f\n", filled,
                filled / std::max(plain, 1e-6));

    // The longest the UI thread goes without turning its event loop during
    // a read: what a window on screen would wait to repaint.
    std::vector<double> held;
    const double read = Median(rounds, [&] {
        QElapsedTimer timer;
        timer.start();
        QElapsedTimer sinceTurn;
        sinceTurn.start();
        double longest = 0;
        QTimer turns;
        turns.setInterval(0);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            longest = std::max(longest, Elapsed(sinceTurn));
            sinceTurn.restart();
        });
        turns.start();
        const auto outcome = Tamrix::Test::CloudSync::Run(service.ReadHistoryAsync());
        turns.stop();
        longest = std::max(longest, Elapsed(sinceTurn));
        held.push_back(longest);
        if (outcome.Error || outcome.Value->Revisions.size() != Versions)
            std::fprintf(stderr, "history read: %s\n", qPrintable(outcome.ErrorText()));
        return Elapsed(timer);
    });
    held.erase(held.begin());
    std::sort(held.begin(), held.end());
    std::printf("history read alone: %.2f ms, longest UI thread hold in it: %.2f ms\n", read, held[held.size() / 2]);
    return 0;
}
