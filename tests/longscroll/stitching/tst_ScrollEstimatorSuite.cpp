// Every estimator over every kind of page, both axes, 1080p and 600 lines:
// frames at offsets a and a + d. An estimator passes a case only with the
// exact d and its own tag, or with its refusal where it must refuse.
#include "longscroll/stitching/ImageStitcher.h"
#include "longscroll/stitching/TemplateMatchStitcher.h"

#include "../tools/ScrollPage.h"

#include <QTest>

#include <opencv2/core.hpp>

#include <map>
#include <memory>
#include <tuple>

using namespace Ostrane::LongScroll;
using Tamrix::Test::ScrollPage::PageKind;
using Tamrix::Test::ScrollPage::PageScene;

namespace {

constexpr int Start = 1300;

struct Screen
{
    const char* Name;
    bool Horizontal;
    QSize Viewport;
};

const Screen Screens[] = {
    {"v1080", false, QSize(1920, 1080)},
    {"v600", false, QSize(480, 600)},
    {"h1080", true, QSize(1920, 1080)},
    {"h600", true, QSize(600, 480)},
};

const PageScene& Scene(PageKind kind, const Screen& screen)
{
    static std::map<std::tuple<int, bool, int>, std::unique_ptr<PageScene>> scenes;
    const auto key = std::make_tuple(static_cast<int>(kind), screen.Horizontal, screen.Viewport.width());
    std::unique_ptr<PageScene>& scene = scenes[key];
    if (!scene) {
        const int along = screen.Horizontal ? screen.Viewport.width() : screen.Viewport.height();
        scene = std::make_unique<PageScene>(kind, screen.Horizontal, screen.Viewport, 2 * Start + along);
    }
    return *scene;
}

// The worker's own cap on a step: larger ones wait for a better frame.
int StepCap(const Screen& screen)
{
    const int along = screen.Horizontal ? screen.Viewport.width() : screen.Viewport.height();
    return std::max(qRound((screen.Horizontal ? 0.65 : 0.6) * along), 64);
}

// The scrollable middle, as the worker compares frames once fixed layers exist.
QImage Middle(const PageScene& scene, const QImage& frame)
{
    const int top = scene.StillLeading();
    const int length = scene.Along() - top - scene.StillTrailing();
    return scene.Horizontal() ? frame.copy(top, 0, length, frame.height()) : frame.copy(0, top, frame.width(), length);
}

cv::Mat Wrap(const QImage& image)
{
    return cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                   static_cast<size_t>(image.bytesPerLine()));
}

// The outcome as "d tag"; the template matcher's tag is "TemplateMatch",
// its refusal 0 steps with "NoStep".
QString Run(const QString& estimator, const PageScene& scene, int d)
{
    const ScrollAxis axis = scene.Horizontal() ? ScrollAxis::Horizontal : ScrollAxis::Vertical;
    const QImage previous = scene.Frame(Start, 0);
    const QImage current = scene.Frame(Start + d, 1);
    const int sign = d < 0 ? -1 : 1;
    if (estimator == u"template") {
        const int step =
            TemplateMatchStitcher::CalculateScrollOffset(Wrap(previous), Wrap(current), axis, scene.StillLeading(),
                                                         scene.StillTrailing(), 1, 0, sign, scene.Horizontal());
        return QString::number(step) + (step == 0 ? QStringLiteral(" NoStep") : QStringLiteral(" TemplateMatch"));
    }
    if (estimator == u"opencv") {
        int leading = 0;
        int trailing = 0;
        const int step = ImageStitcher::EstimateScrollDeltaOpenCv(previous, current, axis, false, false, leading,
                                                                  trailing, 0, scene.Horizontal());
        return QString::number(step) + (step == 0 ? QStringLiteral(" NoStep") : QStringLiteral(" OpenCv"));
    }
    if (estimator == u"full") {
        int leading = 0;
        int trailing = 0;
        const int step =
            scene.Horizontal()
                ? ImageStitcher::EstimateHorizontal(previous, current, std::nullopt, 0, 0, {}).ViewportDeltaAlong
                : ImageStitcher::EstimateScrollDeltaLegacy(previous, current, {}, leading, trailing, false, false, 0);
        return QString::number(step) + (step == 0 ? QStringLiteral(" NoStep") : QStringLiteral(" Full"));
    }
    if (estimator == u"feature") {
        const ScrollEstimate estimate = ImageStitcher::EstimateFeatureTranslation(previous, current, axis, sign);
        return QString::number(estimate.ViewportDeltaAlong) + QLatin1Char(' ') + estimate.Reason;
    }
    if (estimator == u"estimate") {
        // As the worker asks: no direction, its own step limit.
        const int maxDelta = std::clamp(qRound(0.6 * scene.Along()), 320, 480);
        const ScrollEstimate estimate = ImageStitcher::Estimate(previous, current, axis, std::nullopt, maxDelta, {}, 0);
        return QString::number(estimate.ViewportDeltaAlong) + QLatin1Char(' ') +
               (estimate.IsReliable ? QStringLiteral("Reliable") : estimate.Reason);
    }
    const QImage a = Middle(scene, previous);
    const QImage b = Middle(scene, current);
    const ScrollEstimate estimate = estimator == u"hint"
                                        ? ImageStitcher::EstimateByDeltaHint(a, b, axis, d, 24, 18.0)
                                        : ImageStitcher::EstimateByDirection(a, b, axis, sign, 18.0, 0, 1);
    return QString::number(estimate.ViewportDeltaAlong) + QLatin1Char(' ') + estimate.Reason;
}

