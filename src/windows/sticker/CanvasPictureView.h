#pragma once

#include "windows/sticker/CanvasPicture.h"
#include "windows/sticker/PinSurfacePlan.h"

#include <QBrush>
#include <QList>
#include <QSizeF>

#include <memory>
#include <vector>

class QPainter;

namespace Ostrane::Windows {

// A sticker's canvas board: the pictures in stacking order (the last drawn
// on top and hit first) on the theme's checkerboard. It is painted as a
// layer of the sticker's content view, below the word overlay, so it owns no
// native window. Board DIP have their origin at the board's top-left corner.
class CanvasPictureView
{
public:
    QSizeF BoardSize() const { return m_board; }
    void SetBoardSize(const QSizeF& board) { m_board = board; }

    // None until a theme brush was found; a missing one keeps the old brush.
    const QBrush& Background() const { return m_background; }
    void SetBackground(const QBrush& brush) { m_background = brush; }

    const std::vector<std::unique_ptr<CanvasPicture>>& Pictures() const { return m_pictures; }
    CanvasPicture& Append(std::unique_ptr<CanvasPicture> picture);
    // Takes every picture out (to be disposed later, when no frame can use them).
    std::vector<std::unique_ptr<CanvasPicture>> TakePictures();

    // The topmost picture containing the point (edges included), or null.
    CanvasPicture* Hit(const QPointF& boardDip) const;
    // Moves the picture to the top; false when it was there already.
    bool BringToTop(const CanvasPicture& picture);
    // Keeps every picture reachable on the board.
    void ClampAll();
    // Scales every picture with a new board size (entering again, board zoom).
    void ScaleAll(double kx, double ky);

    // Fills the board with the background and draws each picture's display
    // bitmap stretched into its rectangle; the painter is in board DIP.
    void Render(QPainter& painter) const;

    // The board merged into one bitmap of its exact pixel size; null when it
    // cannot be made.
    QImage Snapshot(double s) const;
    // The characters of all recognised pictures in board px (Id order, line
    // indices continuing); owners gets each character's picture Id.
    CanvasPicture::WordList ProjectWords(double s, QList<int>& owners) const;
    // Whether any picture still waits for its text.
    bool AnyUnrecognised() const;
    // Whether the band starting at firstIndex may claim a point (board px):
    // only where its picture is the topmost one.
    bool BandMayClaim(int firstIndex, const QList<int>& owners, const QPointF& boardPx, double s) const;

    // The pictures for the layered surface, in screen px.
    QList<PinPicture> PinPictures(const QPoint& windowOriginPx, double s) const;

private:
    QSizeF m_board{1, 1};
    QBrush m_background = Qt::NoBrush;
    std::vector<std::unique_ptr<CanvasPicture>> m_pictures;
};

} // namespace Ostrane::Windows
