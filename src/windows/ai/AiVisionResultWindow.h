#pragma once

#include "core/ai/AiApiConfig.h"
#include "core/ai/AiProtocolType.h"
#include "core/ai/AiSearchResult.h"
#include "core/ai/AiVisionRequest.h"
#include "themes/ThemeVariant.h"
#include "windows/ai/AiAnswerBuffers.h"
#include "windows/ai/AiStopwatch.h"
#include "windows/ai/ThemeBrushRegistry.h"

#include <QCoroTask>

#include <QBrush>
#include <QFuture>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class QComboBox;
class QGraphicsOpacityEffect;
class QKeyEvent;
class QLabel;
class QMenu;
class QMouseEvent;
class QScrollArea;
class QTimer;
class QVariantAnimation;
class QVBoxLayout;

namespace Ostrane::Controls {
class ContinuousBorder;
class SelectableMarkdownTextBlock;
class StyledButton;
class StyledPath;
class StyledTextBox;
class TextBlock;
} // namespace Ostrane::Controls

namespace Ostrane::Core {
class AppSettings;
class AiWebSearchService;
} // namespace Ostrane::Core

namespace Ostrane::Windows {

class AiModelDropDownList;
class AiModelDropDownScroller;
class AiPresetMentionPopup;
class AiSourceThumbnail;

// The AI chat window about one captured image: its own title bar with the
// model badge, the message list over the empty state with suggestion cards,
// the quick-prompt pills, the prompt card with the model menu, the two
// toggles and the send button, and the copy toast. It follows the theme
// variant, keeps its size between openings and closes with Escape. Every
// window is opened anew and deletes itself when closed. UI thread only, but
// ShowToast.
class AiVisionResultWindow final : public QWidget
{
    Q_OBJECT

public:
    // What the window takes from outside; tests replace parts of it.
    struct Environment
    {
        // Runs done after ms on the UI thread, unless context is gone.
        std::function<void(int ms, QObject* context, std::function<void()> done)> Delay;
        // A monotonic clock in milliseconds for the stopwatches.
        AiStopwatch::Clock NowMs;
        // The web search of grounded answers; null: the process's one.
        Core::AiWebSearchService* WebSearch = nullptr;
    };
    static Environment DefaultEnvironment();
    static void SetEnvironment(Environment environment);
    static const Environment& GetEnvironment();

    static constexpr int ToastMilliseconds = 2200;
    static constexpr int ToastTransitionMilliseconds = 200;
    static constexpr int SizeSaveDelayMilliseconds = 500;
    static constexpr int TitleBarHeight = 48;
    static constexpr int StreamFlushMilliseconds = 120;
    static constexpr int ThinkingTickMilliseconds = 250;
    // How long a copy button shows that it copied.
    static constexpr int CopyCaptionMilliseconds = 2000;
    // Exchanges sent along with a follow-up question, and the longest part of
    // each that is kept.
    static constexpr int ContextEntries = 6;
    static constexpr int ContextEntryChars = 240;

    // One finished exchange: role "user" or "assistant" and its text.
    using HistoryEntry = std::pair<QString, QString>;

    // The parts of the newest AI bubble that a running question updates.
    struct AiBubbleParts
    {
        QPointer<Controls::ContinuousBorder> Bubble;
        QPointer<QWidget> ContentStack;
        QPointer<QWidget> ReasoningPanel;
        QPointer<QWidget> ReasoningHeader;
        QPointer<Controls::TextBlock> ReasoningTitle;
        QPointer<Controls::TextBlock> ReasoningToggleText;
        QPointer<QWidget> ReasoningBody;
        QPointer<Controls::SelectableMarkdownTextBlock> ReasoningView;
        QPointer<QWidget> StatusRow;
        QPointer<Controls::TextBlock> StatusText;
        QPointer<Controls::StyledButton> StopButton;
        QPointer<Controls::StyledButton> CopyButton;
        QPointer<Controls::StyledButton> CopyImageButton;
        QPointer<Controls::SelectableMarkdownTextBlock> AnswerView;
    };

    AiVisionResultWindow();
    ~AiVisionResultWindow() override;

    // The first show clamps and centres the window before it reaches the
    // screen.
    void setVisible(bool visible) override;

