// The stitch worker and composer over 600 frames cropped at known steps
// from a generated 1920-wide page and 100 more of a page with a sticky
// header and footer, without a screen, beside cv::Stitcher in
// SCANS mode on frames of the same run:
//   build/bench/bench_LongScrollStitch
// Prints ms per frame (p50, p95) per decision path with its share, the
// worker's frames per second and the share of exact rows; then the hint,
// direction and template estimators alone on the first run's pairs (ms per
// frame, exact steps), and so the OpenCV, gray-block, feature and sideways
// estimators and the full-estimate dispatch; last cv::Stitcher as created,
// registering at full size, and so without resampling or blending: status,
// frames kept and steps per group, ms per frame and exact rows and, only
// when it kept every frame, the ratio.
// Targets: 100 % exact rows, the worker at most 1/50 of cv::Stitcher's time
// per frame, 60 frames per second at 1080p; the template match (about 30 ms
// at half size) stays rare.

#include "base/logging/AppLogger.h"
#include "core/settings/AppSettings.h"
#include "longscroll/LegacyLongScrollSession.h"
#include "longscroll/LongScrollOptions.h"
#include "longscroll/stitching/ImageStitcher.h"
#include "longscroll/stitching/TemplateMatchStitcher.h"

#include "../tests/longscroll/tools/ScrollPage.h"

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
#include <vector>

using namespace Ostrane::LongScroll;
using Ostrane::Core::AppLogger;

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr int Frames = 600;
constexpr int Segment = 100;

QImage Page(int length)
{
    Tamrix::Test::ScrollPage::PageOptions options;
    options.Size = QSize(Width, length);
    return Tamrix::Test::ScrollPage::Generate(options);
}

// Rows of a equal to the row of b at the same index.
int ExactRows(const QImage& a, const QImage& b)
{
    if (a.width() != b.width())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int exact = 0;
    for (int row = 0; row < std::min(x.height(), y.height()); ++row) {
        const auto* p = reinterpret_cast<const quint32*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const quint32*>(y.constScanLine(row));
        bool same = true;
        for (int col = 0; col < x.width() && same; ++col)
            same = ((p[col] ^ q[col]) & 0x00FFFFFFu) == 0;
        exact += same ? 1 : 0;
    }
    return exact;
}

double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

