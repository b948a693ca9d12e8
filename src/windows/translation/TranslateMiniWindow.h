#pragma once

#include "controls/SystemMoveGesture.h"
#include "core/settings/AppSettings.h"
#include "core/translation/TranslationConfig.h"
#include "core/translation/TranslationResults.h"

#include <QCoroTask>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>
#include <optional>
#include <stop_token>

class QBoxLayout;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace Ostrane::Core {
class TranslationService;
}

namespace Ostrane::Controls {
class ContinuousBorder;
class StyledButton;
class StyledPath;
class TextBlock;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

class ColumnTextBlock;

// The small translation popup beside the pointer (or the selection): the
// language pair and the engine, a skeleton while it works, then the
// translation above its source, or sentence rows filling in as they stream.
// It copies, retries, closes on a click elsewhere and hands its result to the
// full window on a double click. One popup at a time; a new request refills
// the open one. UI thread only.
class TranslateMiniWindow final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int WindowWidth = 444;
    static constexpr int MaximumHeight = 340;
    // The rows' scroll area, lower once a failure shows below it.
    static constexpr int StreamMaxHeight = 190;
    static constexpr int StreamFailedMaxHeight = 140;
    static constexpr int FadeMs = 160;
    static constexpr int CloseDelayMs = 220;
    static constexpr int DeactivationCheckMs = 200;

    // Refills the open popup, or opens a new one near the anchor (screen px),
    // and starts translating.
    static TranslateMiniWindow* ShowForText(const QString& text, const Core::AppSettings& settings,
                                            const QRect& anchor);
    // The open popup, if any.
    static TranslateMiniWindow* Open();

    ~TranslateMiniWindow() override;

    void setVisible(bool visible) override;

    const QString& SourceText() const { return m_sourceText; }
    const QString& TargetText() const { return m_targetText; }
    const std::optional<Core::TranslationResult>& Result() const { return m_result; }
    int RetryCount() const { return m_retryCount; }
    bool IsClosing() const { return m_closing; }
    bool IsStreaming() const { return m_streaming; }
    bool IsMovedByUser() const { return m_movedByUser; }
    // The target block of each sentence row.
    const QList<Controls::TextBlock*>& TargetRows() const { return m_targetRows; }
    // Whether a context menu of one of the popup's text blocks is open.
    bool IsMenuOpen() const;
    // The rows' scroll area and their stack, built when first asked for:
    // only a streamed run shows them.
    QScrollArea* StreamScroll();
    QWidget* StreamPairs();
    // The skeleton bars, built when first asked for: a popup that cannot
    // translate never shows them.
    QWidget* SkeletonPanel();
    // The translation's column and the copied mark of the footer, built when
    // first asked for: the first view, loading or failed, shows neither.
    Controls::TextBlock* TxtTarget();
    Controls::StyledPath* IconFooter();

    // The named controls of the layout.
    Controls::ContinuousBorder* RootBorder = nullptr;
    Controls::TextBlock* TxtSourceLang = nullptr;
    Controls::TextBlock* TxtTargetLang = nullptr;
    Controls::TextBlock* EngineSep = nullptr;
    Controls::TextBlock* TxtEngine = nullptr;
    Controls::StyledButton* BtnOpenEditor = nullptr;
    Controls::ContinuousBorder* ErrorPanel = nullptr;
    Controls::TextBlock* TxtError = nullptr;
    Controls::StyledButton* BtnRetry = nullptr;
    QWidget* SourceDivider = nullptr;
    Controls::TextBlock* TxtSource = nullptr;
    Controls::TextBlock* TxtFooter = nullptr;

signals:
    // A run has shown its result or its failure.
    void TranslationFinished();
    // The check after a deactivation has run, whether it closed the popup or not.
    void DeactivationChecked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TranslateMiniWindow();

