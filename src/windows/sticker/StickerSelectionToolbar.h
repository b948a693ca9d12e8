#pragma once

#include "windows/sticker/StickerSelRange.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace Ostrane::Windows {

class StickerWindow;

// The floating bar under a selection, recognised characters of an image
// sticker or ranges of a text sticker's text: copy, the three marks and
// translate. It remembers the selection it was placed for, so a
// click still acts after the live selection is gone. A child of the sticker
// window; UI thread.
class StickerSelectionToolbar final : public QWidget
{
    Q_OBJECT

public:
    explicit StickerSelectionToolbar(StickerWindow& sticker);

    // Posted at background priority after a release.
    void ScheduleUpdate();
    void UpdatePosition();
    void HideToolbar();
    bool IsShown() const { return m_shown; }
    const QList<int>& SnapshotWordIndices() const { return m_wordIndices; }
    const QList<StickerSelRange>& SnapshotRanges() const { return m_ranges; }
    // The text-sticker selection was cleared.
    void ForgetSnapshotRanges() { m_ranges.clear(); }

    void OnCopyClick();
    void OnMarkClick(const QString& kind);
    void OnTranslateClick();

private:
    StickerWindow& m_sticker;
    void PlaceAndShow(const QList<QRectF>& rects);
    QList<int> ResolveWordIndicesForAction();
    QList<StickerSelRange> ResolveRangesForAction() const;

    bool m_shown = false;
    QList<StickerSelRange> m_ranges;
    QList<int> m_wordIndices;
    QString m_wordText;
};

} // namespace Ostrane::Windows
