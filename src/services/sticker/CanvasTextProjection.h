#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <algorithm>

namespace Ostrane::Services {

// One picture of a canvas as its text sees it. Region is the recogniser's
// per-character record (Text, LineIndex and the float box X, Y, Width,
// Height, in the picture's bitmap pixels).
template<typename Region> struct CanvasTextPicture
{
    int Id = 0;
    QRectF Rect;                          // board DIP
    QSize Bitmap;                         // the picture's own pixel size
    const QList<Region>* Words = nullptr; // null: not recognised yet
};

// The characters of all pictures of a canvas as one list in board pixels
// (board DIP times s), so the sticker's text model can treat them like the
// text of a single image, and the rules that keep the pictures' text apart.
class CanvasTextProjection
{
public:
    CanvasTextProjection() = delete;

    // Pictures in Id order; unrecognised ones are skipped. Line indices
    // continue across pictures (a picture's lines in the order they first
    // occur), so lines of two pictures never share one. owners gets the Id
    // of the picture of every character.
    template<typename Region>
    static QList<Region> Project(QList<CanvasTextPicture<Region>> pictures, double s, QList<int>& owners);

    // Whether a line band whose first character is firstIndex may claim a
    // point (board px): only when its picture is the topmost one there, so
    // text covered by another picture cannot be claimed through it. stack:
    // the pictures' Ids and rectangles (board DIP), last on top.
    struct StackEntry
    {
        int Id = 0;
        QRectF Rect;
    };
    static bool BandMayClaim(int firstIndex, const QList<int>& owners, const QPointF& boardPx, double s,
                             const QSizeF& board, const QList<StackEntry>& stack);

    // Whether two bands may form one row: not when they come from different
    // pictures. A band without characters (index -1) or one the owner list
    // does not know sets no limit.
    static bool BandsSharePicture(int firstA, int firstB, const QList<int>& owners);
};

template<typename Region>
QList<Region> CanvasTextProjection::Project(QList<CanvasTextPicture<Region>> pictures, double s, QList<int>& owners)
{
    owners.clear();
    std::stable_sort(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) { return a.Id < b.Id; });
    QList<Region> result;
    int nextLine = 0;
    for (const CanvasTextPicture<Region>& picture : pictures) {
        if (!picture.Words || picture.Bitmap.width() <= 0 || picture.Bitmap.height() <= 0)
            continue;
        const double fx = picture.Rect.width() * s / picture.Bitmap.width();
        const double fy = picture.Rect.height() * s / picture.Bitmap.height();
        QHash<int, int> lines;
        for (const Region& c : *picture.Words) {
            auto line = lines.constFind(c.LineIndex);
            if (line == lines.constEnd())
                line = lines.insert(c.LineIndex, nextLine++);
            Region r = c;
            r.LineIndex = *line;
            r.X = float(s * picture.Rect.x() + c.X * fx);
            r.Y = float(s * picture.Rect.y() + c.Y * fy);
            r.Width = float(c.Width * fx);
            r.Height = float(c.Height * fy);
            result.append(std::move(r));
            owners.append(picture.Id);
        }
    }
    return result;
}

} // namespace Ostrane::Services
