#pragma once

#include "core/history/CaptureHistoryItem.h"
#include "core/history/HistoryQuery.h"
#include "themes/ThemeVariant.h"
#include "windows/history/HistoryCardItem.h"
#include "windows/history/HistoryHitSpans.h"

#include <QBrush>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace Ostrane::Controls {
class ContinuousBorder;
}

namespace Ostrane::Windows {

class HistoryCardDelegate;
class HistoryCardModel;
class HistoryCardView;
class HistoryMarkedLabel;

// The one capture-history window: every record as a card in a wrapping
// grid that follows the store live, narrowed by type filters and the
// history query language, with a detail pane and the actions on a record.
// UI thread only, except ShowHistory.
class CaptureHistoryWindow final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MinWidth = 780;
    static constexpr int MinHeight = 520;
    static constexpr int DefaultWidth = 1000;
    static constexpr int DefaultHeight = 680;
    static constexpr int MergeDelayMs = 250;
    static constexpr int ToastMs = 1800;
    static constexpr int SizeSaveDelayMs = 500;

    enum class Filter
    {
        All,
        Capture,
        Sticker,
        LongScroll,
    };

    using Clock = std::function<QDateTime()>;
    // Runs fn on the UI thread after ms, unless context was deleted first.
    using Scheduler = std::function<void(int ms, QObject* context, std::function<void()> fn)>;

    // What the window takes from outside; an empty member takes its default
    // (the local clock, Qt timers, no settings window).
    struct Environment
    {
        Clock Now;
        Scheduler Schedule;
        std::function<void()> OpenSettings;
    };

    // From any thread: reloads and raises the open window, else opens one.
    static void ShowHistory();
    static CaptureHistoryWindow* Instance();
    // For the windows ShowHistory opens.
    static void SetEnvironment(Environment environment);
    // "0 KB", "2 KB", "1.0 MB", "1.00 GB".
    static QString FormatBytes(qint64 bytes);

    explicit CaptureHistoryWindow(Environment environment = {});
    ~CaptureHistoryWindow() override;

    void ReloadHistory();
    void QueueMergeFromStore();
    void MergeFromStore();
    void ApplyFilter();
    void SetFilter(Filter filter);
    void UpdateEmptyState();
    void UpdateStatusBar();
    void UpdateDetailPane();

    void SelectItem(const HistoryCardPtr& card);
    bool MoveSelection(bool backwards);
    // The card's rectangle in the grid's viewport; empty when not shown.
    QRect FindCardHost(const HistoryCardItem* card) const;
    void ScrollCardIntoView(const HistoryCardItem* card);
    void OpenViewer(const HistoryCardPtr& card);

    void CopyCurrent();
    void StickerCurrent();
    void SaveAsCurrent();
    void OpenLocationCurrent();
    void DeleteCurrent();
    void ClearAllHistory();
    void ShowToast(const QString& text);

