#pragma once

#include <QString>

#include <Qt>

class QMimeData;
class QObject;

namespace Ostrane::Services {

// Whether a sticker takes a drop onto its canvas: only another open
// sticker's running Ctrl-drag export, with Ctrl still held and the export's
// own file among the dragged names. Files from anywhere else are refused.
class CanvasDropRule
{
public:
    CanvasDropRule() = delete;

    // What the target sticker is doing.
    struct Target
    {
        const QObject* Sticker = nullptr;
        bool Locked = false;
        bool ClickThrough = false;
        bool ResizingBoard = false;
        bool CutOutRunning = false;
        bool TranslationRunning = false;
        bool HasSourceImage = false;
        bool TextSticker = false;
        bool ColorSticker = false;
        bool ThumbnailOrTransition = false;
    };

    // The process's running drag-out.
    struct DragOut
    {
        const QObject* Source = nullptr;
        bool SourceClosed = false;
        QString Path;
    };

    // Paths are compared exactly: two Linux paths that differ in case are
    // different files.
    static bool CanAccept(const Target& target, const DragOut& dragOut, const QMimeData* data,
                          Qt::KeyboardModifiers modifiers);
    // Whether the dragged data names the file.
    static bool OffersFile(const QMimeData* data, const QString& path);
};

} // namespace Ostrane::Services
