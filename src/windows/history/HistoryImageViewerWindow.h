#pragma once

#include "core/capture/ocr/OcrLineRegion.h"
#include "windows/history/HistoryCardItem.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QAbstractButton;
class QToolButton;

namespace Ostrane::Controls {
class ContinuousBorder;
}

namespace Ostrane::Windows {

class HistoryImageCanvas;

// The one viewer of history pictures: steps through the cards the history
// window showed, turns, zooms and pans, and marks the recognised lines that
// hold the searched words. UI thread only, except PreloadBoxes.
class HistoryImageViewerWindow final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MatchToastMs = 3500;

    // Nothing for an empty list; reuses the open viewer.
    static HistoryImageViewerWindow* ShowFor(const QList<HistoryCardPtr>& cards, int startIndex,
                                             const QString& keyword);
    static HistoryImageViewerWindow* Instance();
    // Warms the box cache for a history picture: stored boxes, else a
    // recognition on the pool. Silent on failure.
    static void PreloadBoxes(const QString& imagePath);
    static QString HistoryIdOfImagePath(const QString& path);
    // "0 B", "512 B", "1.5 KB", "2.0 MB".
    static QString FormatBytes(qint64 bytes);

    HistoryImageViewerWindow();
    ~HistoryImageViewerWindow() override;

    void NavigatePrev();
    void NavigateNext();
    void NavigateTo(int index);
    void RotateBy(int degrees);
    void FitToWindow();
    void SetActualSize();
    void CopyCurrentImage();
    void PinCurrentToSticker();
    void SaveCurrentImageAs();
    void OpenCurrentLocation();

    int CurrentIndex() const { return m_index; }
    int CardCount() const { return static_cast<int>(m_cards.size()); }
    int LoadGeneration() const { return m_generation->load(); }
    const std::optional<QString>& HighlightKeyword() const { return m_keyword; }
    HistoryImageCanvas* Canvas() const { return m_canvas; }
    QString TitleText() const;
    QString MetaText() const;
    QString PageText() const;
    QString MatchText() const;
    bool MatchToastVisible() const;
    bool HighlightToggleVisible() const;
    void SetHighlightToggle(bool checked);

signals:
    // After the keyword boxes of a load were worked out (none included).
    void HighlightApplied(int generation);
    void ToastShown(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildLayout();
    QWidget* BuildTitleBar();
    void RecolourBackground();
    void BuildToolBar();
    void BuildMatchToast();
    void PlaceFloatingPanels();
    void LoadImageFor(const Core::CaptureHistoryItem& record);
    void CheckAndHighlightKeywordAsync(const QString& path, int generation);
    void ApplyHighlightBoxes(const QList<Core::Capture::OcrLineRegion>& boxes, int generation);
    const Core::CaptureHistoryItem* CurrentRecord() const;
    void Toast(const QString& text);

    static inline QPointer<HistoryImageViewerWindow> s_instance;

    QList<HistoryCardPtr> m_cards;
    std::optional<QString> m_keyword;
    int m_index = -1;
    // Shared with recognition tasks, which drop results of older loads.
    std::shared_ptr<std::atomic<int>> m_generation = std::make_shared<std::atomic<int>>(0);
    HistoryImageCanvas* m_canvas = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_meta = nullptr;
    QLabel* m_page = nullptr;
    QLabel* m_matchCount = nullptr;
    Controls::ContinuousBorder* m_toolBar = nullptr;
    Controls::ContinuousBorder* m_matchToast = nullptr;
    QAbstractButton* m_highlight = nullptr;
};

} // namespace Ostrane::Windows
