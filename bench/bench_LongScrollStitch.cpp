// The stitch worker and composer, without a screen, over frames cropped at
// known steps from generated pages that take the worker's decision paths:
// 600 frames of a 1920x1080 plain page at steps of 8..200 lines, then 100
// each of a page with a textured sticky header and footer (steps of 8..200,
// and the tests' long replay: 60 a frame, back up, on down, then 1..400),
// the test window's 480x600 region under a solid sticky header of 60 rows
// and footer of 30 at its wheel's 60 lines a notch, the plain page at steps
// of 1..400 with a reversal, sideways pages under a still toolbar and a
// status bar (1..400 with a reversal) and beside a fixed sidebar, a page
// whose only texture is sparse marks (steps of 8..200, and 1..400 with a
// reversal, each step with a wheel notch), a page with a spinner and 60
// frames of a page with a 640x360 video playing in it; beside cv::Stitcher
// in SCANS mode on frames of the same runs:
//   build/bench/bench_LongScrollStitch [--worker-only] [--only NAME]
// (--worker-only: the worker runs alone, for a profile; --only: only the
// runs whose page kind starts with NAME.)
// Prints per page kind its frames, exact rows (the spinner's and the
// video's columns left out), ms per frame and frames per second, and the paths that placed its
// frames; then per decision path ms per frame (p50, p95, mean) with its
// share, and cv::Stitcher registering at full size on pairs of the same
// frames (ms per frame, steps within 0.5 px) with the ratio. Then the
// hint, direction and template estimators alone on the first run's pairs
// (ms per frame, exact steps), and so the OpenCV, gray-block, feature and
// sideways estimators and the full-estimate dispatch; last cv::Stitcher as
// created, registering at full size, and so without resampling or
// blending, on groups of the first run: status, frames kept and steps per
// group, ms per frame and exact rows and, only when it kept every frame,
// the ratio to the worker's time on the plain page.
// A path is the estimate's reason; "Full:" names the full estimate's own
// estimator, "+promoted" a frame that promoted the still bands, "held:" a
// frame that moved nothing and "dropped" one that reached no estimate.
// Targets: 100 % exact rows on every page kind, the worker at most 1/50 of
// cv::Stitcher's time per frame, 60 frames per second at 1080p on the
// plain page.

#include "base/logging/AppLogger.h"
#include "core/settings/AppSettings.h"
#include "longscroll/LegacyLongScrollSession.h"
#include "longscroll/LongScrollOptions.h"
#include "longscroll/stitching/ImageStitcher.h"
#include "longscroll/stitching/TemplateMatchStitcher.h"

#include "LongScrollStitchScenes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>

#include <opencv2/imgproc.hpp>
#include <opencv2/stitching.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace Ostrane::LongScroll;
using Ostrane::Core::AppLogger;
using namespace Tamrix::Bench::LongScrollStitch;

