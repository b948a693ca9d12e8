#pragma once

// The pages and frame sequences bench_LongScrollStitch feeds the stitch
// worker, each with the image a right run composes from it.

#include "longscroll/LegacyLongScrollSession.h"
#include "longscroll/ScrollAxis.h"

#include "../tests/longscroll/tools/ScrollPage.h"

#include <QImage>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace Tamrix::Bench::LongScrollStitch {

using Ostrane::LongScroll::LegacyLongScrollSession;
using Ostrane::LongScroll::ScrollAxis;

constexpr int Width = 1920;
constexpr int Height = 1080;

// Lines (rows, or columns sideways) of stitched equal to truth's, over the
// cross positions from..to of a frame less skip; stitched is cut by cut at
// its cross-leading side. No line is exact when the lengths differ.
struct LineScore
{
    qint64 Exact = 0;
    qint64 Lines = 0;
};

struct CrossRange
{
    int From = 0;
    int To = 0;
    // Cross positions left out (an animation's).
    int SkipFrom = 0;
    int SkipTo = 0;
};

inline LineScore ExactLines(const QImage& stitched, const QImage& truth, ScrollAxis axis, const CrossRange& range,
                            int cut)
{
    const bool horizontal = axis == ScrollAxis::Horizontal;
    const int lines = horizontal ? truth.width() : truth.height();
    LineScore score{0, lines};
    const int along = horizontal ? stitched.width() : stitched.height();
    const int cross = horizontal ? stitched.height() : stitched.width();
    if (along != lines || range.To - cut > cross || range.From < cut)
        return score;
    const QImage x = stitched.convertToFormat(QImage::Format_RGB32);
    const QImage y = truth.convertToFormat(QImage::Format_RGB32);
    const auto at = [horizontal](const QImage& image, int line, int position) {
        const int column = horizontal ? line : position;
        const int row = horizontal ? position : line;
        return reinterpret_cast<const quint32*>(image.constScanLine(row))[column] & 0x00FFFFFFu;
    };
    for (int line = 0; line < lines; ++line) {
        bool same = true;
        for (int position = range.From; position < range.To && same; ++position) {
            if (position >= range.SkipFrom && position < range.SkipTo)
                continue;
            same = at(x, line, position - cut) == at(y, line, position);
        }
        score.Exact += same ? 1 : 0;
    }
    return score;
}

// A page kind and the leading lines of the frames a run shows of it.
class Scene
{
public:
    virtual ~Scene() = default;
    virtual QString Name() const = 0;
    virtual ScrollAxis Axis() const { return ScrollAxis::Vertical; }
    virtual QImage Frame(size_t index) const = 0;
    // Whether stitched is the page the frames show, line by line.
    virtual LineScore Score(const QImage& stitched, const LegacyLongScrollSession& session) const = 0;

    std::vector<int> Offsets;
    QSize Viewport{Width, Height};
    // Each step comes with a wheel notch the way the page went.
    bool Wheel = false;
    // Told in the name, beside the page kind.
    QString Note;

protected:
    int LastOffset() const { return *std::max_element(Offsets.begin(), Offsets.end()); }
    // The page of row codes every offset shows whole.
    QImage CodedPage() const
    {
        Tamrix::Test::ScrollPage::PageOptions options;
        options.Size = QSize(Viewport.width(), LastOffset() + Viewport.height());
        return Tamrix::Test::ScrollPage::Generate(options);
    }
};

// Random steps of lo..hi lines from 0.
inline std::vector<int> RandomSteps(QRandomGenerator& random, int count, int lo, int hi)
{
    std::vector<int> offsets{0};
    while (static_cast<int>(offsets.size()) < count)
        offsets.push_back(offsets.back() + lo + static_cast<int>(random.bounded(hi - lo + 1)));
    return offsets;
}

// The generated page of row codes as it is, cropped at the offsets.
class PlainScene final : public Scene
{
public:
    PlainScene(QString name, std::vector<int> offsets, QSize viewport = QSize(Width, Height))
        : m_name(std::move(name))
    {
        Offsets = std::move(offsets);
        Viewport = viewport;
        m_page = CodedPage();
    }

    QString Name() const override { return m_name; }
    QImage Frame(size_t index) const override
    {
        return m_page.copy(0, Offsets[index], Viewport.width(), Viewport.height());
    }
    LineScore Score(const QImage& stitched, const LegacyLongScrollSession&) const override
    {
        return ExactLines(stitched, m_page, ScrollAxis::Vertical, {0, Viewport.width(), 0, 0}, 0);
    }

private:
    QString m_name;
    QImage m_page;
};

// A page of the test scenes (sticky bands, spinner, still rows sideways).
class KindScene final : public Scene
{
public:
    using PageKind = Tamrix::Test::ScrollPage::PageKind;
    using PageScene = Tamrix::Test::ScrollPage::PageScene;

    KindScene(PageKind kind, bool horizontal, std::vector<int> offsets, QSize viewport = QSize(Width, Height))
        : m_scene(kind, horizontal, viewport,
                  *std::max_element(offsets.begin(), offsets.end()) +
                      (horizontal ? viewport.width() : viewport.height()))
    {
        Offsets = std::move(offsets);
        Viewport = viewport;
    }

