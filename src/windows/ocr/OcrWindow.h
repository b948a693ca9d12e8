#pragma once

#include "controls/AnchoredPopup.h"
#include "controls/FlyoutPresenter.h"
#include "core/ai/AiReflowDecision.h"
#include "core/ai/AiReflowInputLine.h"
#include "core/capture/ocr/OcrResultBox.h"
#include "core/capture/ocr/OcrResultData.h"
#include "core/reflow/OcrTextOps.h"
#include "core/reflow/ReflowDecisionConverter.h"
#include "themes/CornerRadius.h"
#include "windows/ocr/StashedLineState.h"

#include <QBrush>
#include <QDateTime>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QGraphicsOpacityEffect;
class QGridLayout;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QScrollArea;
class QWheelEvent;
class QMouseEvent;
class QVBoxLayout;

namespace Ostrane::Controls {
class ContinuousBorder;
class CrossBlockSelectionController;
class ListReorderBehavior;
class OcrHighlightOverlay;
class ScaledImage;
class SelectableDocumentBlock;
class StyledButton;
class TextBlock;
} // namespace Ostrane::Controls

namespace Ostrane::Themes {
struct MenuItemHint;
} // namespace Ostrane::Themes

namespace Ostrane::Windows {

class OcrLineCard;
class OcrLineCardRows;
class OcrLineItem;
class ReflowDocTextBlock;
class ReflowProgressBar;
class StyledEllipse;
enum class LineDropState;

// The one text-recognition result window: the recognised image beside the
// recognised lines, the engine and time badges, the tool bar, the status
// counters and the toast line. A new result replaces the content of the open
// window. Everything but ShowResult runs on the UI thread.
class OcrWindow final : public QWidget
{
    Q_OBJECT

public:
    using Lines = std::optional<QList<Core::Capture::OcrResultBox>>;

    // What an export asks of the save dialog.
    struct SaveFileRequest
    {
        QString Title;
        QString SuggestedName;
        QString DefaultSuffix;
        // One file type, such as "纯文本文件 (*.txt)".
        QString Filter;
    };
    // Calls chosen with the path the user picked; never when cancelled.
    using SaveFilePicker = std::function<void(QWidget* parent, const SaveFileRequest& request,
                                              std::function<void(const QString&)> chosen)>;

    // What the window takes from outside; tests replace parts of it.
    struct Environment
    {
        // A copy of the recognised picture to show; may throw.
        std::function<QImage(const QImage&)> ToUiBitmap;
        // The program's icon for a dark or light look; may throw.
        std::function<QIcon(bool dark)> AppIcon;
        // Runs done after ms on the UI thread, unless context is gone.
        std::function<void(int ms, QObject* context, std::function<void()> done)> Delay;
        // The save dialog of the exports, left open on the event loop.
        SaveFilePicker PickSaveFile;
        // The clock of the guard that keeps the text tool bar after a menu closed.
        std::function<QDateTime()> UtcNow;
        // A monotonic clock in milliseconds: the reflow's stopwatch and its ticks.
        std::function<qint64()> MonotonicMs;
        // Calls tick every intervalMs on the UI thread until the returned
        // stop is called or context is gone.
        std::function<std::function<void()>(int intervalMs, QObject* context, std::function<void()> tick)> StartTicks;
    };
    static Environment DefaultEnvironment();
    static void SetEnvironment(Environment environment);

    static constexpr int ToastMilliseconds = 1800;
    // The grow menu's pointer: its box, and the square that holds it turned.
    static constexpr double GrowStemBox = 10;
    static constexpr int GrowStemSpan = 16;

    // One variant of a text operation: a quote, bracket or punctuation style.
    struct StyleOp
    {
        // The full title, used in toasts and menus.
        QString Name;
        // The chip's text: the style name, two spaces and a sample.
        QString Label;
        Core::TextOp Op;
    };
    // An entry of the text-tool menus: a direct operation or a choice of styles.
    struct TextOpMeta
    {
        QString Label;
        QString Hint;
        QString Badge;
        // 24 x 24 path data of the context menu's icon.
        QString Icon;
        Core::TextOp DirectOp;
        QList<StyleOp> Styles;
    };
    // The clean-up ("清除") and proofreading ("校对") menus, in menu order.
    static const QList<TextOpMeta>& ClearOps();
    static const QList<TextOpMeta>& ProofOps();