namespace {

constexpr int Frames = 600;
constexpr int Segment = 100;

QImage Page(int length)
{
    Tamrix::Test::ScrollPage::PageOptions options;
    options.Size = QSize(Width, length);
    return Tamrix::Test::ScrollPage::Generate(options);
}

double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

// The estimator behind the frame's decision, read from the worker's log
// lines since sequence and, for the full estimate, its own estimator;
// "held" when the frame moved nothing.
QString PathSince(quint64& sequence, bool moved)
{
    QString reason;
    bool promoted = false;
    for (const Ostrane::Core::LogEntry& entry : AppLogger::GetSnapshot()) {
        if (entry.Sequence <= sequence)
            continue;
        sequence = entry.Sequence;
        if (entry.Message.startsWith(u"LongScroll.FixedLayerDiag")) {
            const qsizetype at = entry.Message.indexOf(u"estReason=");
            reason = entry.Message.mid(at + 10).section(QLatin1Char(','), 0, 0);
        }
        promoted = promoted || entry.Message.startsWith(u"LongScroll.FixedLayerPromoted");
    }
    if (reason.isEmpty())
        return QStringLiteral("dropped");
    if (reason == u"MatchAccepted")
        reason = QStringLiteral("Full:") + ImageStitcher::GetLastDeltaSource();
    if (promoted)
        reason += QStringLiteral("+promoted");
    return moved ? reason : QStringLiteral("held:") + reason;
}

cv::Mat ToMat(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const cv::Mat bgra(rgb.height(), rgb.width(), CV_8UC4, const_cast<uchar*>(rgb.constBits()),
                       static_cast<size_t>(rgb.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

cv::Mat ToBgra(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    return cv::Mat(rgb.height(), rgb.width(), CV_8UC4, const_cast<uchar*>(rgb.constBits()),
                   static_cast<size_t>(rgb.bytesPerLine()))
        .clone();
}

// One estimator alone over the pairs: ms per frame and the exact share.
struct Alone
{
    const char* Name;
    std::vector<double> Ms;
    int Exact = 0;
};

void PrintAlone(const Alone& alone, size_t pairs)
{
    std::printf("%-28s %7zu %7.1f%% %8.2f %8.2f  exact %.1f%%\n", alone.Name, alone.Ms.size(), 0.0,
                Percentile(alone.Ms, 0.5), Percentile(alone.Ms, 0.95),
                pairs > 0 ? 100.0 * alone.Exact / static_cast<double>(pairs) : 0.0);
}

// cv::Stitcher over groups of frames cropped from page at offsets, in
// order: the first group starts at offsets[0].
struct StitcherScore
{
    double Ms = 0;
    int Frames = 0;
    int Groups = 0;
    qint64 Exact = 0;
    qint64 Rows = 0;
    int Incomplete = 0;
    int Steps = 0;
    int RightSteps = 0;
};

StitcherScore RunStitcher(cv::Stitcher& stitcher, const std::vector<std::vector<QImage>>& groups,
                          const std::vector<int>& offsets, const QImage& page)
{
    StitcherScore score;
    size_t start = 0;
    for (size_t g = 0; g < groups.size(); start += groups[g].size(), ++g) {
        std::vector<cv::Mat> images;
        for (const QImage& frame : groups[g])
            images.push_back(ToMat(frame));
        cv::Mat pano;
        QElapsedTimer timer;
        timer.start();
        const cv::Stitcher::Status status = stitcher.stitch(images, pano);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        score.Ms += ms;
        score.Frames += static_cast<int>(images.size());
        ++score.Groups;
        const int first = offsets[start];
        const int last = offsets[start + images.size() - 1] + Height;
        score.Rows += last - first;
        const size_t kept = status == cv::Stitcher::OK ? stitcher.component().size() : 0;
        int right = 0;
        if (kept == images.size()) {
            // Each camera's vertical translation places its frame on the
            // panorama: neighbours differ by the scroll step.
            std::vector<double> along(images.size());
            const std::vector<cv::detail::CameraParams> cameras = stitcher.cameras();
            for (size_t k = 0; k < kept; ++k) {
                cv::Mat affine;
                cameras[k].R.convertTo(affine, CV_64F);
                along[static_cast<size_t>(stitcher.component()[k])] = affine.at<double>(1, 2);
            }
            for (size_t i = 1; i < images.size(); ++i) {
                const int truth = offsets[start + i] - offsets[start + i - 1];
                right += std::abs(along[i - 1] - along[i] - truth) < 0.5 ? 1 : 0;
            }
            cv::Mat bgra;
            cv::cvtColor(pano, bgra, cv::COLOR_BGR2BGRA);
            const QImage result(bgra.data, bgra.cols, bgra.rows, static_cast<qsizetype>(bgra.step),
                                QImage::Format_RGB32);
            if (result.width() == Width)
                score.Exact += ExactLines(result, page.copy(0, first, Width, last - first), ScrollAxis::Vertical,
                                          {0, Width, 0, 0}, 0)
                                   .Exact;
        } else {
            ++score.Incomplete;
        }
        score.Steps += static_cast<int>(images.size()) - 1;
        score.RightSteps += right;
        std::printf("  group %zu: status %d, frames kept %zu of %zu, steps within 0.5 px %d of %zu, panorama %dx%d "
                    "(page %dx%d), %.1f ms\n",
                    g, static_cast<int>(status), kept, images.size(), right, images.size() - 1, pano.cols, pano.rows,
                    Width, last - first, ms);
    }
    return score;
}

// The ratio only when cv::Stitcher placed every frame: otherwise its time
// is that of giving up.
void PrintStitcher(const char* name, const StitcherScore& score, double workerMs)
{
    const double perFrame = score.Frames > 0 ? score.Ms / score.Frames : 0.0;
    std::printf("cv::Stitcher %s (%d OpenCV threads): %.1f ms per frame over %d frames, %d of %d groups with every "
                "frame kept, steps within 0.5 px %d of %d, exact rows %.2f%%\n",
                name, cv::getNumThreads(), perFrame, score.Frames, score.Groups - score.Incomplete, score.Groups,
                score.RightSteps, score.Steps,
                score.Rows > 0 ? 100.0 * static_cast<double>(score.Exact) / static_cast<double>(score.Rows) : 0.0);
    if (score.Incomplete > 0 || score.Frames == 0)
        std::printf("worker / cv::Stitcher (%s): not compared, it left out frames\n", name);
    else
        std::printf("worker / cv::Stitcher (%s): 1/%.0f (target at least 1/50)\n", name,
                    workerMs > 0 ? perFrame / workerMs : 0.0);
}

// cv::Stitcher on a pair of frames a path placed: its time per frame and
// whether it put the second frame at the true step.
struct PairScore
{
    double Ms = 0;
    int Frames = 0;
    int Pairs = 0;
    int Kept = 0;
    int Right = 0;
};

void StitchPair(cv::Stitcher& stitcher, const QImage& previous, const QImage& current, ScrollAxis axis, int truth,
                PairScore& score)
{
    const std::vector<cv::Mat> images{ToMat(previous), ToMat(current)};
    cv::Mat pano;
    QElapsedTimer timer;
    timer.start();
    const cv::Stitcher::Status status = stitcher.stitch(images, pano);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    ++score.Pairs;
    // The time of giving up is no time per stitched frame.
    if (status != cv::Stitcher::OK || stitcher.component().size() != images.size())
        return;
    ++score.Kept;
    score.Ms += ms;
    score.Frames += 2;
    std::vector<double> along(2);
    const std::vector<cv::detail::CameraParams> cameras = stitcher.cameras();
    for (size_t k = 0; k < 2; ++k) {
        cv::Mat affine;
        cameras[k].R.convertTo(affine, CV_64F);
        along[static_cast<size_t>(stitcher.component()[k])] =
            affine.at<double>(axis == ScrollAxis::Horizontal ? 0 : 1, 2);
    }
    score.Right += std::abs(along[0] - along[1] - truth) < 0.5 ? 1 : 0;
}

// The frames of one page kind through a fresh session.
struct KindScore
{
    QString Name;
    std::vector<double> Ms;
    LineScore Lines;
    std::map<QString, int> Paths;
};

struct PathScore
{
    std::vector<double> Ms;
    PairScore Stitcher;
};

// Pairs of frames per path and page kind handed to cv::Stitcher, spread
// over the run.
constexpr int PairsPerKind = 2;

KindScore RunScene(const Scene& scene, std::map<QString, PathScore>& paths, cv::Stitcher* stitcher,
                   std::vector<std::vector<QImage>>* firstGroups)
{
    KindScore kind{scene.Name(), {}, {}, {}};
    const ScrollAxis axis = scene.Axis();
    LongScrollOptions options(QRect(QPoint(0, 0), scene.Viewport));
    options.Axis = axis;
    LegacyLongScrollSession::Environment environment;
    environment.ShiftDown = [] { return false; };
    LegacyLongScrollSession session(options, Ostrane::Core::AppSettings::Load(), std::move(environment));
    session.BeginStitching();
    quint64 sequence = 0;
    (void)PathSince(sequence, false);
    qint64 stamp = 0;
    std::map<QString, std::vector<size_t>> framesOf;
    for (size_t i = 0; i < scene.Offsets.size(); ++i) {
        QImage frame = scene.Frame(i);
        if (firstGroups && i < 20) {
            if (i % 4 == 0)
                firstGroups->emplace_back();
            firstGroups->back().push_back(frame);
        }
        if (scene.Wheel && i > 0) {
            using Ostrane::Platform::MouseHookEvent;
            const bool on = scene.Offsets[i] > scene.Offsets[i - 1];
            const bool horizontal = axis == ScrollAxis::Horizontal;
            MouseHookEvent wheel;
            wheel.Message = horizontal ? MouseHookEvent::WmMouseHWheel : MouseHookEvent::WmMouseWheel;
            wheel.Point = QPoint(scene.Viewport.width() / 2, scene.Viewport.height() / 2);
            wheel.MouseData = static_cast<quint32>(static_cast<quint16>((on == horizontal) ? 120 : -120)) << 16;
            session.HookMouseProc(wheel);
        }
        const int position = session.ViewportPosition();
        QElapsedTimer timer;
        timer.start();
        session.StitchFrame(CapturedFrame{std::move(frame), stamp += 16'666'667});
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        const QString path =
            i == 0 ? QStringLiteral("start") : PathSince(sequence, session.ViewportPosition() != position);
        paths[path].Ms.push_back(ms);
        kind.Ms.push_back(ms);
        ++kind.Paths[path];
        framesOf[path].push_back(i);
    }
    session.EndStitching();
    kind.Lines = scene.Score(session.ComposeCanvas(), session);
    for (const auto& [path, frames] : framesOf) {
        if (path == u"start" || !stitcher)
            continue;
        const size_t pairs = std::min<size_t>(PairsPerKind, frames.size());
        for (size_t k = 0; k < pairs; ++k) {
            const size_t i = frames[(2 * k + 1) * frames.size() / (2 * pairs)];
            StitchPair(*stitcher, scene.Frame(i - 1), scene.Frame(i), axis, scene.Offsets[i] - scene.Offsets[i - 1],
                       paths[path].Stitcher);
        }
    }
    return kind;
}

double Mean(const std::vector<double>& values)
{
    double total = 0;
    for (double value : values)
        total += value;
    return values.empty() ? 0.0 : total / static_cast<double>(values.size());
}

QString Ratio(double workerMs, const PairScore& score)
{
    if (score.Frames == 0)
        return QStringLiteral("not compared, it kept no pair");
    const double stitcherMs = score.Ms / score.Frames;
    const double ratio = workerMs > 0 ? stitcherMs / workerMs : 0.0;
    return QStringLiteral("%1 ms, 1/%2 %3")
        .arg(stitcherMs, 0, 'f', 1)
        .arg(ratio, 0, 'f', 0)
        .arg(ratio >= 50 ? QStringLiteral("holds") : QStringLiteral("misses"));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const bool workerOnly = app.arguments().contains(QStringLiteral("--worker-only"));
    // --only NAME: the runs whose page kind starts with NAME, for a profile.
    const qsizetype onlyAt = app.arguments().indexOf(QStringLiteral("--only"));
    const QString only = onlyAt > 0 && onlyAt + 1 < app.arguments().size() ? app.arguments()[onlyAt + 1] : QString();
    QRandomGenerator random(60);
    std::map<QString, PathScore> paths;
    std::vector<KindScore> kinds;
    std::vector<std::vector<QImage>> cvGroups;
    cv::Ptr<cv::Stitcher> pairStitcher = cv::Stitcher::create(cv::Stitcher::SCANS);
    pairStitcher->setRegistrationResol(cv::Stitcher::ORIG_RESOL);

    using Tamrix::Test::ScrollPage::PageKind;
    std::vector<std::unique_ptr<Scene>> scenes;
    for (int segment = 0; segment < Frames / Segment; ++segment)
        scenes.push_back(std::make_unique<PlainScene>(QStringLiteral("plain"), RandomSteps(random, Segment, 8, 200)));
    // The still bands are promoted from the first step.
    scenes.push_back(
        std::make_unique<KindScene>(PageKind::StickyHeaderFooter, false, RandomSteps(random, Segment, 8, 200)));
    // The tests' long replay: 60 lines a frame, back up, on down and then
    // steps of 1..400; the cheap paths lose the way back and the full
    // estimate finds it.
    {
        std::vector<int> offsets{0};
        for (int step : {60, -60, 60})
            for (int i = 0; i < (step == 60 && offsets.size() == 1 ? 40 : 10); ++i)
                offsets.push_back(offsets.back() + step);
        QRandomGenerator steps(108);
        while (static_cast<int>(offsets.size()) < Segment)
            offsets.push_back(offsets.back() + 1 + static_cast<int>(steps.bounded(400)));
        scenes.push_back(std::make_unique<KindScene>(PageKind::StickyHeaderFooter, false, std::move(offsets)));
        scenes.back()->Note = QStringLiteral("60s, back, 1..400");
    }
    // The test window's region and wheel notch.
    scenes.push_back(std::make_unique<SolidBandScene>(RandomSteps(random, Segment, 60, 60), QSize(480, 600)));
    // Steps of 1..400 lines, ten back up by 60 and on down again.
    const auto reversal = [](quint32 seed) {
        QRandomGenerator steps(seed);
        std::vector<int> offsets = RandomSteps(steps, 45, 1, 400);
        for (int i = 0; i < 10; ++i)
            offsets.push_back(offsets.back() - 60);
        while (static_cast<int>(offsets.size()) < Segment)
            offsets.push_back(offsets.back() + 1 + static_cast<int>(steps.bounded(400)));
        return offsets;
    };
    scenes.push_back(std::make_unique<PlainScene>(QStringLiteral("plain 1..400, reversal"), reversal(2026)));
    // Sideways under a still toolbar of 60 rows and a status bar of 30,
    // and beside a fixed sidebar.
    scenes.push_back(std::make_unique<KindScene>(PageKind::StillToolbarRows, true, reversal(3)));
    scenes.back()->Note = QStringLiteral("1..400, reversal");
    scenes.push_back(std::make_unique<KindScene>(PageKind::FixedSidebar, true, RandomSteps(random, Segment, 8, 200)));
    // Small steps move too little of a sparse page to pass for a scroll, so
    // the features place them; with the wheel's direction and long steps
    // the two-dimensional profile does.
    scenes.push_back(std::make_unique<SparseScene>(RandomSteps(random, Segment, 8, 200)));
    scenes.push_back(std::make_unique<SparseScene>(reversal(6)));
    scenes.back()->Wheel = true;
    scenes.back()->Note = QStringLiteral("wheel, 1..400, reversal");
    scenes.push_back(std::make_unique<KindScene>(PageKind::Spinner, false, RandomSteps(random, Segment, 8, 200)));
    // A video playing in a ninth of the viewport defeats the cheap paths:
    // the full estimate and the features place most frames.
    scenes.push_back(std::make_unique<VideoScene>(RandomSteps(random, 60, 8, 200), QRect(720, 300, 640, 360)));

    std::vector<double> all;
    for (size_t k = 0; k < scenes.size(); ++k) {
        if (!only.isEmpty() && !scenes[k]->Name().startsWith(only))
            continue;
        kinds.push_back(
            RunScene(*scenes[k], paths, workerOnly ? nullptr : pairStitcher.get(), k == 0 ? &cvGroups : nullptr));
        all.insert(all.end(), kinds.back().Ms.begin(), kinds.back().Ms.end());
        scenes[k].reset();
    }

    std::printf("bench_LongScrollStitch: %zu frames of %dx%d in %zu runs\n", all.size(), Width, Height, kinds.size());
    // Runs of one kind together.
    std::map<QString, KindScore> byKind;
    std::vector<QString> order;
    for (const KindScore& kind : kinds) {
        auto [it, fresh] = byKind.try_emplace(kind.Name, KindScore{kind.Name, {}, {}, {}});
        if (fresh)
            order.push_back(kind.Name);
        it->second.Ms.insert(it->second.Ms.end(), kind.Ms.begin(), kind.Ms.end());
        it->second.Lines.Exact += kind.Lines.Exact;
        it->second.Lines.Lines += kind.Lines.Lines;
        for (const auto& [path, count] : kind.Paths)
            it->second.Paths[path] += count;
    }
    std::printf("%-40s %6s %8s %8s %8s %8s %7s  paths\n", "page kind", "frames", "exact", "p50 ms", "p95 ms", "mean ms",
                "fps");
    for (const QString& name : order) {
        const KindScore& kind = byKind[name];
        QString placed;
        for (const auto& [path, count] : kind.Paths)
            placed += QStringLiteral(" %1 %2,").arg(path).arg(count);
        placed.chop(1);
        std::printf("%-40s %6zu %7.2f%% %8.2f %8.2f %8.2f %7.1f %s\n", qPrintable(name), kind.Ms.size(),
                    kind.Lines.Lines > 0 ? 100.0 * static_cast<double>(kind.Lines.Exact) / kind.Lines.Lines : 0.0,
                    Percentile(kind.Ms, 0.5), Percentile(kind.Ms, 0.95), Mean(kind.Ms), 1000.0 / Mean(kind.Ms),
                    qPrintable(placed));
    }
    std::printf("%-40s %6s %7s %8s %8s %8s  %s\n", "path", "frames", "share", "p50 ms", "p95 ms", "mean ms",
                "cv::Stitcher full-size on pairs: kept, steps within 0.5 px, ms per frame, ratio to the mean");
    PairScore stitched;
    for (const auto& [path, score] : paths) {
        const PairScore& pairs = score.Stitcher;
        stitched.Ms += pairs.Ms;
        stitched.Frames += pairs.Frames;
        stitched.Pairs += pairs.Pairs;
        stitched.Kept += pairs.Kept;
        stitched.Right += pairs.Right;
        std::printf("%-40s %6zu %6.1f%% %8.2f %8.2f %8.2f  %d of %d, %d, %s\n", qPrintable(path), score.Ms.size(),
                    100.0 * static_cast<double>(score.Ms.size()) / static_cast<double>(all.size()),
                    Percentile(score.Ms, 0.5), Percentile(score.Ms, 0.95), Mean(score.Ms), pairs.Kept, pairs.Pairs,
                    pairs.Right, path == u"start" ? "" : qPrintable(Ratio(Mean(score.Ms), pairs)));
    }
    const double mean = Mean(all);
    qint64 exactRows = 0;
    qint64 pageRows = 0;
    for (const KindScore& kind : kinds) {
        exactRows += kind.Lines.Exact;
        pageRows += kind.Lines.Lines;
    }
    std::printf(
        "worker: p50 %.2f ms, p95 %.2f ms, mean %.2f ms per frame, %.1f fps; plain page %.1f fps (target >= 60)\n",
        Percentile(all, 0.5), Percentile(all, 0.95), mean, 1000.0 / mean,
        1000.0 / Mean(byKind[QStringLiteral("plain")].Ms));
    std::printf("worker: exact rows %.2f%% (target 100%% on every kind)\n",
                pageRows > 0 ? 100.0 * static_cast<double>(exactRows) / static_cast<double>(pageRows) : 0.0);
    std::printf(
        "worker / cv::Stitcher over the %d of %d pairs it kept (steps within 0.5 px %d): %s (target at least 1/50)\n",
        stitched.Kept, stitched.Pairs, stitched.Right, qPrintable(Ratio(mean, stitched)));

    if (workerOnly)
        return 0;

    // The estimators of the hinted paths alone, on the first run's pairs: the
    // share column is 0 because the worker reaches them only where the
    // profile paths fail (their worker share is in the rows above).
    {
        QRandomGenerator steps(60);
        std::vector<int> offsets{0};
        for (int i = 1; i < Segment; ++i)
            offsets.push_back(offsets.back() + 8 + steps.bounded(193));
        const QImage page = Page(offsets.back() + Height);
        Alone hint{"alone:HintSeam", {}, 0};
        Alone direction{"alone:DirectionHintSeam", {}, 0};
        Alone half{"alone:TemplateHalfSize", {}, 0};
        Alone full{"alone:TemplateFullSize", {}, 0};
        const auto timed = [](Alone& alone, const std::function<int()>& run, int truth) {
            QElapsedTimer timer;
            timer.start();
            const int step = run();
            alone.Ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            alone.Exact += step == truth ? 1 : 0;
        };
        for (size_t i = 1; i < offsets.size(); ++i) {
            const QImage previous = page.copy(0, offsets[i - 1], Width, Height);
            const QImage current = page.copy(0, offsets[i], Width, Height);
            const int truth = offsets[i] - offsets[i - 1];
            timed(
                hint,
                [&] {
                    return ImageStitcher::EstimateByDeltaHint(previous, current, ScrollAxis::Vertical, truth, 24, 18.0)
                        .ViewportDeltaAlong;
                },
                truth);
            timed(
                direction,
                [&] {
                    return ImageStitcher::EstimateByDirection(previous, current, ScrollAxis::Vertical, 1, 18.0, 0, 1)
                        .ViewportDeltaAlong;
                },
                truth);
            const cv::Mat a = ToBgra(previous);
            const cv::Mat b = ToBgra(current);
            timed(
                half,
                [&] {
                    cv::Mat x;
                    cv::Mat y;
                    cv::resize(a, x, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
                    cv::resize(b, y, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
                    return 2 * TemplateMatchStitcher::CalculateScrollOffset(x, y, ScrollAxis::Vertical, 0, 0, 1, 0, 1,
                                                                            false);
                },
                truth % 2 == 0 ? truth : -1);
            timed(
                full,
                [&] {
                    return TemplateMatchStitcher::CalculateScrollOffset(a, b, ScrollAxis::Vertical, 0, 0, 1, 0, 1,
                                                                        false);
                },
                truth);
        }
        // The thorough estimators of the full estimate, each alone.
        Alone openCv{"alone:OpenCv", {}, 0};
        Alone grayBlock{"alone:FullEstimator", {}, 0};
        Alone feature{"alone:FeatureTranslation", {}, 0};
        Alone dispatch{"alone:Estimate", {}, 0};
        Alone sideways{"alone:EstimateHorizontal", {}, 0};
        Tamrix::Test::ScrollPage::PageOptions wide;
        wide.Horizontal = true;
        wide.Size = QSize(offsets.back() + Width, Height);
        const QImage across = Tamrix::Test::ScrollPage::Generate(wide);
        for (size_t i = 1; i < offsets.size(); ++i) {
            const QImage previous = page.copy(0, offsets[i - 1], Width, Height);
            const QImage current = page.copy(0, offsets[i], Width, Height);
            const int truth = offsets[i] - offsets[i - 1];
            const int limit = ImageStitcher::OpenCvSearchLimit(previous, current, ScrollAxis::Vertical, 480);
            int leading = 0;
            int trailing = 0;
            timed(
                openCv,
                [&] {
                    return ImageStitcher::EstimateScrollDeltaOpenCv(previous, current, ScrollAxis::Vertical, false,
                                                                    false, leading, trailing, limit, false);
                },
                truth);
            timed(
                grayBlock,
                [&] {
                    return ImageStitcher::EstimateScrollDeltaLegacy(previous, current, {}, leading, trailing, false,
                                                                    false, 480);
                },
                truth);
            timed(
                feature,
                [&] {
                    return ImageStitcher::EstimateFeatureTranslation(previous, current, ScrollAxis::Vertical, {})
                        .ViewportDeltaAlong;
                },
                truth);
            timed(
                dispatch,
                [&] {
                    return ImageStitcher::Estimate(previous, current, ScrollAxis::Vertical, {}, 480, {}, 0)
                        .ViewportDeltaAlong;
                },
                truth);
            const QImage left = across.copy(offsets[i - 1], 0, Width, Height);
            const QImage right = across.copy(offsets[i], 0, Width, Height);
            timed(
                sideways,
                [&] { return ImageStitcher::EstimateHorizontal(left, right, {}, 480, 0, {}).ViewportDeltaAlong; },
                truth);
        }
        // A half-size match can only be exact on even steps.
        int even = 0;
        for (size_t i = 1; i < offsets.size(); ++i)
            even += (offsets[i] - offsets[i - 1]) % 2 == 0 ? 1 : 0;
        const size_t pairs = offsets.size() - 1;
        PrintAlone(hint, pairs);
        PrintAlone(direction, pairs);
        PrintAlone(half, static_cast<size_t>(even));
        PrintAlone(full, pairs);
        PrintAlone(openCv, pairs);
        PrintAlone(grayBlock, pairs);
        PrintAlone(feature, pairs);
        PrintAlone(dispatch, pairs);
        PrintAlone(sideways, pairs);
    }

    // cv::Stitcher on groups of four consecutive frames of the first run.
    // At its default registration size (0.6 Mpx) the one-pixel rows of
    // these pages blur together, too few features match and it keeps only
    // some frames of a group; registered at full size it keeps all of them.
    // As it comes it resamples and blends the frames, so its rows are near
    // the page's but seldom equal; composed from the nearest pixels without
    // blending, they can be.
    {
        QRandomGenerator replay(60);
        std::vector<int> offsets{0};
        for (int i = 1; i < Segment; ++i)
            offsets.push_back(offsets.back() + 8 + replay.bounded(193));
        const QImage page = Page(offsets[19] + Height);
        // Beside the worker's time on the plain page, whose frames these are.
        const double plainMs = Mean(byKind[QStringLiteral("plain")].Ms);
        cv::Ptr<cv::Stitcher> created = cv::Stitcher::create(cv::Stitcher::SCANS);
        PrintStitcher("SCANS as created", RunStitcher(*created, cvGroups, offsets, page), plainMs);
        cv::Ptr<cv::Stitcher> scans = cv::Stitcher::create(cv::Stitcher::SCANS);
        scans->setRegistrationResol(cv::Stitcher::ORIG_RESOL);
        PrintStitcher("SCANS, full-size registration", RunStitcher(*scans, cvGroups, offsets, page), plainMs);
        cv::Ptr<cv::Stitcher> plain = cv::Stitcher::create(cv::Stitcher::SCANS);
        plain->setRegistrationResol(cv::Stitcher::ORIG_RESOL);
        plain->setInterpolationFlags(cv::INTER_NEAREST);
        plain->setBlender(cv::detail::Blender::createDefault(cv::detail::Blender::NO));
        PrintStitcher("SCANS, full-size registration, nearest pixels, no blending",
                      RunStitcher(*plain, cvGroups, offsets, page), plainMs);
    }
    return 0;
}
