#pragma once

#include <QDateTime>
#include <QString>

namespace Ostrane::Core {

// Where a direct capture's "Save" writes: never over an earlier capture and
// never outside the save folder, whatever the (possibly synced) template
// and folder say.
class DirectSaveName
{
public:
    DirectSaveName() = delete;

    // The longest file name the file systems take, in bytes.
    static constexpr int MaxNameBytes = 255;
    // Room kept for the "_N" that UniquePath may add ("_" and four digits).
    static constexpr int NumberRoomBytes = 5;

    // The template with every "{yyyyMMdd_HHmmss}" replaced by the local
    // time, path separators and ".." removed, plus ".png". A template that
    // is blank, or leaves nothing after the clean-up, falls back to the
    // default template. Shortened, with room for a number, to fit.
    static QString FileName(const QString& fileNameTemplate, const QDateTime& localTime);

    // stem + tail, the stem cut at a character boundary so that the UTF-8
    // name takes at most MaxNameBytes - reservedBytes.
    static QString FitName(const QString& stem, const QString& tail, int reservedBytes = 0);

    // The folder, or the default save folder when it is blank.
    static QString Folder(const QString& saveDirectory);

    // folder/fileName, or folder/stem_1.ext, stem_2.ext, ... for the first
    // name that does not exist yet; each fitted to MaxNameBytes.
    static QString UniquePath(const QString& folder, const QString& fileName);
    // As UniquePath, but the name is taken by creating the file exclusively,
    // so two writers never get the same one; the file is left empty. Throws
    // std::runtime_error when no file can be created.
    static QString ClaimUniquePath(const QString& folder, const QString& fileName);
};

} // namespace Ostrane::Core
