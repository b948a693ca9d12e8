#pragma once

#include "core/history/CaptureHistorySource.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <memory>

namespace Ostrane::Core {

// One record of the capture history. Immutable: the store replaces a record
// with a changed copy under its lock, so readers on any thread see whole
// values. The search forms are worked out with the text, once.
class CaptureHistoryItem
{
public:
    CaptureHistoryItem() = default;
    CaptureHistoryItem(QString id, QDateTime time, int width, int height, CaptureHistorySource source,
                       QString sourcePath, qint64 bytes, QString text);

    const QString& Id() const { return m_id; }
    // Local wall-clock time, to the millisecond.
    const QDateTime& Time() const { return m_time; }
    // The same instant in milliseconds since the epoch, and the local clock
    // time as "HH:mm:ss": what queries compare.
    qint64 TimeMs() const { return m_timeMs; }
    const QString& ClockText() const { return m_clockText; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    CaptureHistorySource Source() const { return m_source; }
    const QString& SourcePath() const { return m_sourcePath; }
    qint64 Bytes() const { return m_bytes; }
    const QString& Text() const { return m_text; }
    // The text as searches compare it; and that form without spaces, for
    // recognised text with spaces between letters (empty when the text has
    // no space, as it would equal the first).
    const QString& SearchText() const { return m_searchText; }
    const QString& SpacelessSearchText() const { return m_spacelessSearchText; }
    QString SourceDisplayName() const { return CaptureHistorySourceDisplayName(m_source); }

    CaptureHistoryItem WithText(QString text) const;
    CaptureHistoryItem WithImage(int width, int height, qint64 bytes) const;

private:
    void UpdateSearchForms();

    QString m_id;
    QDateTime m_time;
    qint64 m_timeMs = 0;
    QString m_clockText;
    int m_width = 0;
    int m_height = 0;
    CaptureHistorySource m_source = CaptureHistorySource::Save;
    QString m_sourcePath;
    qint64 m_bytes = 0;
    QString m_text;
    QString m_searchText;
    QString m_spacelessSearchText;
};

using CaptureHistoryItemPtr = std::shared_ptr<const CaptureHistoryItem>;

} // namespace Ostrane::Core

Q_DECLARE_METATYPE(Ostrane::Core::CaptureHistoryItemPtr)
