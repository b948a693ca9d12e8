#pragma once

#include <QString>
#include <QStringList>

namespace Ostrane::App {

// Native libraries packed into the program as gzip data in Qt resources
// (":/Tamrix.Native." + file name), extracted into the settings directory's
// "native" folder and loaded from there. Each file is packed under its
// soname: once loaded by path, later loads by that name find the copy.
//
// This build packs none: Debian provides every native library it links, and
// ONNX Runtime is a downloadable component with its own folder.
class EmbeddedNativeLoader
{
public:
    static inline const QString ResourcePrefix = QStringLiteral("Tamrix.Native.");

    EmbeddedNativeLoader() = delete;

    // First thing in the main instance: the packed lists below. Runs once per
    // process (later calls return at once) and never throws.
    static void Initialize();
    // The same with given lists: the files to extract in order, and those of
    // them to load at once.
    static void Initialize(const QStringList& fileNames, const QStringList& preloaded);

    // The packed files in extraction order, and the ones loaded at start.
    static QStringList CombineFileNames();
    static QStringList PreloadedFileNames();

    // The settings directory + "/native".
    static QString DefaultFolder();
    // Set by Initialize; empty before.
    static QString ExtractionFolder();
    static QString ResourcePath(const QString& fileName);

    // Writes each packed file that needs it into folder (made only when some
    // file is packed) and returns the paths present afterwards. Each file is
    // replaced atomically: a running process that maps the old copy keeps it.
    static QStringList ExtractAll(const QStringList& fileNames, const QString& folder);
    // The target is missing, older than the running executable, or of
    // another size than the resource unpacks to; true when that cannot be told.
    static bool NeedsRefresh(const QString& resourcePath, const QString& target);

    // Loads the extracted file (RTLD_NOW | RTLD_GLOBAL). When a library of
    // that soname is loaded from elsewhere already, that one stays in use:
    // logged, and its handle returned. Null when there is nothing to load.
    static void* PreLoadFromDisk(const QString& fileName);
    // Code that loads a native library by name asks here first: the handle
    // of the copy in the extraction folder, or null for the normal search.
    // A name without ".so" is looked for with ".so" appended.
    static void* ResolveDllImport(const QString& libraryName);
};

} // namespace Ostrane::App