    // Colours for controls built at run time: the theme brush of key for
    // this window's variant, else the fallback colour of that variant.
    QBrush ThemeBrush(const QString& key, const QString& light, const QString& dark) const;
    // The same with the window's own fallbacks for key.
    QBrush ThemeBrush(const QString& key) const;
    void SetThemeBrush(QObject* target, const char* property, const QString& key, const QString& light,
                       const QString& dark);
    void RefreshThemeBrushes() const { m_themeBrushes.Refresh(); }
    // A new conversation starts without the colours of the old one.
    void ClearThemeBrushes() { m_themeBrushes.Clear(); }
    qsizetype ThemeBrushCount() const { return m_themeBrushes.Count(); }

    // Any thread: the toast's work is posted to the UI thread.
    void ShowToast(const QString& message, bool success);
    double ToastOpacity() const;
    int ToastTopMargin() const;

    // The content of a copy-as-image button: picture icon and label.
    QWidget* CreateCopyImgButtonContent(const QString& label, bool bold);

    // A new conversation about a copy of image; the first question, prompt
    // or the default one, starts once the picture is prepared. False when the
    // copy could not be made.
    bool SetTargetImage(const QImage& image, const QString& prompt = {});
    // One question; showImage puts the picture into the user bubble.
    void StartAnalysis(const QString& prompt, bool showImage);
    // Streams one answer into the current AI bubble. Any thread.
    void RunStreamingAnswerAsync(Core::AiVisionRequest request, QString question,
                                 std::shared_ptr<AiStopwatch> stopwatch, QPointer<QWidget> statusRow,
                                 QPointer<Controls::SelectableMarkdownTextBlock> answerView,
                                 std::stop_source cancellation, std::function<void()> onCompleted);
    // A question grounded in a web search: a query planned by the model, the
    // search, then the answer from the pages found with their sources below
    // it; the plain answer when nothing was found or the search failed.
    QCoro::Task<void> RunSearchThenAnswerAsync(Core::AiVisionRequest request, QString question, QString model,
                                               Core::AiProtocolType protocol, Core::AiApiConfig provider,
                                               std::shared_ptr<AiStopwatch> stopwatch, QPointer<QWidget> statusRow,
                                               QPointer<Controls::SelectableMarkdownTextBlock> answerView,
                                               std::stop_source cancellation);
    // The question inside the rules that allow only the pages found.
    static QString BuildGroundedPrompt(const QString& question, const QString& context, bool hasImage);
    // Ends a question stopped before its answer began streaming. Any thread.
    void HandleCancelled(QPointer<QWidget> statusRow, std::shared_ptr<AiStopwatch> stopwatch,
                         std::stop_source cancellation);
    bool IsCurrentAnalysis(const std::stop_source& cancellation) const;

    // The bubbles; the AI bubble's parts become the current ones.
    QWidget* AddUserMessageBubble(const QString& prompt, const QImage& thumbnail);
    AiBubbleParts AddAiMessageBubble(const QString& model);
    // The model menu: every enabled provider's models, or the built-in
    // ones; model (blank: the saved one) is selected.
    void InitModelList(const QString& model);
    AiModelDropDownList* ModelList() const { return m_modelList; }
    AiModelDropDownScroller* ModelScroller() const { return m_modelScroller; }
    void ScheduleScrollToSelectedModel();
    void ScrollToSelectedModel();
    void StopDropDownScrollTimer();

    // Opens a web address in the browser; anything else is refused.
    void OpenUrl(const QString& address);
    // The top-left radius of the theme's corner radius key; 0 without one.
    double ScreenRadius(const QString& key) const;
    // The program's icon, "White" or "Black", at size; none on failure.
    std::unique_ptr<QLabel> TryLoadBrandIcon(const QString& name, int size) const;
    // The answer as the answer image shows it: without its sources list,
    // trailing links and notes, HTML tags and note markers.
    static QString CleanMarkdownForImage(const QString& markdown);
    // The answer drawn as an image onto the clipboard; chip shows the result.
    QCoro::Task<void> CopyAnswerAsImage(QString markdown, QString model, QPointer<Controls::StyledButton> chip);

    void OnStopGeneratingClick();

    // Under the newest answer: the numbered pages it was grounded in, with
    // their pictures loaded one by one. UI thread.
    QCoro::Task<void> AppendSourcesSectionAsync(QList<Core::AiSearchResult> results, std::stop_token token);
    // One page picture into slot; a failure leaves the slot empty.
    static QCoro::Task<void> LoadImageAsync(QString url, QPointer<AiSourceThumbnail> slot);

