#pragma once

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace Ostrane::Windows {

class StickerWindow;

// A sticker's picture leaving it: to the clipboard, to a file the user picks
// and, for a Ctrl-drag, to a PNG in the private drag-out folder. All three
// take the export picture: the annotation composite, else the source
// picture, else the rendering of a text sticker, with the image marks burnt
// in. The sticker's own picture is only read. UI thread.
class StickerExportController
{
public:
    // The export picture and where it came from.
    struct Export
    {
        QImage Picture;
        bool Annotated = false;
        // Whether the clipboard keeps alpha; none for a text rendering.
        bool Transparent = false;
    };
    using ChosenPath = std::function<void(const QString&)>;
    // (window, title, suggested name, filter, chosen): opens the picker and
    // returns; chosen gets the path, or never runs when cancelled.
    using FilePicker = std::function<void(QWidget*, const QString&, const QString&, const QString&, const ChosenPath&)>;
    using Clock = std::function<QDateTime()>;

    explicit StickerExportController(StickerWindow& sticker);

    // Throws std::runtime_error("文本贴图快照不可用") when a text sticker
    // has no rendering.
    Export BuildExportPicture();
    void OnCopyImageClick();
    // Opens the picker; the picture is saved once a path is chosen, unless
    // the sticker closed meanwhile.
    void OnSaveImageClick();
    void SaveTo(const QString& path);
    // The export picture as a new PNG in the drag-out folder; none on failure.
    std::optional<QString> CreateTemporaryExportFile();

    // "Tamrix/DragDrop" in the private per-user temporary folder; empty when
    // that folder is not ours alone.
    static QString DragOutFolder();
    // Drag-out files older than a day go; the rest stay.
    static void CleanOldDragDropTempFiles(const QString& folder, const QDateTime& now);
    static QString DragOutFileName(const QDateTime& now);

    // An empty picker restores the file dialog.
    static void SetFilePicker(FilePicker picker);
    static void SetClock(Clock clock);
    static QDateTime Now();

    // The sticker whose drag-out runs and its file, one for the process.
    static StickerWindow* DragOutSource();
    static QString DragOutPath();
    static void SetDragOut(StickerWindow* source, const QString& path);
    static void ClearDragOutIf(StickerWindow* source);

private:
    StickerWindow& m_sticker;
};

} // namespace Ostrane::Windows
