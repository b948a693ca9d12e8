#pragma once

#include "services/sticker/CanvasLayout.h"
#include "windows/sticker/CanvasPictureView.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QMimeData;
class QMouseEvent;
class QPainter;
class QWheelEvent;
class QWidget;

namespace Ostrane::Windows {

class LayeredPinSurface;
class StickerWindow;
struct PinFrame;
struct StickerLayer;

// Canvas mode of an image sticker: the sticker's picture becomes the first
// of several pictures on a checkerboard board that fills the sticker. The
// pictures are dragged, zoomed and restacked, the board is resized from its
// corners or zoomed whole, other stickers' Ctrl-drags are dropped onto it,
// and leaving merges the board into the sticker's picture and its history
// record. The pictures stay (hidden) after leaving, so entering again brings
// them back, until the picture is replaced by anything else. Pans and
// resizes run once per frame of the sticker's frame scheduler. UI thread.
class StickerCanvasController
{
public:
    using WordList = CanvasPicture::WordList;

    explicit StickerCanvasController(StickerWindow& sticker);
    ~StickerCanvasController();

    // Once, when the sticker is built: drops, the board's layers and menu.
    void Init();

    bool IsCanvasMode() const;
    const CanvasPictureView* View() const { return m_view.get(); }
    double BoardZoom() const { return m_zoom; }
    QSizeF BaseBoard() const { return m_baseBoard; }

    // ---- modes
    void ToggleCanvasMode();
    // Leaves through a merge; nothing changes when there is no board.
    void ExitCanvasMode();
    // Drops the board and every picture (no merge).
    void DisposeCanvasPictures();
    // Set only while leaving puts the merged picture in.
    bool KeepPicturesOnReplace() const { return m_keepOnReplace; }
    // The board merged at its exact pixel size; null outside canvas mode.
    QImage SnapshotCanvas();
    void RefreshCanvasTheme();
    void ApplyCanvasShadow();
    void UpdateCanvasMenuState();

    // ---- input; true when canvas mode took the event
    bool HandlePressed(QWidget* source, QMouseEvent& event, const QPointF& onWindow);
    bool HandleMoved(QWidget* source, QMouseEvent& event, const QPointF& onWindow);
    bool HandleReleased(QMouseEvent& event, const QPointF& onWindow);
    bool HandleWheel(QWheelEvent& event);
    // False for the annotate key after leaving, so the sticker's own handler
    // starts annotation mode.
    bool HandleKey(QKeyEvent& event);
    void HandleKeyUp(QKeyEvent& event);
    void OnDeactivated();
    // Ends a pan, window drag or resize, applying its last position first.
    void EndCanvasPan();
    // The whole board zoomed by factor about an anchor in window DIP.
    void ZoomCanvasWindow(double factor, const QPointF& anchorDip);

    // ---- drops of another sticker's Ctrl-drag
    bool CanAcceptCanvasDrop(const QMimeData* data, Qt::KeyboardModifiers modifiers) const;
    void OnCanvasDragOver(QDragMoveEvent& event);
    void OnCanvasDrop(QDropEvent& event);

    // ---- layered surface
    bool SetCanvasPinPictures(LayeredPinSurface& surface);
    bool TryBuildCanvasPinFrame(PinFrame& frame, QString& reason);

    // ---- text on the pictures
    // The characters of every picture in board px, each picture recognised
    // once; an empty list when the board changed meanwhile.
    QFuture<WordList> RecognizeCanvasWordsAsync();
    // The picture's recognition (a copy of its bitmap to the shared engine).
    static QFuture<WordList> RecognizeCanvasPictureAsync(const QImage& image);
    void RefreshCanvasTextGeometry();
    void InvalidateCanvasText(bool keepMarks);
    // Whether a line band may claim a point (board px) / two bands may form
    // one row: only within the topmost picture, never across pictures.
    bool CanvasBandAt(int firstIndex, const QPointF& boardPx) const;
    bool CanvasBandsSharePicture(int firstA, int firstB) const;
    const QList<int>& CanvasWordOwners() const { return m_owners; }

    // ---- for tests and the window
    bool IsResizing() const { return m_resizing; }
    bool IsPanning() const { return m_panned != nullptr; }

private:
    QPointF ToBoard(const QPointF& onWindow) const;
    QPointF ScreenPoint(const QMouseEvent& event) const;
    bool InGrip(const QPointF& onWindow) const;
    void Repaint();
    void SyncBoardLayers();
    void UpdateResizeHints(bool ctrlHeld, const std::optional<QPointF>& onWindow);
    void BeginResize(int corner, const QMouseEvent& event);
    void ScheduleResize();
    void ApplyResizeFrame();
    void SchedulePan(const QPointF& board);
    void FlushPan();
    void ApplyCanvasWindowRect(const QRect& rect);
    void ScheduleZoomFrame();
    void ApplyZoomFrame();
    bool EnterCanvasMode();
    void AfterGeometryChange();
    void PaintGrip(QPainter& painter, const StickerLayer& layer) const;
    void PaintResizePoints(QPainter& painter, const StickerLayer& layer) const;
    QRect WorkArea() const;

    StickerWindow& m_sticker;
    std::unique_ptr<CanvasPictureView> m_view;
    bool m_keepOnReplace = false;
    QSizeF m_baseBoard;
    double m_zoom = 1.0;
    int m_nextId = 0;
    QList<int> m_owners;

    // picture pan
    CanvasPicture* m_panned = nullptr;
    QPointF m_panLast;
    QPointF m_panTarget;
    bool m_panPending = false;
    quint64 m_panGeneration = 0;

    // window drag on the grip
    bool m_windowDrag = false;
    QPoint m_dragOriginPx;
    QPointF m_dragPressPx;

    // corner resize
    bool m_resizing = false;
    Services::CanvasLayout::ResizeStart m_resizeStart;
    QPointF m_resizeCurrent;
    quint64 m_resizeGeneration = 0;

    // board zoom by Ctrl+wheel
    double m_pendingZoom = 1.0;
    QPointF m_zoomAnchorDip;
};

} // namespace Ostrane::Windows