    const QList<HistoryEntry>& History() const { return m_history; }
    const AiBubbleParts& CurrentBubble() const { return m_bubble; }
    bool IsPreparingImage() const { return m_isPreparingImage; }
    const QString& TargetImageBase64() const { return m_targetImageBase64; }
    bool SearchEnabled() const { return m_searchEnabled; }
    bool ThinkingEnabled() const { return m_thinkingEnabled; }
    bool ThinkingExpanded() const { return m_thinkingExpanded; }
    QTimer* ThinkingTimer() const { return m_thinkingTimer; }
    AiPresetMentionPopup* MentionPopup() const { return m_mentionPopup; }

    bool IsClosed() const { return m_isClosed; }
    int PreparationGeneration() const { return m_preparationGeneration; }
    const std::optional<std::stop_source>& CurrentCancellation() const { return m_currentCancellation; }
    void SetCurrentCancellation(std::optional<std::stop_source> cancellation)
    {
        m_currentCancellation = std::move(cancellation);
    }
    const QImage& TargetImage() const { return m_targetImage; }
    const QImage& TargetPreview() const { return m_targetPreview; }
    QTimer* StreamFlushTimer() const { return m_streamFlushTimer; }

    // The named controls; each is the control of that objectName, absent
    // when the layout holds no such control.
    Controls::TextBlock* TxtModelBadge = nullptr;
    Controls::ContinuousBorder* ToastPanel = nullptr;
    Controls::StyledPath* ToastIcon = nullptr;
    Controls::TextBlock* ToastText = nullptr;
    QScrollArea* ChatScrollViewer = nullptr;
    QWidget* ChatMessagesContainer = nullptr;
    QWidget* EmptyStatePanel = nullptr;
    QWidget* QuickPillsRow = nullptr;
    Controls::StyledTextBox* TxtPromptInput = nullptr;
    QComboBox* CmbModelSelect = nullptr;
    Controls::StyledButton* BtnToggleSearch = nullptr;
    Controls::StyledButton* BtnToggleThinking = nullptr;
    Controls::TextBlock* TxtStatus = nullptr;
    Controls::StyledButton* BtnSendPrompt = nullptr;

signals:
    // After the window's own clean-up flags and the last size are settled.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Builders, one per area.
    void InitializeComponent();
    QWidget* BuildTitleBar();
    QWidget* BuildBody();
    QWidget* BuildToast();
    QWidget* BuildChatArea();
    QWidget* BuildEmptyState();
    QWidget* BuildSuggestionCards();
    QWidget* BuildBottomArea();
    QWidget* BuildQuickPills();
    QWidget* BuildInputCard();
    QWidget* BuildInputToolbar();
    void FindNamedControls();
    void InitializeModelMenu();
    void InitializeConversation();

    // Window handlers.
    void OnTitleBarPointerPressed(QMouseEvent* event);
    void OnMinimizeClick();
    void OnCloseClick();
    bool OnWindowKeyDown(QKeyEvent* event);
    void OnWindowSizeChanged();
    void OnWindowPropertyChanged();
    void OnOpened();
    void OnClosed();
    void ScheduleSaveWindowSize();
    void SaveCurrentWindowSize();
    void EnsureWindowSizeWithinScreen();

    // The conversation's handlers the layout wires; the conversation fills
    // them.
    void OnSendPromptClick();
    bool OnPromptInputKeyDown(QKeyEvent* event);
    void OnQuickPromptClick(QObject* sender);
    void OnToggleSearchChanged();
    void OnToggleThinkingChanged();
    void OnModelSelectionChanged();
    void StopThinkingTimer();