// The thorough estimators may refuse any pair; a step they give must be
// the exact one, up to a period on a page that repeats itself.
QStringList ThoroughExpected(const QString& estimator, const PageScene& scene, int d)
{
    QStringList answers;
    const QString tag = estimator == u"opencv"    ? QStringLiteral("OpenCv")
                        : estimator == u"full"    ? QStringLiteral("Full")
                        : estimator == u"feature" ? QStringLiteral("FeatureTranslation")
                                                  : QStringLiteral("Reliable");
    if (estimator == u"feature")
        answers << QStringLiteral("0 FeatureAmbiguous") << QStringLiteral("0 FeatureFewMatches")
                << QStringLiteral("0 FeatureLowTexture");
    else if (estimator == u"estimate")
        for (const char* reason :
             {"NoStableMatch", "RepeatedTexture", "AmbiguousDirection", "LowTexture", "LowConfidence",
              "BlockConsensusFailed", "SeamValidationFailed", "DirectionMismatch"})
            answers << QStringLiteral("0 ") + QLatin1String(reason);
    else
        answers << QStringLiteral("0 NoStep");
    answers << QString::number(d) + QLatin1Char(' ') + tag;
    if (scene.Kind() == PageKind::Periodic)
        for (int k = d % PageScene::Period - 2 * scene.Along(); k <= 2 * scene.Along(); k += PageScene::Period)
            if (k != 0)
                answers << QString::number(k) + QLatin1Char(' ') + tag;
    return answers;
}

// What each estimator may answer.
QStringList Expected(const QString& estimator, const PageScene& scene, int d)
{
    const QString exact = QString::number(d) + QLatin1Char(' ');
    const bool repeats = scene.Kind() == PageKind::Periodic;
    // The hint and direction searches leave 128 lines of overlap.
    const int limit = scene.Along() - scene.StillLeading() - scene.StillTrailing() - 128;
    if (estimator == u"hint") {
        if (std::max(8, std::abs(d) - 24) > limit)
            return {QStringLiteral("0 HintOutOfRange")};
        const QStringList refusals{QStringLiteral("0 HintUnreliable"), QStringLiteral("0 HintLocalSeamReject")};
        // The window starts at 8.
        if (std::abs(d) < 8 || std::abs(d) > limit)
            return refusals;
        return repeats ? refusals + QStringList{exact + QStringLiteral("HintSeam")}
                       : QStringList{exact + QStringLiteral("HintSeam")};
    }
    if (estimator == u"direction") {
        if (std::abs(d) > limit)
            return {QStringLiteral("0 DirectionHintUnreliable")};
        if (!repeats)
            return {exact + QStringLiteral("DirectionHintSeam")};
        // Its noise floor samples every 16th step and so misses a period of
        // 30 half the time: a step of the same phase is all it can tell.
        QStringList answers{QStringLiteral("0 DirectionHintUnreliable")};
        for (int k = d % PageScene::Period; std::abs(k) <= limit; k += (d < 0 ? -1 : 1) * PageScene::Period)
            if (k != 0)
                answers << QString::number(k) + QStringLiteral(" DirectionHintSeam");
        return answers;
    }
    if (estimator != u"template")
        return ThoroughExpected(estimator, scene, d);
    // A band of mostly one colour may match nowhere for sure.
    if (repeats || scene.Kind() == PageKind::FlatAreas)
        return {QStringLiteral("0 NoStep"), exact + QStringLiteral("TemplateMatch")};
    return {exact + QStringLiteral("TemplateMatch")};
}

} // namespace

class ScrollEstimatorSuite : public QObject
{
    Q_OBJECT

private slots:
    void estimators_data()
    {
        QTest::addColumn<QString>("estimator");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("d");
        for (const char* estimator : {"hint", "direction", "template", "opencv", "full", "feature", "estimate"})
            for (PageKind kind : Tamrix::Test::ScrollPage::AllKinds())
                for (int s = 0; s < int(std::size(Screens)); ++s)
                    for (int magnitude : {1, 8, 57, 300, StepCap(Screens[s]) - 1})
                        for (int sign : {1, -1}) {
                            const int d = sign * magnitude;
                            QTest::addRow("%s %s %s %d", estimator, qPrintable(KindName(kind)), Screens[s].Name, d)
                                << QString::fromLatin1(estimator) << static_cast<int>(kind) << s << d;
                        }
    }
    void estimators()
    {
        QFETCH(QString, estimator);
        QFETCH(int, kind);
        // The spinner changes between the frames; the thorough estimators
        // may place it anywhere.
        if (static_cast<PageKind>(kind) == PageKind::Spinner && estimator != u"hint" && estimator != u"direction" &&
            estimator != u"template")
            QSKIP("animated cells");
        QFETCH(int, screen);
        QFETCH(int, d);
        const PageScene& scene = Scene(static_cast<PageKind>(kind), Screens[screen]);
        const QString outcome = Run(estimator, scene, d);
        const QStringList expected = Expected(estimator, scene, d);
        if (!expected.contains(outcome))
            QFAIL(qPrintable(outcome + QStringLiteral(", expected ") + expected.join(QStringLiteral(" or "))));
    }
};

QTEST_GUILESS_MAIN(ScrollEstimatorSuite)
#include "tst_ScrollEstimatorSuite.moc"