    QString Name() const override
    {
        return Tamrix::Test::ScrollPage::KindName(m_scene.Kind()) +
               (m_scene.Horizontal() ? QStringLiteral(" sideways") : QString()) +
               (Note.isEmpty() ? QString() : QStringLiteral(", ") + Note);
    }
    ScrollAxis Axis() const override { return m_scene.Horizontal() ? ScrollAxis::Horizontal : ScrollAxis::Vertical; }
    QImage Frame(size_t index) const override { return m_scene.Frame(Offsets[index], static_cast<int>(index)); }
    LineScore Score(const QImage& stitched, const LegacyLongScrollSession& session) const override
    {
        const int along = m_scene.Along();
        const int cross = m_scene.Cross();
        const int length = LastOffset() + along;
        QImage truth = (m_scene.Horizontal() ? m_scene.Content().copy(0, 0, length, cross)
                                             : m_scene.Content().copy(0, 0, cross, length))
                           .convertToFormat(QImage::Format_RGB32);
        // The still bands along the axis come once, from the first and the
        // last frame.
        if (!m_scene.Horizontal()) {
            const QImage top = m_scene.Frame(0, 0);
            const QImage bottom = m_scene.Frame(LastOffset(), 0);
            for (int y = 0; y < m_scene.StillLeading(); ++y)
                std::copy_n(top.constScanLine(y), truth.bytesPerLine(), truth.scanLine(y));
            for (int y = 1; y <= m_scene.StillTrailing(); ++y)
                std::copy_n(bottom.constScanLine(along - y), truth.bytesPerLine(), truth.scanLine(length - y));
        }
        // Still bands across the axis are cut or left as the frames show
        // them; the lines are compared between them,
        CrossRange range{m_scene.StillCrossLeading(), cross - m_scene.StillCrossTrailing(), 0, 0};
        if (m_scene.Kind() == PageKind::Spinner) {
            range.SkipFrom = cross / 2 - 12;
            range.SkipTo = cross / 2 + 12;
        }
        // and the rows the run cut with them are gone from the image.
        const LegacyLongScrollSession::FixedLayerState layers = session.FixedLayers();
        const int cut = layers.CrossCutTop;
        range.From = std::max(range.From, cut);
        range.To = std::min(range.To, cross - layers.CrossCutBottom);
        return ExactLines(stitched, truth, Axis(), range, cut);
    }

private:
    PageScene m_scene;
};

// The test window's sticky header of 60 rows and footer of 30, each of one
// colour, over the page of row codes.
class SolidBandScene final : public Scene
{
public:
    static constexpr int Header = 60;
    static constexpr int Footer = 30;

    explicit SolidBandScene(std::vector<int> offsets, QSize viewport = QSize(Width, Height))
    {
        Offsets = std::move(offsets);
        Viewport = viewport;
        m_page = CodedPage();
    }

    QString Name() const override { return QStringLiteral("solid sticky bands"); }
    QImage Frame(size_t index) const override
    {
        return Banded(m_page.copy(0, Offsets[index], Viewport.width(), Viewport.height()));
    }
    LineScore Score(const QImage& stitched, const LegacyLongScrollSession&) const override
    {
        QImage truth = Banded(m_page.copy());
        return ExactLines(stitched, truth, ScrollAxis::Vertical, {0, Viewport.width(), 0, 0}, 0);
    }

private:
    static QImage Banded(QImage image)
    {
        for (int y = 0; y < Header; ++y)
            std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), image.width(), qRgb(40, 60, 160));
        for (int y = image.height() - Footer; y < image.height(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), image.width(), qRgb(160, 60, 40));
        return image;
    }

    QImage m_page;
};

// The plain page with a video playing in a still place of the viewport:
// its pixels change every frame.
class VideoScene final : public Scene
{
public:
    VideoScene(std::vector<int> offsets, QRect video)
        : m_video(video)
    {
        Offsets = std::move(offsets);
        m_page = CodedPage();
    }

    QString Name() const override
    {
        return QStringLiteral("video %1x%2").arg(m_video.width()).arg(m_video.height()) +
               (Note.isEmpty() ? QString() : QStringLiteral(", ") + Note);
    }
    QImage Frame(size_t index) const override
    {
        QImage frame = m_page.copy(0, Offsets[index], Width, Height);
        QRandomGenerator noise(static_cast<quint32>(index) + 1);
        for (int y = m_video.top(); y <= m_video.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
            for (int x = m_video.left(); x <= m_video.right(); ++x)
                line[x] = noise.generate() | 0xFF000000u;
        }
        return frame;
    }
    LineScore Score(const QImage& stitched, const LegacyLongScrollSession&) const override
    {
        return ExactLines(stitched, m_page, ScrollAxis::Vertical, {0, Width, m_video.left(), m_video.right() + 1}, 0);
    }

private:
    QRect m_video;
    QImage m_page;
};

// The page whose only texture is sparse marks.
class SparseScene final : public Scene
{
public:
    explicit SparseScene(std::vector<int> offsets)
    {
        Offsets = std::move(offsets);
        m_page = Tamrix::Test::ScrollPage::GenerateSparse(QSize(Width, LastOffset() + Height));
    }

    QString Name() const override
    {
        return QStringLiteral("sparse marks") + (Note.isEmpty() ? QString() : QStringLiteral(", ") + Note);
    }
    QImage Frame(size_t index) const override { return m_page.copy(0, Offsets[index], Width, Height); }
    LineScore Score(const QImage& stitched, const LegacyLongScrollSession&) const override
    {
        return ExactLines(stitched, m_page, ScrollAxis::Vertical, {0, Width, 0, 0}, 0);
    }

private:
    QImage m_page;
};

} // namespace Tamrix::Bench::LongScrollStitch
