#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace Ostrane::Windows {

class StickerWindow;

// The floating bar under a character selection of an image sticker: copy
// and the three marks. It remembers the selection it was placed for, so a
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

    void OnCopyClick();
    void OnMarkClick(const QString& kind);

private:
    StickerWindow& m_sticker;
    bool m_shown = false;
    QList<int> m_wordIndices;
    QString m_wordText;
};

} // namespace Ostrane::Windows