    // A flyout: an anchored popup whose content is a FlyoutPresenter that
    // its user styles through ConfigurePresenter. A press outside it on the
    // window closes it, and once closed it is gone.
    class StyledFlyout : public Controls::AnchoredPopup
    {
    public:
        explicit StyledFlyout(QWidget* parent);
        std::function<void(Controls::FlyoutPresenter* presenter)> ConfigurePresenter;
        // The presenter, created and styled on first use.
        Controls::FlyoutPresenter* Surface();
        // Opens with the presenter's top-left corner at offset from the
        // target's bottom-left corner.
        void OpenBelow(QWidget* target, QPointF offset);
        void Dismiss() { Close(); }

    private:
        Controls::FlyoutPresenter* m_presenter = nullptr;
    };

    // Brushes and radii of the window's code-built visuals by key.
    QBrush ResBrush(const QString& key) const;
    // The resource key ResBrush resolves key through, for controls that
    // follow the theme by key.
    QString ResBrushKey(const QString& key) const;
    Controls::CornerRadius ResRadius(const QString& key) const;

    OcrWindow(const QString& text, const QImage& bitmap, const Lines& lines, double seconds);
    ~OcrWindow() override;

    // Any thread: on the UI thread at once, else posted at Default priority.
    // The window keeps its own copy of the bitmap.
    static void ShowResult(const QString& text, const QImage& bitmap, const Lines& lines, double seconds);
    static void ShowResult(const Core::Capture::OcrResultData& result, const QImage& bitmap, double seconds);
    static OcrWindow* CurrentInstance();

    // Loads a result: a full reset of content, comparison and reflow.
    void SetContent(const QString& text, const QImage& bitmap, const Lines& lines, double seconds);
    // The newest message shows for its own ToastMilliseconds.
    void ShowToast(const QString& message);
    void RefreshStatusBar();
    // Delete or F2 on the selected card; false when refused.
    bool TryHandleLineShortcut(int key);

    // Card operations.
    void SelectLine(OcrLineItem* item, bool scrollIntoView);
    void ClearSelection();
    void EnterLineEdit(OcrLineItem* item);
    void DeleteLine(OcrLineItem* item);
    void ReIndexLines();
    // The smaller index's text first; blank texts are dropped.
    static QString MergeLineText(const OcrLineItem& a, const OcrLineItem& b);
    static QString MergeTexts(const QString& first, const QString& second);
    // Where a drop lands for the pointer at ratio (0 top .. 1 bottom) of the target.
    static LineDropState DropStateAt(double ratio);
    // The new position of a card moved from from onto the card at to.
    static int MoveDestination(int from, int to, bool afterTarget);
    void FocusLineEditBox(OcrLineItem* item);
    void EndLineDrag();
    // point in window coordinates.
    void UpdateDragDropTarget(const QPointF& point);
    OcrLineCard* CardOf(const OcrLineItem* item) const;

    // Image pane.
    void ApplyAdaptiveLayout();
    // The line list's view height at the window's size, before the window
    // is first laid out: the body below the bars, its text share, less the
    // pane's head.
    int ExpectedListViewHeight() const;
    double ComputeFitScale() const;
    // The zoom that fits image into viewport with a margin of 26 around it.
    static double FitScale(const QSizeF& viewport, const QSize& image);
    void ApplyFitScale();
    void ApplyScale(double scale);
    void SyncEditedIndicesToOverlay();

    // Text modes and the comparison with the first recognition.
    void ApplyTextMode(bool merged);
    // Reads the merged text box back into cards when it changed.
    void SyncMergedTextIfActive();
    // One card per line of text, matched to the first recognition by position.
    void RebuildLineItemsFromText(const QString& text);
    void UpdateLineToolsGroup();
    bool HasModifications() const;
    void UpdateInitModToggle();
    // Checked means the modified result is shown.
    void SetInitModToggle(bool on);
    void EnterInitialState();
    void ExitInitialState();
    const std::optional<QList<StashedLineState>>& StashedLines() const { return m_stashedLines; }