// The estimator behind the frame's decision, read from the worker's log
// lines since sequence; "held" when the frame moved nothing.
QString PathSince(quint64& sequence, bool moved)
{
    QString reason;
    for (const Ostrane::Core::LogEntry& entry : AppLogger::GetSnapshot()) {
        if (entry.Sequence <= sequence)
            continue;
        sequence = entry.Sequence;
        if (entry.Message.startsWith(u"LongScroll.FixedLayerDiag")) {
            const qsizetype at = entry.Message.indexOf(u"estReason=");
            reason = entry.Message.mid(at + 10).section(QLatin1Char(','), 0, 0);
        }
    }
    if (reason.isEmpty())
        return QStringLiteral("dropped");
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
            if (result.height() == last - first)
                score.Exact += ExactRows(result, page.copy(0, first, Width, last - first));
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

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QRandomGenerator random(60);
    QHash<QString, std::vector<double>> byPath;
    std::vector<double> all;
    qint64 exactRows = 0;
    qint64 pageRows = 0;
    std::vector<std::vector<QImage>> cvGroups;

    for (int segment = 0; segment < Frames / Segment; ++segment) {
        std::vector<int> offsets{0};
        for (int i = 1; i < Segment; ++i)
            offsets.push_back(offsets.back() + 8 + random.bounded(193));
        const QImage page = Page(offsets.back() + Height);
        LongScrollOptions options(QRect(0, 0, Width, Height));
        LegacyLongScrollSession session(options, Ostrane::Core::AppSettings::Load(), {});
        session.BeginStitching();
        quint64 sequence = 0;
        (void)PathSince(sequence, false);
        qint64 stamp = 0;
        for (size_t i = 0; i < offsets.size(); ++i) {
            QImage frame = page.copy(0, offsets[i], Width, Height);
            if (segment == 0 && i < 20) {
                if (i % 4 == 0)
                    cvGroups.emplace_back();
                cvGroups.back().push_back(frame);
            }
            const int position = session.ViewportPosition();
            QElapsedTimer timer;
            timer.start();
            session.StitchFrame(CapturedFrame{std::move(frame), stamp += 16'666'667});
            const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            const QString path =
                i == 0 ? QStringLiteral("start") : PathSince(sequence, session.ViewportPosition() != position);
            byPath[path].push_back(ms);
            all.push_back(ms);
        }
        session.EndStitching();
        const QImage stitched = session.ComposeCanvas();
        exactRows += stitched.height() == page.height() ? ExactRows(stitched, page) : 0;
        pageRows += page.height();
    }

    // One more run over a page with a sticky header and footer inside the
    // region: the cheap paths fail on the still bands until the full
    // estimate places a frame and the bands are promoted.
    {
        using Tamrix::Test::ScrollPage::PageKind;
        using Tamrix::Test::ScrollPage::PageScene;
        std::vector<int> offsets{0};
        for (int i = 1; i < Segment; ++i)
            offsets.push_back(offsets.back() + 8 + random.bounded(193));
        const PageScene scene(PageKind::StickyHeaderFooter, false, QSize(Width, Height), offsets.back() + Height);
        LongScrollOptions options(QRect(0, 0, Width, Height));
        LegacyLongScrollSession session(options, Ostrane::Core::AppSettings::Load(), {});
        session.BeginStitching();
        quint64 sequence = 0;
        (void)PathSince(sequence, false);
        qint64 stamp = 0;
        for (size_t i = 0; i < offsets.size(); ++i) {
            QImage frame = scene.Frame(offsets[i], int(i));
            const int position = session.ViewportPosition();
            QElapsedTimer timer;
            timer.start();
            session.StitchFrame(CapturedFrame{std::move(frame), stamp += 16'666'667});
            const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            const QString path =
                i == 0 ? QStringLiteral("start")
                       : QStringLiteral("sticky:") + PathSince(sequence, session.ViewportPosition() != position);
            byPath[path].push_back(ms);
            all.push_back(ms);
        }
        session.EndStitching();
        const QImage stitched = session.ComposeCanvas();
        QImage truth = scene.Content().copy(0, 0, Width, offsets.back() + Height).convertToFormat(QImage::Format_RGB32);
        const QImage top = scene.Frame(0, 0);
        const QImage bottom = scene.Frame(offsets.back(), 0);
        for (int y = 0; y < PageScene::HeaderLength; ++y)
            std::copy_n(top.constScanLine(y), truth.bytesPerLine(), truth.scanLine(y));
        for (int y = 1; y <= PageScene::FooterLength; ++y)
            std::copy_n(bottom.constScanLine(Height - y), truth.bytesPerLine(), truth.scanLine(truth.height() - y));
        const int exact = stitched.height() == truth.height() ? ExactRows(stitched, truth) : 0;
        exactRows += exact;
        pageRows += truth.height();
        std::printf("sticky page: %dx%d, exact rows %.2f%%\n", stitched.width(), stitched.height(),
                    100.0 * exact / static_cast<double>(truth.height()));
    }

    std::printf("bench_LongScrollStitch: %d frames of %dx%d in %d runs\n", Frames + Segment, Width, Height,
                Frames / Segment + 1);
    std::printf("%-28s %7s %8s %8s %8s\n", "path", "frames", "share", "p50 ms", "p95 ms");
    for (auto it = byPath.cbegin(); it != byPath.cend(); ++it)
        std::printf("%-28s %7zu %7.1f%% %8.2f %8.2f\n", qPrintable(it.key()), it.value().size(),
                    100.0 * static_cast<double>(it.value().size()) / static_cast<double>(all.size()),
                    Percentile(it.value(), 0.5), Percentile(it.value(), 0.95));
    double total = 0;
    for (double ms : all)
        total += ms;
    const double mean = total / static_cast<double>(all.size());
    std::printf("worker: p50 %.2f ms, p95 %.2f ms, mean %.2f ms per frame, %.1f fps (target >= 60)\n",
                Percentile(all, 0.5), Percentile(all, 0.95), mean, 1000.0 / mean);
    std::printf("worker: exact rows %.2f%% (target 100%%)\n",
                pageRows > 0 ? 100.0 * static_cast<double>(exactRows) / static_cast<double>(pageRows) : 0.0);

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
        cv::Ptr<cv::Stitcher> created = cv::Stitcher::create(cv::Stitcher::SCANS);
        PrintStitcher("SCANS as created", RunStitcher(*created, cvGroups, offsets, page), mean);
        cv::Ptr<cv::Stitcher> scans = cv::Stitcher::create(cv::Stitcher::SCANS);
        scans->setRegistrationResol(cv::Stitcher::ORIG_RESOL);
        PrintStitcher("SCANS, full-size registration", RunStitcher(*scans, cvGroups, offsets, page), mean);
        cv::Ptr<cv::Stitcher> plain = cv::Stitcher::create(cv::Stitcher::SCANS);
        plain->setRegistrationResol(cv::Stitcher::ORIG_RESOL);
        plain->setInterpolationFlags(cv::INTER_NEAREST);
        plain->setBlender(cv::detail::Blender::createDefault(cv::detail::Blender::NO));
        PrintStitcher("SCANS, full-size registration, nearest pixels, no blending",
                      RunStitcher(*plain, cvGroups, offsets, page), mean);
    }
    return 0;
}