    // The conversation.
    QCoro::Task<void> PrepareTargetImageAsync(QImage copy, QString prompt, int generation);
    QCoro::Task<void> StreamAnswerAsync(Core::AiVisionRequest request, QString question,
                                        std::shared_ptr<AiStopwatch> stopwatch, QPointer<QWidget> statusRow,
                                        QPointer<Controls::SelectableMarkdownTextBlock> answerView,
                                        std::stop_source cancellation, std::function<void()> onCompleted);
    void OnAnswerCompleted(const QString& question, AiStopwatch& stopwatch, QWidget* statusRow,
                           Controls::SelectableMarkdownTextBlock* answerView, const std::stop_source& cancellation,
                           const std::function<void()>& onCompleted);
    void OnAnswerCancelled(AiStopwatch& stopwatch, QWidget* statusRow,
                           Controls::SelectableMarkdownTextBlock* answerView, const std::stop_source& cancellation);
    void OnAnswerFailed(const std::exception& error, AiStopwatch& stopwatch, QWidget* statusRow,
                        Controls::SelectableMarkdownTextBlock* answerView, const std::stop_source& cancellation);
    // The end of a question that ran: display updates detached, clocks stopped.
    void EndStreaming(AiStopwatch& stopwatch, QWidget* statusRow);
    void FlushStreamBufferToUi(const AiStopwatch& stopwatch, Controls::SelectableMarkdownTextBlock* answerView,
                               bool force);
    void EnsureStreamThrottleTimer();
    void EnsureThinkingTimer();
    void StartThinkingTimer();
    void UpdateEmptyState();
    void ScrollChatToEnd();
    // The bubbles' parts and actions.
    void SetBubbleBrush(QObject* target, const char* property, const QString& key);
    Controls::TextBlock* BubbleLabel(const QString& text, double size, int weight, const QString& brushKey);
    Controls::SelectableMarkdownTextBlock* MarkdownView(const char* name, double fontSize, double textWidth);
    void BuildReasoningPanel(AiBubbleParts& parts, double radius);
    QWidget* BuildAiFooter(AiBubbleParts& parts, const QString& model);
    QMenu* BuildUserBubbleMenu(QWidget* bubble, const QString& prompt, bool hasThumbnail);
    QMenu* BuildAiBubbleMenu(const AiBubbleParts& parts, const QString& model);
    void OnReasoningHeaderPressed(QWidget* body, Controls::TextBlock* toggle);
    void OnCopyAnswerClick(Controls::StyledButton* button, Controls::SelectableMarkdownTextBlock* answer);
    bool CopyToClipboard(const QString& text);
    QCoro::Task<void> CopyTargetImageAsync();
    QString ChosenModel() const;
    QString ContextPrompt(const QString& question) const;
    void SetStatus(const QString& text);
    // Only while that question is current and running.
    void SetSearchStatus(const std::stop_source& cancellation, const QString& text);
    static Core::AiWebSearchService& WebSearch();
    void SetAiSetting(bool value, bool& current, bool Core::AppSettings::*setting, const QString& onText,
                      const QString& offText, const QString& logText);

    void ShowToastNow(const QString& message, bool success);
    void AnimateToast(double opacity, int topMargin);
    void CancelCurrentQuestion();

    ThemeBrushRegistry m_themeBrushes;
    Themes::ThemeVariant m_variant;
    QWidget* m_titleBar = nullptr;
    QWidget* m_toastHost = nullptr;
    QVBoxLayout* m_toastLayout = nullptr;
    QGraphicsOpacityEffect* m_toastOpacity = nullptr;
    QVariantAnimation* m_toastFade = nullptr;
    QVariantAnimation* m_toastSlide = nullptr;
    int m_toastGeneration = 0;
    QTimer* m_sizeSaveTimer = nullptr;
    QTimer* m_streamFlushTimer = nullptr;
    bool m_opened = false;

    bool m_isClosed = false;
    int m_preparationGeneration = 0;
    std::optional<std::stop_source> m_currentCancellation;
    QImage m_targetImage;
    QImage m_targetPreview;

    QString m_targetImageBase64;
    QList<HistoryEntry> m_history;
    bool m_isPreparingImage = false;
    bool m_scrollPending = false;
    bool m_searchEnabled = false;
    bool m_thinkingEnabled = true;
    // Shared with the stream's callbacks, which may outlive the window.
    std::shared_ptr<AiAnswerBuffers> m_buffers = std::make_shared<AiAnswerBuffers>();
    quint64 m_question = 0;
    bool m_thinkingExpanded = true;
    bool m_thinkingToggledByUser = false;
    bool m_thinkingSettled = false;
    double m_thinkingSeconds = 0;
    QMetaObject::Connection m_streamFlushTick;
    QTimer* m_thinkingTimer = nullptr;
    AiStopwatch m_thinkingStopwatch;
    AiBubbleParts m_bubble;
    AiPresetMentionPopup* m_mentionPopup = nullptr;
    AiModelDropDownList* m_modelList = nullptr;
    AiModelDropDownScroller* m_modelScroller = nullptr;
};

} // namespace Ostrane::Windows