    // Output: the text of copy-all and the TXT export (CR LF line ends),
    // plain text, and Markdown of the reflow's block cards (LF line ends).
    QString GetAllTextForOutput();
    QString GetAllTextForOutputPlain();
    QString BuildMarkdownFromItems() const;
    // Copy and export read the reflow's block cards.
    bool ReflowOutputActive() const;

    // The reflow's block cards. A card covers the regions of its lines
    // (boxIndexOfLine maps a line to its region, -1 for none).
    OcrLineItem* AddBlockCard(int index, QChar role, const QString& currentText, const QString& recognisedText,
                              const QList<int>& lines, const QList<int>& boxIndexOfLine);
    const QList<OcrLineItem*>& ReflowCards() const { return m_reflowCards; }
    // Rebuilds the block cards from a converted decision, each line's texts
    // passed through styleOp first (when it has one), and remembers the line
    // texts the run started from.
    void ApplyReflowToItems(const Core::ReflowResult& result, const Core::ReflowStyleOp& styleOp);
    // The line texts of the last run, and the cards each of its blocks made.
    const std::optional<QStringList>& ReflowSourceSnapshot() const { return m_reflowSourceSnapshot; }
    const std::optional<QMap<int, QList<int>>>& BlockCardIndex() const { return m_blockCardIndex; }
    // The lines changed since the last run (or there was none).
    bool ReflowSourcesStale() const;
    // The line texts, one per line.
    QString GetReflowRawText() const;
    // The reflow state its run and its view set.
    void SetReflowApplied(bool applied) { m_reflowApplied = applied; }
    bool IsReflowApplied() const { return m_reflowApplied; }
    void SetReflowViewShown(bool shown) { m_reflowViewShown = shown; }
    bool IsReflowViewShown() const { return m_reflowViewShown; }
    void SetReflowStage(int stage) { m_reflowStage = stage; }
    void SetMarkdownLampOn(bool on);
    // Places the decision's polish edits into the block cards as fixes.
    void ApplyPolishEditsToItems(const Core::ReflowResult& result, const QList<Core::AiReflowEdit>& edits);
    // Polish fixes of the block cards: all of them, and those in effect.
    int ReflowFixCount() const;
    int ReflowAppliedFixCount() const;
    // A card's Plain with its fixes in effect; without fixes its text.
    static QString RebuildPolishedText(const OcrLineItem& card);
    // The finished reflow as a document of selectable blocks.
    QWidget* BuildReflowDocument();
    ReflowDocTextBlock* BuildBlockText(OcrLineItem* card);
    // The orange word of the card's fix of that index, at that font size.
    QWidget* BuildFixWordPresenter(OcrLineItem* card, int fixIndex, double fontSize);
    QWidget* BuildFixPopContent(OcrLineItem* card, int fixIndex, StyledFlyout* flyout);
    // Takes the fix out of effect for good and redraws the done view.
    void RestoreFix(OcrLineItem* card, int fixIndex, StyledFlyout* flyout);
    // The selection over the shown document or Markdown, and the open fix pop-up.
    Controls::CrossBlockSelectionController* ReflowDocSelection() const;
    StyledFlyout* FixPopup() const { return m_fixPopup; }
    // A line card's text, its place or the set of cards changed.
    void NoteLinesChanged();
    void NoteLineTextChanged(const OcrLineItem* item);

    // The AI reflow run: the start button and the failed state's retry.
    void OnStartReflowClick();
    // One input line per card, in card order, with its region when it has one.
    QList<Core::AiReflowInputLine> BuildAiInputLines() const;
    // Ends a run in the failed state; kind as the outcome's failure kinds.
    void FinishReflowFail(int kind);
    double ExpectedAiSeconds() const { return m_expectedAiSeconds; }
    // The progress bar's curve t seconds into an AI call expected to take expected seconds.
    static double ReflowCurve(double t, double expected);

