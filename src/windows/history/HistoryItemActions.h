#pragma once

#include "core/history/CaptureHistoryItem.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace Ostrane::Windows {

class StickerWindow;

// What the history window and the image viewer do with one record: find
// its files, save it elsewhere, pin it as a sticker. UI thread only.
class HistoryItemActions
{
public:
    struct SaveFileRequest
    {
        QString Title;
        QString SuggestedName;
        QString DefaultSuffix;
        // Name filters as the file dialog takes them ("PNG 图片 (*.png)").
        QStringList Filters;
    };
    using ChosenPath = std::function<void(const QString& path)>;
    // Opens the picker and returns; chosen gets the path, or never runs when
    // cancelled.
    using SaveFilePicker =
        std::function<void(QWidget* parent, const SaveFileRequest& request, const ChosenPath& chosen)>;

    enum class PinOutcome
    {
        // An open sticker of this record (or of the same pixels) came forward.
        Revealed,
        ImageMissing,
        LoadFailed,
        Pinned,
    };

    struct PinOptions
    {
        // Also look for an open sticker with identical pixels.
        bool RevealSameImage = false;
        // With a reason the dedup hit is revealed with the dedup's own toast;
        // without one it is only brought forward.
        std::optional<QString> RevealReason;
    };

    HistoryItemActions() = delete;

    static std::optional<QString> FullImagePath(const QString& id);
    // The record's original file when it still exists, else its history image.
    static std::optional<QString> ResolveRevealPath(const Core::CaptureHistoryItem& item);

    // Writes the history image to target, replacing it. A PNG target gets
    // the file's bytes when the file is a PNG; anything else is decoded and
    // encoded by the target's extension, without capture metadata. Throws
    // std::runtime_error on failure.
    static void SaveImageFile(const QString& source, const QString& target);

    // The platform's save dialog unless a picker was installed. The dialog
    // is a child of parent left to the event loop: a parent closed meanwhile
    // takes it along and nothing is chosen.
    static void PickSaveFile(QWidget* parent, const SaveFileRequest& request, const ChosenPath& chosen);
    static void SetSaveFilePicker(SaveFilePicker picker);

    // Shows the record as a sticker tied to its history id, so it is not
    // recorded again; an open sticker of the record comes forward instead.
    static PinOutcome PinAsSticker(const Core::CaptureHistoryItem& item, const PinOptions& options);
};

} // namespace Ostrane::Windows
