#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "base/util/OperationCanceledError.h"
#include "core/capture/selection/SuperellipseCorners.h"
#include "core/translation/ImageBackgroundModel.h"
#include "core/translation/LocalImageTranslation.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Ostrane::Core {

namespace {

const QString LogTag = QStringLiteral("[本机图片翻译] ");

// The families for a target language, in order of preference. Each list
// ends with the face of the same script that this desktop has.
QStringList CandidateFamilies(const QString& code)
{
    if (code == u"zh" || code == u"cht")
        return {u"Microsoft YaHei UI"_s, u"Microsoft YaHei"_s, u"SimSun"_s, u"Noto Sans CJK SC"_s};
    if (code == u"ja")
        return {u"Yu Gothic UI"_s, u"Yu Gothic"_s, u"Meiryo"_s, u"MS Gothic"_s, u"Noto Sans CJK JP"_s};
    if (code == u"ko")
        return {u"Malgun Gothic"_s, u"Batang"_s, u"Noto Sans CJK KR"_s};
    if (code == u"th")
        return {u"Leelawadee UI"_s, u"Tahoma"_s, u"DejaVu Sans"_s};
    if (code == u"ar" || code == u"fa" || code == u"he" || code == u"ur")
        return {u"Segoe UI"_s, u"Tahoma"_s, u"DejaVu Sans"_s};
    if (code == u"bg" || code == u"ru" || code == u"sr" || code == u"uk")
        return {u"Segoe UI"_s, u"Arial"_s, u"DejaVu Sans"_s};
    return {u"Microsoft YaHei UI"_s, u"Segoe UI"_s, u"Arial"_s, u"DejaVu Sans"_s};
}

QString Decimal(double value)
{
    return QString::number(value, 'f', 1);
}

QString Whole(double value)
{
    return QString::number(RoundHalfEven(value), 'f', 0);
}

QString Hex(const QColor& color)
{
    return u'#' + QStringLiteral("%1%2%3")
                      .arg(color.red(), 2, 16, QChar(u'0'))
                      .arg(color.green(), 2, 16, QChar(u'0'))
                      .arg(color.blue(), 2, 16, QChar(u'0'))
                      .toUpper();
}

QString Region(int index)
{
    return QStringLiteral("区域=") + QString::number(index);
}

bool IsVertical(const QString& text, const QRectF& box)
{
    return text.size() > 2 && box.height() > 2 * box.width();
}

bool OverlapsAnother(const LocalImageTranslation::Regions& regions, int index)
{
    for (qsizetype j = 0; j < regions.size(); ++j) {
        if (j != index && LocalImageTranslation::Overlap(regions[index].Bounds, regions[j].Bounds) > 0.5)
            return true;
    }
    return false;
}

void LogPanel(int index, const BackgroundProfile& profile, const DrawPlan& plan)
{
    const QRectF& panel = *plan.Panel;
    AppLogger::Info(LogTag + QStringLiteral("承托板 ") + Region(index) + QStringLiteral(" 背景=") +
                    BackgroundKindName(profile.Kind) + QStringLiteral(" 板=") + Whole(panel.x()) + u',' +
                    Whole(panel.y()) + u',' + Whole(panel.width()) + u'x' + Whole(panel.height()) +
                    QStringLiteral(" 底=") + Hex(plan.PanelColor) + QStringLiteral(" 字=") + Hex(plan.Color) +
                    QStringLiteral(" 对比=") + QString::number(plan.Contrast));
}

void FillPanel(QPainter& painter, const DrawPlan& plan)
{
    const QRectF& panel = *plan.Panel;
    const double radius = std::min(4.0, std::min(panel.width(), panel.height()) * 0.5);
    QPainterPath path;
    if (radius <= Capture::SuperellipseCorners::MinRoundRadius)
        path.addRect(panel);
    else
        path.addPolygon(Capture::SuperellipseCorners::BuildOutline(panel, float(radius)));
    path.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(path, plan.PanelColor);
}

void DrawLines(QPainter& painter, const DrawPlan& plan, const QTextOption& format)
{
    const QFontMetricsF metrics(plan.Font, painter.device());
    painter.setPen(plan.Color);
    for (qsizetype k = 0; k < plan.Lines.size(); ++k) {
        QTextLayout layout(plan.Lines[k], plan.Font, painter.device());
        layout.setTextOption(format);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            layout.endLayout();
            continue;
        }
        line.setLineWidth(0);
        layout.endLayout();
        // The baseline sits one primary-font ascent below the line's top,
        // whatever fallback faces the line's own height takes in.
        const double baseline = double(plan.TextTop) + double(k) * plan.LineHeight + metrics.ascent();
        layout.draw(&painter, QPointF(plan.Bounds.x(), baseline - line.ascent()));
    }
}

// Draws at 96 dpi whatever resolution the picture's file gave it, and puts
// the picture's own resolution back afterwards.
class SurfaceResolution
{
public:
    explicit SurfaceResolution(QImage& bitmap)
        : m_bitmap(bitmap)
        , m_x(bitmap.dotsPerMeterX())
        , m_y(bitmap.dotsPerMeterY())
    {
        m_bitmap.setDotsPerMeterX(LocalImageTranslation::SurfaceDotsPerMeter);
        m_bitmap.setDotsPerMeterY(LocalImageTranslation::SurfaceDotsPerMeter);
    }
    ~SurfaceResolution()
    {
        m_bitmap.setDotsPerMeterX(m_x);
        m_bitmap.setDotsPerMeterY(m_y);
    }
    SurfaceResolution(const SurfaceResolution&) = delete;
    SurfaceResolution& operator=(const SurfaceResolution&) = delete;

private:
    QImage& m_bitmap;
    int m_x;
    int m_y;
};

