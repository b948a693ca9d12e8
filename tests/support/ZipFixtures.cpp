#include "support/ZipFixtures.h"

#include <QFile>

#include <zip.h>

namespace Tamrix::Test {

bool WriteZip(const QString& path, const QList<ZipEntrySpec>& entries, bool stored)
{
    QFile::remove(path);
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    // libzip reads buffers at close: keep them until then.
    QList<QByteArray> kept;
    kept.reserve(entries.size());
    for (const ZipEntrySpec& entry : entries) {
        zip_source_t* source = nullptr;
        if (!entry.SourceFile.isEmpty()) {
            source = zip_source_file(archive, QFile::encodeName(entry.SourceFile).constData(), 0, -1);
        } else {
            kept.append(entry.Data);
            source = zip_source_buffer(archive, kept.constLast().constData(),
                                       static_cast<zip_uint64_t>(kept.constLast().size()), 0);
        }
        if (!source) {
            zip_discard(archive);
            return false;
        }
        const zip_int64_t index = zip_file_add(archive, entry.Name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        const auto at = static_cast<zip_uint64_t>(index);
        if (stored && zip_set_file_compression(archive, at, ZIP_CM_STORE, 0) != 0) {
            zip_discard(archive);
            return false;
        }
        const zip_uint8_t system = entry.UnixMode ? ZIP_OPSYS_UNIX : ZIP_OPSYS_DOS;
        const zip_uint32_t attributes = entry.UnixMode ? ((0100000u | *entry.UnixMode) << 16) : 0;
        if (zip_file_set_external_attributes(archive, at, 0, system, attributes) != 0) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

} // namespace Tamrix::Test