    const QList<HistoryCardPtr>& AllCards() const { return m_allCards; }
    const QList<HistoryCardPtr>& VisibleCards() const;
    const HistoryCardPtr& SelectedCard() const { return m_selected; }
    const Core::HistoryQuery& CurrentQuery() const { return m_query; }
    QLineEdit* SearchBox() const { return m_search; }
    HistoryCardView* CardView() const { return m_view; }
    HistoryCardDelegate* CardDelegate() const { return m_delegate; }
    int MergeCount() const { return m_mergeCount; }
    int PendingThumbnailLoads() const { return m_pendingLoads; }
    bool IsClosed() const { return m_closed; }

signals:
    // Every thumbnail list started so far has finished.
    void ThumbnailsLoaded();
    void ToastShown(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static void ShowHistoryCore();

    // Layout, one function per row.
    void BuildLayout();
    QWidget* BuildTitleBar();
    QWidget* BuildToolRow();
    QWidget* BuildCardArea();
    QWidget* BuildEmptyState(QWidget* parent);
    QWidget* BuildDetailPane();
    QWidget* BuildStatusBar();
    void BuildToast(QWidget* parent);
    void PlaceToast();

    void OnSearchTextChanged();
    bool OnSearchKeyDown(QKeyEvent* event);
    void OnSearchClearClick();
    bool OnCardPointerPressed(QMouseEvent* event, bool doubleClick);
    void OnCardContextMenu(const QPoint& pos);
    void OnFilterChanged();
    void OnHistoryItemUpdated(const Core::CaptureHistoryItemPtr& item);
    void OnWindowSizeChanged();
    void SaveCurrentWindowSize();
    void EnsureWindowSizeWithinScreen();
    // The stock widgets' palettes and the icons drawn in theme colours.
    void RecolourStockWidgets();

    bool MatchesFilter(Core::CaptureHistorySource source) const;
    std::optional<QBrush> TryResolveMarkBrush();
    QList<HitSpan> MarkSpans(const QString& text);
    void DisposeCardThumbnails();
    void LoadThumbnailsAsync(QList<HistoryCardPtr> cards);
    void LoadNextThumbnail(std::shared_ptr<QList<HistoryCardPtr>> queue);
    void FinishThumbnailList();
    void ReloadSingleCardAsync(const HistoryCardPtr& card);
    void RestoreScrollOffset(int offset);
    void ClearSelectionIfHidden();
    void PreloadBoxesOf(const HistoryCardItem& card);
    // The selected record's image, or none after "图片文件已丢失" and a reload.
    std::optional<QString> SelectedImageOrReload();
    // Runs an action on the selected card; a failure is logged and toasted.
    void RunOnSelected(const QString& failureLog, const QString& failureToast, const std::function<void()>& action);
    QDateTime Now() const;
    void Schedule(int ms, std::function<void()> fn);

    static inline QPointer<CaptureHistoryWindow> s_instance;

    Environment m_env;
    QList<HistoryCardPtr> m_allCards;
    HistoryCardPtr m_selected;
    Core::HistoryQuery m_query = Core::HistoryQuery::EmptyQuery();
    std::optional<QString> m_lastHighlightTerm;
    bool m_lastQueryWasTime = false;
    bool m_mergeQueued = false;
    bool m_closed = false;
    bool m_loaded = false;
    int m_mergeCount = 0;
    int m_pendingLoads = 0;
    int m_toastSequence = 0;
    int m_sizeSaveSequence = 0;
    bool m_markBrushMissing = false;
    std::optional<std::pair<Themes::ThemeVariant, QBrush>> m_markBrushCache;

    HistoryCardModel* m_model = nullptr;
    HistoryCardView* m_view = nullptr;
    HistoryCardDelegate* m_delegate = nullptr;
    QLineEdit* m_search = nullptr;
    QAction* m_searchIcon = nullptr;
    QAction* m_searchClear = nullptr;
    QButtonGroup* m_filters = nullptr;
    QAbstractButton* m_filterAll = nullptr;
    QAbstractButton* m_filterCapture = nullptr;
    QAbstractButton* m_filterSticker = nullptr;
    QAbstractButton* m_filterLong = nullptr;
    QWidget* m_cardArea = nullptr;
    // Fills the card area while no card shows; holds PnlEmptyState.
    QWidget* m_emptyHost = nullptr;
    QWidget* m_emptyState = nullptr;
    QLabel* m_emptyIcon = nullptr;
    QLabel* m_emptyTitle = nullptr;
    HistoryMarkedLabel* m_emptyHint = nullptr;
    QAbstractButton* m_emptyOpenSettings = nullptr;
    QAbstractButton* m_emptyClearSearch = nullptr;
    QWidget* m_sepDetail = nullptr;
    QWidget* m_detail = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_detailTime = nullptr;
    QLabel* m_detailSize = nullptr;
    QLabel* m_detailSource = nullptr;
    QLabel* m_detailBytes = nullptr;
    QWidget* m_rowDetailPath = nullptr;
    QLabel* m_detailPath = nullptr;
    QLabel* m_detailTextMeta = nullptr;
    HistoryMarkedLabel* m_detailText = nullptr;
    QLabel* m_statusCount = nullptr;
    QWidget* m_statusHitPanel = nullptr;
    QLabel* m_statusHit = nullptr;
    QLabel* m_statusUsage = nullptr;
    QLabel* m_statusHint = nullptr;
    Controls::ContinuousBorder* m_toast = nullptr;
    QLabel* m_toastText = nullptr;
};

} // namespace Ostrane::Windows