    // The reflow panel.
    void ExitReflowView(bool merged);
    void RenderReflowStage();
    void SetReflowProgress(double value);
    void SetReflowStep(int step);
    void StartReflowClock();
    void StopReflowClock();
    int ReflowStep() const { return m_reflowStep; }
    ReflowProgressBar* ReflowProgress() const;
    QWidget* ReflowStateBar() const { return m_reflowStateBar; }
    QList<Controls::ContinuousBorder*> StepChips() const;
    QString ReflowDoneSummary() const;

    // The reflow lamps.
    void CheckReflowConn();
    void UpdateConnLampUI(bool checking);
    void UpdatePolishPill();
    static QString PolishLevelRoman(int level);
    static QString PolishLevelName(int level);
    bool IsAiConnected() const { return m_aiConnected; }
    bool IsConnCheckRunning() const { return m_connCheckRunning; }
    const QString& ConnError() const { return m_connError; }
    // The connection lamp with its two texts, which a press re-checks.
    QWidget* ConnLampGroup() const { return m_connLampGroup; }
    // The polish level menu while it is open.
    StyledFlyout* PolishMenu() const { return m_polishMenu; }

    const QList<OcrLineItem*>& LineItems() const { return m_lines; }
    const QStringList& InitialTexts() const { return m_initialTexts; }
    const Lines& InitialRegions() const { return m_initialRegions; }
    const QImage& PreviewBitmap() const { return m_previewBitmap; }
    const QImage& SourceBitmap() const { return m_sourceBitmap; }
    int ImagePixelWidth() const { return m_imagePixelWidth; }
    int ImagePixelHeight() const { return m_imagePixelHeight; }
    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int index) { m_selectedIndex = index; }
    bool IsMergedView() const { return m_mergedView; }
    bool IsGlobalEditMode() const { return m_globalEditMode; }
    bool IsLinkageOn() const { return m_linkageOn; }
    bool IsFitToView() const { return m_fitToView; }
    int ReflowStage() const { return m_reflowStage; }
    int PolishLevel() const { return m_polishLevel; }
    bool IsMarkdownLampOn() const { return m_markdownLampOn; }
    bool IsInitialViewShown() const { return m_initialViewShown; }
    // Set by the comparison view while it shows the read-only first result.
    void SetInitialViewShown(bool shown) { m_initialViewShown = shown; }
    bool IsGrowMenuOpen() const { return m_growMenuOpen; }
    bool IsGrowMenuAbove() const { return m_growMenuAbove; }
    const QWidget* GrowMenuAnchor() const { return m_growMenuAnchor; }
    bool IsTextToolbarShown() const;
    // The chip panels of the open menu's entries with styles, in menu order.
    QList<QWidget*> GrowChipPanels() const;

