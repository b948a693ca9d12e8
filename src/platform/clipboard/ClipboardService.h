#pragma once

#include <QFuture>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace Ostrane::Core {

// The clipboard of every feature: images and text onto it, images, text and
// HTML back. Image writes never block the caller and run one at a time, in
// order, on a pool thread; a newer image or text write supersedes an image
// write not yet written, and an image write never overwrites what another
// program copied after the request. Reads give a value or nothing and never
// raise. Every final clipboard write runs on the UI thread (Win32Clipboard),
// which keeps image and text writes from interleaving.
class ClipboardService
{
public:
    ClipboardService() = delete;

    // True when the image was written, false when superseded or refused.
    // preserveAlpha: true writes the alpha form of "image/bmp" (straight alpha)
    // and "image/png" with alpha; false the opaque forms; absent decides by
    // HasSemiTransparentPixels. A null image fails the future with
    // std::invalid_argument("bitmap"). The write itself needs the UI thread:
    // never block it waiting for the future.
    static QFuture<bool> SetImageAsyncCore(const QImage& bitmap, std::optional<bool> preserveAlpha = std::nullopt);
    // Synchronous, on the caller's thread; raises the raw layer's error after logging it.
    static void SetText(const QString& text);

    // A Format_ARGB32 image from "image/png", else "image/bmp"; null for none.
    static QImage TryGetImage();
    // The first image file of a copied file list, loaded into memory; null for none.
    static QImage TryGetImageFromClipboardFile();
    static std::optional<QString> TryGetText();
    static std::optional<QString> TryGetHtml();

    // A Format_ARGB32 copy that shares nothing with its source.
    static QImage DetachPixels(const QImage& image);
    // Whether a sample of about 64 x 64 points plus the border has alpha below 250.
    static bool HasSemiTransparentPixels(const QImage& bitmap);

    // Whether the last image this service wrote carried alpha.
    static bool LastImageHadAlpha();
    static const QStringList& ImageFileExtensions();
};

} // namespace Ostrane::Core
