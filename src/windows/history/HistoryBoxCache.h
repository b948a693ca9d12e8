#pragma once

#include "core/capture/ocr/OcrLineRegion.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

namespace Ostrane::Windows {

// The recognised line boxes of history pictures by image path, for the
// whole process; any thread. A later write for a path replaces the earlier.
class HistoryBoxCache
{
public:
    using Lines = QList<Core::Capture::OcrLineRegion>;

    static HistoryBoxCache& Instance();

    std::optional<Lines> Find(const QString& path) const;
    bool Contains(const QString& path) const;
    void Put(const QString& path, Lines lines);
    void Clear();

private:
    HistoryBoxCache() = default;

    mutable QMutex m_lock;
    QHash<QString, Lines> m_boxes;
};

} // namespace Ostrane::Windows