    // Text tools on the merged box's selection.
    void ApplyTextOp(const Core::TextOp& op, const QString& name);
    void CloseGrowMenu();
    double ZoomScale() const { return m_zoomScale; }
    bool IsPanArmed() const { return m_panArmed; }
    bool IsPanning() const { return m_isPanning; }
    bool IsDragArmed() const { return m_dragArmed; }
    bool IsDraggingLine() const { return m_isDraggingLine; }
    OcrLineItem* DraggedLine() const;
    const QTransform& GrowMenuTransform() const { return m_growMenuTransform; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void ShowResultCore(const QString& text, const QImage& bitmap, const Lines& lines, double seconds);
    static Environment& CurrentEnvironment();

    // Builders, one per row and panel.
    void BuildLayout();
    QWidget* BuildTitleBar();
    QWidget* BuildToolBar();
    QWidget* BuildBody();
    QWidget* BuildImagePane();
    QWidget* BuildTextPane();
    QWidget* BuildMergedEditor();
    QWidget* BuildReflowPanel();
    QWidget* BuildReflowToolbar();
    QWidget* BuildTextToolbar();
    QWidget* BuildGrowMenu();
    QWidget* BuildStatusBar();
    QWidget* BuildToast();
    QMenu* BuildExportMenu();
    void FindNamedControls();

    void UpdateAppIcons();
    void RefreshPlainColors();
    void RebuildLineRows();
    void DeleteCards();
    // The comparison toggle's tip: for the view shown, or the general one.
    static QString InitModToolTip(std::optional<bool> modifiedShown);
    void ReplaceLines(QList<OcrLineItem*> lines);
    QString JoinedCardTexts() const;
    void HideTextToolbar();
    void ResetReflowState();
    void ResetComparison();
    bool OnWindowKeyDown(QKeyEvent* event);
    static bool IsTextBox(const QWidget* widget);

    // Text tools: the floating tool bar, its grow menus and the context menu.
    class MergedBoxEvents;
    // Ended first when the window goes: its children still send events while
    // the window is destroyed, and the filter reads the window's members.
    QObject* m_mergedBoxEvents = nullptr;
    void SetUpTextTools();
    void ShowTextToolbar();
    void ScheduleTextToolbarUpdate();
    void UpdateTextToolbarPosition();
    bool AnyTextFlyoutOpen() const;
    void SnapshotMergedSelection();
    void RestoreMergedSelectionAfterMenu();
    void SetMergedSelection(int start, int length);
    void OnTtClearMenuClick();
    void OnTtProofMenuClick();
    void OnTtCutClick();
    void OnTtCopyClick();
    void OnTtPasteClick();
    void OnSelectAllTextClick();
    void OnGrowMenuGlobalPointerPressed(QWidget* target);
    void OnTxtContentHostSizeChanged();
    void OnMergedBoxSelectionChanged();
    // True when the event is handled.
    bool OnMergedBoxTunnelPointer(QMouseEvent* event);
    void OnMergedBoxTunnelKeyUp();
    bool OnMergedBoxKeyDown(QKeyEvent* event);
    void OnMergedBoxLostFocus();
    void OnMergedBoxContextMenuClosed();
    void OpenGrowMenu(Controls::StyledButton* button, bool isClear);
    void CloseGrowMenuCore();
    void BuildGrowMenuContent(bool isClear);
    void ToggleGrowChips(QWidget* chipPanel, QWidget* chevronPanel);
    void UpdateGrowMenuPosition();
    // The menu's size with its list scrolling above maxScrollHeight.
    QSize MeasureGrowMenu(int maxScrollHeight) const;
    void ApplyGrowMenuTransform();
    void SetSelectionBrush(const QString& key);
    void BuildContextMenuOps();
    QAction* BuildContextOpItem(QMenu* menu, const TextOpMeta& entry);
    Themes::MenuItemHint BuildOpEntryHeader(const TextOpMeta& entry) const;
    void LogGrowCaret(const QString& tag);
    void LogGrowCaretDelayed(const QString& tag, int milliseconds);
    void LogOneCaret(const QString& name, QWidget* chevronPanel, Controls::StyledButton* button);
    static QRectF ComputeRenderedBounds(const QWidget* control);

    void OnTitleBarPointerPressed();
    void OnCloseClick();
    void OnViewModeChanged();
    void OnLinkageSwitchChanged();
    void OnEditSwitchChanged();
    void OnInitModToggleChanged();
    void OnReflowViewToggleChanged();
    // An opacity of the window's own, which the control's styles leave alone.
    static void SetLocalOpacity(QWidget* widget, double opacity);
    void SetUpReflow();
    void SetUpReflowLamps();

    // The reflow run, its waits and its panel.
    QCoro::Task<void> RunReflowAsync();
    // Resumes after ms on the UI thread; also when the window goes first.
    QCoro::Task<void> ReflowWaitAsync(int ms);
    // Seconds since the run started; 0 without a run.
    double ReflowClockSeconds() const;
    // Seconds since the AI call started.
    double ReflowCallSeconds() const;
    bool ReflowAnswerStale(quint64 revision, int lineCount) const;
    QString ReflowCompletionToast(const Core::ReflowResult& result, bool stylesUnified, double seconds) const;
    void RenderReflowIdle();
    void RenderReflowRunning();
    void RenderReflowDone();
    void RenderReflowFail();
    void ShowReflowDocumentView();
    void ShowReflowMarkdownView();
    // A frameless scroll area around content, vertical scrolling as needed.
    static QScrollArea* Scroller(QWidget* content, const char* name, bool horizontal);
    // Hides and lets go of what ReflowRichHost shows.
    void ClearReflowRichHost();
    // The paper card holding content in ReflowRichHost, with a selection
    // over blocks.
    void ShowReflowRich(QWidget* content, std::function<QList<Controls::SelectableDocumentBlock*>()> blocks);
    void OpenFixPopup(OcrLineItem* card, int fixIndex, QWidget* word);
    using ReflowChip = std::pair<QString, std::function<void()>>;
    QWidget* BuildReflowStateBar(const QString& dotBrushKey, const QString& title, const QString& titleBrushKey,
                                 const QString& description, const QList<ReflowChip>& chips);
    void SetReflowStateBar(QWidget* bar);
    void ShowReflowText(const QString& text, double opacity);
    void OnRfSelectAllClick();
    void OnRfCopyClick();
    void OnReflowClockTick();
    void EnsureRfProbeRefs();

    // The reflow lamps.
    QCoro::Task<void> CheckReflowConnAsync();
    void OnConnLampClick();
    void OnPolishLampClick();
    void OnMdLampClick();
    QWidget* BuildPolishOption(int level, StyledFlyout* flyout);
    void ChoosePolishLevel(int level, StyledFlyout* flyout);

    // Output handlers.
    void OnCopyAllClick();
    void OnExportTxtClick();
    void OnExportMdClick();
    void OnExportDocxClick();
    void OnExportPdfClick();
    void OnReOcrClick();
    QCoro::Task<void> ReRecognizeAsync();
    // Asks for a file, then writes text to it whole or not at all.
    void ExportText(const SaveFileRequest& request, const QString& text, const QString& doneToast,
                    const QString& failurePrefix);
    void WriteExport(const QString& path, const QString& text, const QString& doneToast, const QString& failurePrefix);
    QString EditedSuffix() const;
    void LeaveAllSingleEditing(const OcrLineItem* except = nullptr);
    bool AnySingleEditing() const;
    void StartSingleEdit(OcrLineItem* item);
    void RemoveLine(OcrLineItem* item);
    void AfterCardsChanged();
    void WireCard(OcrLineCard* card);
    bool HasPreview() const;
    QPointF ScrollOffset() const;
    void SetScrollOffset(const QPointF& offset);

    // Card handlers; true when the event is handled.
    bool OnLineCardPointerPressed(OcrLineItem* item, QMouseEvent* event);
    bool OnLineCardPointerMoved(QMouseEvent* event);
    bool OnLineCardPointerReleased();
    void OnLineCardDoubleTapped(OcrLineItem* item);
    void OnLineCardPointerEntered(OcrLineItem* item);
    void OnLineCardPointerExited(OcrLineItem* item);
    void OnLineTextBoxLostFocus(OcrLineItem* item);
    bool OnLineTextBoxKeyDown(OcrLineItem* item, QKeyEvent* event);
    void OnCtxCopyLineClick(OcrLineItem* item);
    void OnCtxCopyAllClick();
    void OnCtxEditLineClick(OcrLineItem* item);
    void OnCtxDeleteLineClick(OcrLineItem* item);
    void OnScrollTxtPointerPressed();
    void OnGlobalPointerPressed(QWidget* target);

    // Canvas and overlay handlers.
    bool OnCanvasWheel(QWheelEvent* event);
    void OnCanvasDoubleTapped();
    void OnCanvasPointerPressed(QMouseEvent* event);
    void OnCanvasPointerMoved(QMouseEvent* event);
    void OnCanvasPointerReleased();
    void OnCanvasPointerCaptureLost();
    void OnCanvasSizeChanged();
    void OnOverlayBoxHoverChanged(int index);
    void OnOverlayBoxClicked(int index);

public:
    // The named controls; each is the control of that objectName.
    QLabel* ImgAppLogo = nullptr;
    Controls::TextBlock* TxtMetaTime = nullptr;
    Controls::StyledButton* BtnCopy = nullptr;
    Controls::StyledButton* BtnReOcr = nullptr;
    Controls::StyledButton* BtnExport = nullptr;
    Controls::StyledButton* TglLinkage = nullptr;
    Controls::StyledButton* TglEdit = nullptr;
    Controls::StyledButton* BtnInitMod = nullptr;
    Controls::StyledButton* RadViewLines = nullptr;
    Controls::StyledButton* RadViewMerged = nullptr;
    Controls::StyledButton* BtnReflowView = nullptr;
    QWidget* BodyGrid = nullptr;
    QWidget* ImgPane = nullptr;
    Controls::ContinuousBorder* CanvasHost = nullptr;
    QScrollArea* ScrollImg = nullptr;
    QWidget* ImgContainer = nullptr;
    Controls::ScaledImage* ImgPreview = nullptr;
    Controls::OcrHighlightOverlay* HighlightOverlay = nullptr;
    QWidget* PanelNoImage = nullptr;
    Controls::ContinuousBorder* BodySplitter = nullptr;
    QWidget* TxtPane = nullptr;
    QWidget* TxtContentHost = nullptr;
    QScrollArea* ScrollTxt = nullptr;
    QWidget* ItemsTextLines = nullptr;
    Controls::ContinuousBorder* PanelMergedEditor = nullptr;
    QPlainTextEdit* TxtAllLines = nullptr;
    QMenu* MnuCtxClear = nullptr;
    QMenu* MnuCtxProof = nullptr;
    QWidget* PanelReflow = nullptr;
    Controls::StyledButton* BtnStartReflow = nullptr;
    Controls::TextBlock* TxtStartReflow = nullptr;
    StyledEllipse* ConnLamp = nullptr;
    Controls::TextBlock* TxtConnState = nullptr;
    Controls::TextBlock* TxtConnSub = nullptr;
    Controls::ContinuousBorder* LampPolish = nullptr;
    Controls::TextBlock* TxtPolishLabel = nullptr;
    Controls::ContinuousBorder* LampMd = nullptr;
    QWidget* ReflowStateHost = nullptr;
    QPlainTextEdit* TxtReflowBox = nullptr;
    QWidget* ReflowRichHost = nullptr;
    Controls::ContinuousBorder* ToolbarTextTools = nullptr;
    Controls::StyledButton* BtnTtClear = nullptr;
    QWidget* TxtGrowCaretClear = nullptr;
    Controls::StyledButton* BtnTtProof = nullptr;
    QWidget* TxtGrowCaretProof = nullptr;
    Controls::ContinuousBorder* GrowMenuHost = nullptr;
    QScrollArea* GrowMenuScroll = nullptr;
    QWidget* GrowMenuBody = nullptr;
    Controls::ContinuousBorder* GrowMenuStem = nullptr;
    Controls::TextBlock* TxtTotalLines = nullptr;
    Controls::TextBlock* TxtSelectedCount = nullptr;
    QWidget* PanelEditedCount = nullptr;
    Controls::TextBlock* TxtEditedLines = nullptr;
    Controls::ContinuousBorder* ToastPanel = nullptr;
    Controls::TextBlock* TxtToast = nullptr;

private:
    static QPointer<OcrWindow> s_current;

    QImage m_previewBitmap;
    QImage m_sourceBitmap;
    int m_imagePixelWidth = 0;
    int m_imagePixelHeight = 0;
    QList<OcrLineItem*> m_lines;
    QStringList m_initialTexts;
    Lines m_initialRegions;
    Lines m_aiInputRegions;
    QList<OcrLineItem*> m_reflowCards;
    std::optional<QStringList> m_reflowSourceSnapshot;
    std::optional<QMap<int, QList<int>>> m_blockCardIndex;
    std::optional<QString> m_lastMergedText;
    std::optional<QList<StashedLineState>> m_stashedLines;
    // Counts loaded contents: a re-recognition keeps only a result for the
    // content it started from.
    quint64 m_contentGeneration = 0;
    Controls::ListReorderBehavior* m_lineDragHelper = nullptr;
    double m_zoomScale = 1.0;
    QPointF m_panStartPoint;
    QPointF m_panStartOffset;
    bool m_panArmed = false;
    bool m_isPanning = false;
    bool m_dragArmed = false;
    bool m_isDraggingLine = false;
    QPointer<OcrLineItem> m_draggedLine;
    // After the lines: the rows follow them to the end.
    std::unique_ptr<OcrLineCardRows> m_cardRows;
    QWidget* m_imageContent = nullptr;
    // The press the tunnelling handler saw last, as Qt hands it to every parent.
    quint64 m_lastTunnelPress = 0;
    QPointer<QWidget> m_lastTunnelTarget;
    int m_selectedIndex = -1;
    int m_toastSequence = 0;
    bool m_fitToView = true;
    bool m_linkageOn = true;
    bool m_globalEditMode = false;
    bool m_mergedView = false;
    bool m_initialViewShown = false;
    bool m_initModGuard = false;
    bool m_viewModeGuard = false;
    bool m_stashedReflowApplied = false;
    bool m_reflowApplied = false;
    bool m_reflowViewShown = false;
    bool m_markdownLampOn = false;
    int m_reflowStage = 0;
    int m_polishLevel = 0;
    bool m_aiConnected = false;
    bool m_connCheckRunning = false;
    QString m_connError = QStringLiteral("");
    int m_connLatencyMs = 0;
    QWidget* m_connLampGroup = nullptr;
    QPointer<StyledFlyout> m_polishMenu;
    QPointer<StyledFlyout> m_fixPopup;
    // The selection controller, a child of the shown paper card.
    QPointer<QObject> m_reflowDocSelection;
    // Counts the changes of the line cards' texts, order and number, loads
    // included: an AI answer applies only to the lines it was asked about.
    quint64 m_linesRevision = 0;
    int m_linesAtStart = 0;
    double m_expectedAiSeconds = 6.0;
    double m_aiCallStartSeconds = 0;
    // The run's stopwatch: its start on the monotonic clock.
    std::optional<qint64> m_reflowStartMs;
    // Counts the runs: a run that a newer one replaced ends quietly.
    quint64 m_reflowRunSerial = 0;
    // The bar's last value, kept when the running card is drawn again.
    double m_reflowProgressValue = 0;
    QPointer<ReflowProgressBar> m_reflowProgressBar;
    QPointer<Controls::TextBlock> m_reflowClockText;
    QList<QPointer<Controls::ContinuousBorder>> m_stepChips;
    QPointer<QWidget> m_reflowStateBar;
    // Stops the running progress clock; empty while it is stopped.
    std::function<void()> m_stopReflowClock;
    qint64 m_tickCount = 0;
    qint64 m_lastTickMs = -1;
    qint64 m_maxTickGapMs = 0;
    int m_reflowStep = -1;
    int m_probeTickCounter = 0;
    // The probe reads the bar's painted indicator and shimmer band.
    QPointer<ReflowProgressBar> m_probeBar;
    bool m_growMenuOpen = false;
    bool m_growMenuAbove = false;
    QPointer<QWidget> m_growMenuAnchor;
    struct GrowChipRow
    {
        QWidget* Row;
        QWidget* ChipPanel;
        QWidget* ChevronPanel;
    };
    QList<GrowChipRow> m_growChipRows;
    double m_growMenuScale = 0.9;
    double m_growMenuTranslateY = -6;
    QPointF m_growMenuOrigin;
    bool m_textToolbarUpdatePosted = false;
    bool m_mergedBoxLeftDown = false;
    bool m_keepTextToolbar = false;
    int m_savedSelectionStart = 0;
    int m_savedSelectionLength = 0;
    QDateTime m_growMenuClosedAtUtc;
    QMenu* m_mergedBoxMenu = nullptr;
    QTransform m_growMenuTransform;
    QWidget* m_titleBar = nullptr;
    QButtonGroup* m_viewModeGroup = nullptr;
    QVBoxLayout* m_lineRows = nullptr;
    QGridLayout* m_bodyGrid = nullptr;
    QGraphicsOpacityEffect* m_toastOpacity = nullptr;
};

} // namespace Ostrane::Windows
