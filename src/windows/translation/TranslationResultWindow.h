#pragma once

#include "controls/SystemMoveGesture.h"
#include "core/settings/AppSettings.h"
#include "core/translation/TranslationConfig.h"
#include "core/translation/TranslationResults.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <stop_token>

class QComboBox;
class QGridLayout;
class QKeyEvent;
class QMouseEvent;
class QScrollArea;
class QTimer;

namespace Ostrane::Core {
class TranslationService;
}

namespace Ostrane::Controls {
class ContinuousBorder;
class PlainTextPane;
class StyledButton;
class StyledCheckBox;
class StyledPath;
class TextBlock;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

class StyledEllipse;

// The full translation window: the editable source in its drawer beside
// the read-only, selectable translation, the two language pickers with the
// swap between them, translate and re-translate, copy, and a status bar
// with the run's outcome, the engine badge, the linkage switch and hints.
// Every opening makes a new window that deletes itself when closed; the
// caller shows it. UI thread only.
class TranslationResultWindow final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MaxSourceLength = 8000;
    static constexpr int DefaultWidth = 760;
    static constexpr int DefaultHeight = 520;
    static constexpr int MinimumWidth = 600;
    static constexpr int MinimumHeight = 400;

    // A window for the text with the settings' translation; it starts
    // translating at once.
    static TranslationResultWindow* ForText(const QString& text, const Core::AppSettings& settings);
    // A window showing a result another window or a workflow holds; it
    // translates only when the result has no translation.
    static TranslationResultWindow* FromResult(const Core::TranslationResult& result,
                                               const Core::AppSettings& settings);

    // A provider's language code as one of the pickers' codes; "en" for
    // anything unknown.
    static QString TranslateDetectedToInternal(const QString& code);

    ~TranslationResultWindow() override;

    QString SourceText() const;
    QString TargetText() const;
    const QString& SourceLanguage() const { return m_sourceLanguage; }
    const QString& TargetLanguage() const { return m_targetLanguage; }
    const QString& DetectedLanguage() const { return m_detectedLanguage; }
    const QString& EngineName() const { return m_engineName; }
    // The sentence pairs of the texts the snapshots hold.
    const QList<Core::TranslationTextPair>& SentencePairs() const { return m_sentencePairs; }
    const QString& SourceSnapshot() const { return m_sourceSnapshot; }
    const QString& TargetSnapshot() const { return m_targetSnapshot; }
    bool IsLoading() const { return m_isLoading; }
    bool IsDrawerOpen() const { return m_isDrawerOpen; }
    bool IsNarrow() const { return m_isNarrow; }
    double DrawerWidth() const { return m_drawerWidth; }
    double DrawerHeight() const { return m_drawerHeight; }

    // The first show fits the window into the screen and centres it.
    void setVisible(bool visible) override;

    // The named controls of the layout.
    Controls::ContinuousBorder* TitleBar = nullptr;
    Controls::StyledPath* IconTitle = nullptr;
    Controls::StyledButton* BtnMinimize = nullptr;
    Controls::StyledButton* BtnMaximize = nullptr;
    Controls::StyledButton* BtnClose = nullptr;
    Controls::StyledPath* IconMinimize = nullptr;
    Controls::StyledPath* IconMaximize = nullptr;
    Controls::StyledPath* IconClose = nullptr;
    Controls::StyledButton* BtnCopy = nullptr;
    QComboBox* CmbSourceLang = nullptr;
    Controls::StyledButton* BtnSwap = nullptr;
    Controls::StyledPath* IconSwap = nullptr;
    QComboBox* CmbTargetLang = nullptr;
    Controls::StyledButton* BtnReTranslate = nullptr;
    Controls::StyledPath* IconRefresh = nullptr;
    Controls::StyledButton* BtnTranslate = nullptr;
    QWidget* BodyGrid = nullptr;
    Controls::ContinuousBorder* SrcPane = nullptr;
    QWidget* SrcHost = nullptr;
    Controls::TextBlock* TxtSourceLab = nullptr;
    QScrollArea* SrcScroll = nullptr;
    Controls::PlainTextPane* TxtSource = nullptr;
    Controls::ContinuousBorder* DividerGrip = nullptr;
    Controls::ContinuousBorder* DividerGripBar = nullptr;
    QWidget* TgtPane = nullptr;
    Controls::TextBlock* TxtTargetLab = nullptr;
    QScrollArea* TgtScroll = nullptr;
    Controls::PlainTextPane* TxtTarget = nullptr;
    QWidget* SkeletonPanel = nullptr;
    QWidget* EmptyPanel = nullptr;
    Controls::StyledPath* IconEmpty = nullptr;
    StyledEllipse* StatusDot = nullptr;
    Controls::TextBlock* TxtStatus = nullptr;
    Controls::ContinuousBorder* StatusEngineBadge = nullptr;
    Controls::StyledPath* IconStatusEngineSpark = nullptr;
    Controls::TextBlock* TxtStatusEngine = nullptr;
    Controls::StyledCheckBox* ChkSentenceLink = nullptr;
    Controls::TextBlock* TxtSyncScroll = nullptr;
    Controls::TextBlock* TxtHint = nullptr;

signals:
    // A translation run has ended, whatever became of it: for observers that
    // wait for the service's answer.
    void TranslationFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TranslationResultWindow();