void Draw(QImage& bitmap, std::span<quint32> pixels, const QList<DrawPlan>& plans, const std::stop_token& cancel)
{
    LocalImageTranslation::WritePixels(bitmap, pixels);
    {
        const SurfaceResolution resolution(bitmap);
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        const QTextOption format = LocalImageTranslation::NewTextFormat();
        for (const DrawPlan& plan : plans) {
            ThrowIfCanceled(cancel);
            painter.save();
            if (plan.Panel)
                FillPanel(painter, plan);
            painter.setClipRect(plan.Bounds, Qt::ReplaceClip);
            DrawLines(painter, plan, format);
            painter.restore();
        }
    }
    LocalImageTranslation::RestoreAlpha(bitmap, pixels);
}

} // namespace

QString LocalImageTranslation::ResolveFontFamily(const QString& languageCode)
{
    return ResolveFontFamily(languageCode, QFontDatabase::families());
}

QString LocalImageTranslation::ResolveFontFamily(const QString& languageCode, const QStringList& installedFamilies)
{
    for (const QString& family : CandidateFamilies(languageCode)) {
        if (installedFamilies.contains(family, Qt::CaseInsensitive))
            return family;
    }
    return QString::fromUtf16(FallbackFamily);
}

QTextOption LocalImageTranslation::NewTextFormat()
{
    // Left means left for right-to-left scripts too.
    QTextOption format(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop);
    format.setWrapMode(QTextOption::NoWrap);
    return format;
}

void LocalImageTranslation::RestoreAlpha(QImage& bitmap, std::span<const quint32> pixels)
{
    if (bitmap.format() != QImage::Format_ARGB32)
        bitmap.convertTo(QImage::Format_ARGB32);
    const int width = bitmap.width();
    for (int y = 0; y < bitmap.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(bitmap.scanLine(y));
        const quint32* source = pixels.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            row[x] = (source[x] >> 24) == 0xFFu ? (row[x] | 0xFF000000u) : source[x];
    }
}

LocalImageTranslation::RenderCounts LocalImageTranslation::Render(QImage& bitmap, std::span<quint32> pixels,
                                                                  const Regions& regions,
                                                                  const QStringList& translations,
                                                                  const QString& targetLanguage, std::stop_token cancel)
{
    if (translations.size() != regions.size())
        throw TranslationRegionMismatchError();

    const int width = bitmap.width();
    const int height = bitmap.height();
    const QString family = ResolveFontFamily(targetLanguage);
    const QImage surface = NewMeasuringSurface();
    QList<DrawPlan> plans;
    QStringList skips;
    RenderCounts counts;

    for (int i = 0; i < int(regions.size()); ++i) {
        ThrowIfCanceled(cancel);
        const Capture::OcrLineRegion& region = regions[i];
        const QRectF& box = region.Bounds;
        const QString& text = translations[i];
        if (IsVertical(text, box)) {
            skips.append(Region(i) + QStringLiteral(" 原因=竖排"));
            continue;
        }
        if (OverlapsAnother(regions, i)) {
            skips.append(Region(i) + QStringLiteral(" 原因=重叠"));
            continue;
        }

        const BackgroundProfile profile =
            ImageBackgroundModel::Analyze(pixels, width, height, box, region.Points, region.CharEdges);
        const auto panelPlan = [&] {
            return LayoutPanel(surface, family, profile, text, box, regions, i, plans, width, height);
        };
        const bool inPlace =
            (profile.Kind == BackgroundKind::Solid || profile.Kind == BackgroundKind::Gradient) && profile.Trusted;
        std::optional<DrawPlan> plan;
        if (inPlace)
            plan = Layout123(surface, family, profile, text, box, regions, i, plans, pixels, width, height);
        if (!plan)
            plan = panelPlan();
        if (!plan) {
            skips.append(Region(i) + QStringLiteral(" 原因=放不下 原框=") + Decimal(box.width()) + u'x' +
                         Decimal(box.height()) + QStringLiteral(" 译文字符=") + QString::number(text.size()) +
                         QStringLiteral(" 背景=") + BackgroundKindName(profile.Kind));
            continue;
        }
        if (!plan->Panel && !ImageBackgroundModel::Repair(pixels, width, height, profile)) {
            // The old text stays; a panel can still cover it.
            plan = panelPlan();
            if (!plan) {
                skips.append(Region(i) + QStringLiteral(" 原因=补图不可信且承托板放不下 背景=") + profile.Describe());
                continue;
            }
        }
        if (plan->Panel)
            LogPanel(i, profile, *plan);
        if (plan->Bounds != box)
            ++counts.Expanded;
        plans.append(std::move(*plan));
    }

    for (const QString& reason : skips)
        AppLogger::Warn(LogTag + QStringLiteral("回填跳过 ") + reason);

    if (plans.isEmpty())
        return RenderCounts{0, int(regions.size())};
    Draw(bitmap, pixels, plans, cancel);
    counts.Skipped = int(regions.size() - plans.size());
    return counts;
}

} // namespace Ostrane::Core