    void BuildLayout();
    // Each part is made in its parent and filled there: what it holds takes
    // the window's font and palette once, not again as the part joins it.
    void BuildHeader(QWidget* parent, QBoxLayout* rows);
    void BuildContent(QWidget* parent, QBoxLayout* rows);
    void BuildFooter(QWidget* parent, QBoxLayout* rows);
    void BuildStreamRows();
    void BuildSkeleton();
    void BuildTarget();
    void BuildFooterIcon();
    // A selectable text of a sentence row, or of the card's column.
    Controls::TextBlock* RowBlock(const QString& text, bool isSource);
    ColumnTextBlock* ColumnBlock(bool isSource, QWidget* parent);
    void SetUpSelectable(Controls::TextBlock* block, const QString& text, bool isSource, bool inRow);
    // Puts a column text in the card's rows at index (-1: last), which ask it
    // only for the lines it shows.
    static void InsertColumnText(QBoxLayout* rows, int index, ColumnTextBlock* block);
    void ShowBlockMenu(Controls::TextBlock* block, bool isSource, const QPoint& at);

    void SetupCommon(const Core::AppSettings& settings, const QRect& anchor);
    void RefreshWith(const QString& text, const Core::AppSettings& settings, const QRect& anchor);
    void OnOpened();
    void ApplyLanguagePair();
    void UpdateEngineBadge();
    void PositionNearAnchor();
    void FitHeight();

    void StartTranslation();
    static QCoro::Task<void> TranslateAsync(QPointer<TranslateMiniWindow> self,
                                            std::shared_ptr<Core::TranslationService> service, QString text,
                                            QString from, QString to, bool streamMode, std::stop_source run);
    void ApplyResult(const Core::TextTranslationResult& result, double seconds, const std::stop_token& run);
    void ApplyException(const QString& message, const std::stop_token& run);
    void CancelRun();
    void PrepareStreamRows(const QStringList& sources);
    void ShowDocumentStream(const Core::TextTranslationResult& partial);
    void SetLoading();
    void ShowResult();
    void ShowError(const QString& code, const QString& message);
    void UpdateFooter();

    void CopyTarget();
    void CopySource();
    void CopyText(const QString& text, const QString& label);
    bool OnKey(QKeyEvent* event);
    void OnDeactivated();
    bool IsPointerInside() const;
    void FadeOutAndClose();
    void OpenEditor();
    void OnRetryClick();
    void SetOpacity(double opacity);
    // Fades where a compositor blends the window, else sets the opacity.
    void FadeTo(double opacity, bool composited);

    Core::AppSettings m_settings;
    Core::TranslationConfig m_config;
    QString m_sourceText;
    QString m_targetText;
    QString m_engineName;
    QString m_fromLanguage = QStringLiteral("auto");
    QString m_toLanguage = QStringLiteral("zh");
    QString m_detectedLanguage;
    std::optional<Core::TranslationResult> m_result;
    std::optional<std::stop_source> m_run;
    QString m_copiedLabel = QStringLiteral("译文");
    QList<Controls::TextBlock*> m_targetRows;
    QList<Controls::TextBlock*> m_rowBlocks;
    QString m_streamText;
    QList<Core::TranslationSourceSpan> m_spans;
    QRect m_anchor;
    std::optional<QPoint> m_cursor;
    int m_rowsDone = 0;
    int m_retryCount = 0;
    bool m_closing = false;
    Controls::SystemMoveGesture m_cardMove;
    bool m_movedByUser = false;
    bool m_pointerInside = false;
    bool m_wasActivated = false;
    bool m_copied = false;
    bool m_streamMode = false;
    bool m_streaming = false;
    bool m_opened = false;
    bool m_shown = false;
    // Whether a compositor ran as the popup was made.
    bool m_composited = false;
    // Whether the last placement's logical position is its physical one.
    bool m_placedExactly = false;

    QBoxLayout* m_contentRows = nullptr;
    QBoxLayout* m_footerRow = nullptr;
    ColumnTextBlock* m_target = nullptr;
    Controls::StyledPath* m_footerIcon = nullptr;
    QWidget* m_skeleton = nullptr;
    QScrollArea* m_streamScroll = nullptr;
    QWidget* m_streamPairs = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QPointer<QMenu> m_menu;
};

} // namespace Ostrane::Windows