    // Layout, built in code.
    void InitializeComponent();
    QWidget* BuildTitleBar();
    QWidget* BuildToolBar();
    QWidget* BuildBody();
    QWidget* BuildSourcePane();
    QWidget* BuildDivider();
    QWidget* BuildTargetPane();
    QWidget* BuildStatusBar();
    void FindNamedControls();
    void ApplyIcons();

    void SetupCommon(const Core::AppSettings& settings);

    // Language pickers.
    void BuildLanguageCombos();
    static int IndexOfLanguage(const QComboBox* picker, const QString& code);
    void SyncLanguageCombos();
    void UpdateLabels();
    void OnSourceLangChanged();
    void OnTargetLangChanged();

    // Translation runs.
    void StartTranslation();
    void TranslateAsync(std::shared_ptr<Core::TranslationService> service);
    static QCoro::Task<void> DoTranslateAsync(QPointer<TranslationResultWindow> self,
                                              std::shared_ptr<Core::TranslationService> service, QString text,
                                              QString from, QString to, std::stop_source cancellation);
    void ApplyResult(const Core::TextTranslationResult& result, const QString& text, double seconds);
    void CancelRun();
    void SetLoading(bool loading);
    void SetStatus(const QString& text, bool warn);
    void UpdateCounts();
    void UpdateEmptyState();
    void OnSourceTextChanged();

    // Buttons and keys.
    void OnCopyClick();
    void OnSwapClick();
    bool OnPreviewKeyDown(QKeyEvent* event);
    bool IsLanguageListOpen() const;

    // Title bar and lifetime.
    void OnTitleBarPointerPressed(QMouseEvent* event);
    void OnMinimizeClick();
    void ToggleMaximize();
    void OnWindowClosed();
    void OnWindowOpened();

    // Sentence linkage: the pairs, the partner selection and the two hints.
    void InvalidateSentencePairs();
    void UpdateStatusBarHint();
    void OnSentenceLinkChanged();
    void OnSentenceSelectionChanged(QObject* sender);
    void OnSentenceReleased(bool fromSource, const QMouseEvent* event);
    void SelectSentence(bool fromSource, int a, int b);
    void ScrollToPartner(bool fromSource, int partnerStart, int version);
    // Synchronised scrolling while the linkage is off.
    void OnPanePointerEntered(QScrollArea* scroller);
    void OnScrollChanged(QScrollArea* scroller);
    void SyncScroll(QScrollArea* from, QScrollArea* to);

    // The drawer and the body: side by side or stacked by the width.
    void SetDrawerOpen(bool open);
    double CurrentWidth() const;
    void ApplyLayout();
    void CaptureDrawerSize();
    void ApplyDrawerSize();
    void UpdateDividerGripCursor();
    void UpdateDividerGripVisual();
    bool OnDividerGripEvent(QEvent* event);
    void OnDividerGripPressed(const QMouseEvent* event);
    void OnDividerGripMoved(const QMouseEvent* event);
    void OnDividerGripReleased(const QMouseEvent* event);
    double DragCoordinate(const QMouseEvent* event) const;

    // The window and drawer sizes, restored at opening and saved after
    // changes.
    void OnSizeChanged();
    void RestoreWindowGeometry();
    void EnsureWindowSizeWithinScreen();
    void ScheduleSaveGeometry();
    void SaveCurrentGeometry();

    std::shared_ptr<const Core::AppSettings> m_settings;
    Core::TranslationConfig m_config;
    QString m_engineName;
    QString m_sourceLanguage = QStringLiteral("auto");
    QString m_targetLanguage = QStringLiteral("zh");
    QString m_detectedLanguage;
    QList<Core::TranslationTextPair> m_sentencePairs;
    QString m_sourceSnapshot;
    QString m_targetSnapshot;
    QString m_inFlightText;
    std::optional<std::stop_source> m_runCancellation;
    Controls::SystemMoveGesture m_titleBarMove;
    bool m_isLoading = false;
    bool m_suppressLanguageEvents = false;
    QTimer* m_geometryTimer = nullptr;

    bool m_isDrawerOpen = true;
    bool m_isNarrow = false;
    double m_drawerWidth = 200;
    double m_drawerHeight = 96;
    bool m_skipDrawerCaptureOnce = false;
    bool m_isDragging = false;
    double m_dragStart = 0;
    double m_dragStartSize = 0;
    bool m_suppressNextRelease = false;
    bool m_isGripHovered = false;
    int m_selectionVersion = 0;
    bool m_isProgrammaticSelection = false;
    bool m_isSyncingScroll = false;
    QScrollArea* m_activeScroller = nullptr;

    QGridLayout* m_bodyGrid = nullptr;
    bool m_opened = false;
    bool m_closed = false;
};

} // namespace Ostrane::Windows
