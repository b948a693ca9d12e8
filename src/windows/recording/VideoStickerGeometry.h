#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace Ostrane::Windows {

// Where the preview sticker's plate and window go: sizes in DIP, positions
// and regions in physical pixels, the render scale between them.
struct VideoStickerPlacement
{
    double PlateWidth = 0;
    double PlateHeight = 0;
    double PlateRadius = 0;
    double ContentWidth = 0;
    double WindowWidth = 0;
    double WindowHeight = 0;
    double Factor = 1;
    bool Big = false;
    bool MasterMissing = false;
    QPoint Position;
    // The INFO line of a scaled plate; empty when it kept its size.
    QString ScaleLog;
};

class VideoStickerGeometry
{
public:
    static constexpr double SideMargin = 20;
    static constexpr double TopMargin = 14;
    static constexpr double ToolbarGap = 12;
    static constexpr double BottomMargin = 26;
    static constexpr double MinPlateWidth = 120;
    static constexpr double MinPlateHeight = 90;
    static constexpr double BigShare = 0.85;
    static constexpr double DefaultRadius = 11;

    VideoStickerGeometry() = delete;

    // The region's place for a master of that size (0 when unknown), with a
    // toolbar of that size, in workArea (empty: none stored).
    static VideoStickerPlacement Place(const QRect& region, double scale, QSize masterSize, QSizeF toolbar,
                                       const QRect& workArea, int cornerSetting);
    // Four physical pixels per unit of the setting, at most half the smaller side.
    static double ComputePlateRadius(double width, double height, int cornerSetting, double scale);
    // The window's position kept so that plate and toolbar stay in the work
    // area (the union of all when workArea is empty).
    static QPoint ClampIntoWorkArea(QPoint position, double windowWidth, double windowHeight, double plateWidth,
                                    double toolbarWidth, double scale, const QRect& workArea);
    static double PlateOffsetX(double windowWidth, double plateWidth) { return (windowWidth - plateWidth) / 2; }
    static int Round(double value);
};

} // namespace Ostrane::Windows
