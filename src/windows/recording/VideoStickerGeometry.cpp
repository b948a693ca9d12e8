#include "windows/recording/VideoStickerGeometry.h"

#include "base/util/Numeric.h"
#include "platform/monitors/MonitorHelper.h"

#include <algorithm>

namespace Ostrane::Windows {

int VideoStickerGeometry::Round(double value)
{
    return Core::SaturatingRoundToInt(value);
}

double VideoStickerGeometry::ComputePlateRadius(double width, double height, int cornerSetting, double scale)
{
    const double half = std::min(width, height) / 2;
    const int corner = std::clamp(cornerSetting, 0, 50);
    if (corner == 0)
        return std::min(DefaultRadius, half);
    return std::min(corner * 4.0 / (scale > 0 ? scale : 1.0), half);
}

VideoStickerPlacement VideoStickerGeometry::Place(const QRect& region, double scale, QSize masterSize, QSizeF toolbar,
                                                  const QRect& workArea, int cornerSetting)
{
    const double s = scale > 0 ? scale : 1.0;
    VideoStickerPlacement placement;
    double aspect = 1;
    if (masterSize.width() >= 1 && masterSize.height() >= 1) {
        aspect = double(masterSize.width()) / masterSize.height();
    } else {
        placement.MasterMissing = true;
        aspect = double(std::max(1, region.width())) / std::max(1, region.height());
    }
    double w = std::max(MinPlateWidth, region.width() / s);
    double h = w / aspect;
    if (h < MinPlateHeight) {
        h = MinPlateHeight;
        w = aspect * MinPlateHeight;
    }
    const double tw = toolbar.width();
    const double th = toolbar.height();
    // Without a work area nothing counts as big and nothing is fitted.
    const bool hasWork = workArea.width() > 0 && workArea.height() > 0;
    placement.Big =
        hasWork && (region.width() >= BigShare * workArea.width() || region.height() >= BigShare * workArea.height());
    const double fit = std::min(((workArea.width() - 40 * s) / s) / w, (((workArea.height() - 52 * s) / s) - th) / h);
    const double factor = hasWork ? std::min(placement.Big ? BigShare : 1.0, fit) : 1.0;
    if (factor > 0.05 && factor < 1) {
        w *= factor;
        h *= factor;
        placement.Factor = factor;
        placement.ScaleLog =
            QStringLiteral("VideoStickerWindow: 选区 %1×%2%3，显示尺寸 %4×（母带仍按原始尺寸解码）")
                .arg(region.width())
                .arg(region.height())
                .arg(placement.Big ? QStringLiteral(" 为大选区，预览缩到工作区中央") : QStringLiteral(" 放不下"),
                     QString::number(factor, 'f', 2));
    }
    placement.PlateWidth = w;
    placement.PlateHeight = h;
    placement.PlateRadius = ComputePlateRadius(w, h, cornerSetting, s);
    placement.ContentWidth = std::max(w, tw);
    placement.WindowWidth = placement.ContentWidth + 2 * SideMargin;
    placement.WindowHeight = h + TopMargin + ToolbarGap + th + BottomMargin;
    QPoint position;
    if (placement.Big) {
        position = QPoint(workArea.x() + (workArea.width() - Round(placement.WindowWidth * s)) / 2,
                          workArea.y() + (workArea.height() - Round(placement.WindowHeight * s)) / 2);
    } else {
        position =
            QPoint(region.x() - Round(s * PlateOffsetX(placement.WindowWidth, w)), region.y() - Round(s * TopMargin));
    }
    placement.Position = ClampIntoWorkArea(position, placement.WindowWidth, placement.WindowHeight, w, tw, s, workArea);
    return placement;
}

QPoint VideoStickerGeometry::ClampIntoWorkArea(QPoint position, double windowWidth, double windowHeight,
                                               double plateWidth, double toolbarWidth, double scale,
                                               const QRect& workArea)
{
    const double s = scale > 0 ? scale : 1.0;
    const int left =
        Round(std::min(PlateOffsetX(windowWidth, plateWidth), windowWidth - SideMargin - toolbarWidth) * s);
    const int right = Round((windowWidth - SideMargin) * s);
    const int top = Round(TopMargin * s);
    const int bottom = Round((windowHeight - BottomMargin) * s);
    const QRect work = workArea.width() > 0 ? workArea : Platform::MonitorHelper::GetWorkAreaUnion();
    const int minX = work.x() - left;
    const int maxX = std::max(minX, work.x() + work.width() - right);
    const int minY = work.y() - top;
    const int maxY = std::max(minY, work.y() + work.height() - bottom);
    return QPoint(std::clamp(position.x(), minX, maxX), std::clamp(position.y(), minY, maxY));
}

} // namespace Ostrane::Windows
