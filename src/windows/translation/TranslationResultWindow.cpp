#include "windows/translation/TranslationResultWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/FlagGuard.h"
#include "base/util/Numeric.h"
#include "base/util/OperationCanceledError.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleBatch.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledCheckBox.h"
#include "controls/TextBlock.h"
#include "controls/WindowResizeGrips.h"
#include "controls/text/PlainTextPane.h"
#include "core/statistics/UsageStatistics.h"
#include "core/translation/LanguageDetector.h"
#include "core/translation/TranslationLanguage.h"
#include "core/translation/TranslationService.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/input/VirtualKeys.h"
#include "platform/messaging/UiDispatcher.h"
#include "services/translation/TranslationFlow.h"
#include "themes/AppIcon.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/TranslationResultWindowStyles.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceMenus.h"
#include "themes/WorkspaceToolTips.h"
#include "windows/ocr/StyledEllipse.h"
#include "windows/translation/SentenceLinkage.h"
#include "windows/translation/TranslationResultGeometry.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Ostrane::Windows {

using Controls::PlainTextPane;
using Controls::StyleClasses;
using Core::AppLogger;
using Core::TextTranslationResult;
using Core::TranslationLanguage;
using Core::TranslationTextPair;
using Geometry = TranslationResultGeometry;

namespace {

const QString Auto = QStringLiteral("auto");
const QString Warn = QStringLiteral("warn");
const QString NotValidStatus = QStringLiteral("请在设置中启用 bilibili-index，或配置所选翻译服务的密钥");
const QString FailedPrefix = QStringLiteral("翻译失败：");
constexpr int GeometrySaveDelayMs = 500;

// Neither minimised nor maximised nor full screen.
bool IsNormalState(const QWidget* window)
{
    return (window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0;
}

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// "翻译完成 · 2.3s": seconds in fixed point with one decimal.
QString FinishedStatus(double seconds)
{
    return QStringLiteral("翻译完成 · ") + QString::number(seconds, 'f', 1) + QLatin1Char('s');
}

// "原文 · 英语 · 120 字", the count only for a text that has one.
QString PaneLabel(const QString& prefix, const QString& language, qsizetype length)
{
    QString label = prefix + language;
    if (length > 0)
        label += QStringLiteral(" · ") + QString::number(length) + QStringLiteral(" 字");
    return label;
}

int Clamped(qint64 offset)
{
    return static_cast<int>(std::clamp<qint64>(offset, 0, std::numeric_limits<int>::max()));
}

// Pairs over the given texts as pairs over the texts the panes keep.
QList<TranslationTextPair> Remapped(const QList<TranslationTextPair>& pairs, const PlainTextPane::Form& source,
                                    const PlainTextPane::Form& target)
{
    QList<TranslationTextPair> mapped;
    mapped.reserve(pairs.size());
    for (const TranslationTextPair& pair : pairs) {
        const int sourceStart = source.Map(pair.SourceStart);
        const int sourceEnd = source.Map(Clamped(qint64(pair.SourceStart) + pair.SourceLength));
        const int targetStart = target.Map(pair.TargetStart);
        const int targetEnd = target.Map(Clamped(qint64(pair.TargetStart) + pair.TargetLength));
        mapped.append({sourceStart, sourceEnd - sourceStart, targetStart, targetEnd - targetStart});
    }
    return mapped;
}

// The key of backslash and vertical bar, or the extra key beside the left
// Shift of 102-key layouts.
bool IsBackslashKey(const QKeyEvent* event)
{
    quint32 virtualKey = Platform::VirtualKeys::VirtualKeyOfQtKey(static_cast<Qt::Key>(event->key()));
    if (virtualKey == 0)
        virtualKey = Platform::VirtualKeys::VirtualKeyOfKeysym(event->nativeVirtualKey());
    constexpr quint32 OemPipe = 0xDC;
    constexpr quint32 OemBackslash = 0xE2;
    return virtualKey == OemPipe || virtualKey == OemBackslash;
}

} // namespace

// ---- opening

TranslationResultWindow* TranslationResultWindow::ForText(const QString& text, const Core::AppSettings& settings)
{
    auto* window = new TranslationResultWindow;
    window->SetupCommon(settings);
    window->TxtSource->SetText(text);
    const Core::ResolvedLanguages pair =
        Core::LanguageDetector::ResolveLanguages(window->SourceText(), window->m_sourceLanguage,
                                                 window->m_targetLanguage, window->m_config.SecondaryTargetLanguage);
    if (pair.UsedSecondaryTarget) {
        window->m_targetLanguage = pair.To;
        window->SyncLanguageCombos();
    }
    window->UpdateCounts();
    window->UpdateEmptyState();
    window->StartTranslation();
    return window;
}

TranslationResultWindow* TranslationResultWindow::FromResult(const Core::TranslationResult& result,
                                                             const Core::AppSettings& settings)
{
    auto* window = new TranslationResultWindow;
    window->SetupCommon(settings);
    if (!result.From.isEmpty())
        window->m_sourceLanguage = result.From;
    if (!result.To.isEmpty())
        window->m_targetLanguage = result.To;
    window->m_detectedLanguage = result.DetectedLanguage;
    window->SyncLanguageCombos();
    // The panes first: the source's change handler drops pairs that do not
    // belong to its text.
    window->TxtSource->SetText(result.SourceText);
    window->TxtTarget->SetText(result.TranslatedText);
    window->m_sentencePairs = Remapped(result.SentencePairs, PlainTextPane::Form(result.SourceText),
                                       PlainTextPane::Form(result.TranslatedText));
    window->m_sourceSnapshot = window->SourceText();
    window->m_targetSnapshot = window->TargetText();
    window->UpdateCounts();
    window->UpdateEmptyState();
    if (result.TranslatedText.isEmpty())
        window->StartTranslation();
    else
        window->SetStatus(
            result.ElapsedSeconds > 0 ? FinishedStatus(result.ElapsedSeconds) : QStringLiteral("翻译完成"), false);
    return window;
}

QString TranslationResultWindow::TranslateDetectedToInternal(const QString& code)
{
    QString trimmed = code.trimmed();
    if (const qsizetype dash = trimmed.indexOf(QLatin1Char('-')); dash >= 0)
        trimmed = trimmed.left(dash);
    for (const auto& [name, listed] : TranslationLanguage::TargetLanguages()) {
        if (listed.compare(trimmed, Qt::CaseInsensitive) == 0)
            return listed;
    }
    static const QList<std::pair<QString, QString>> providerCodes{
        {u"jp"_qs, u"ja"_qs},  {u"cht"_qs, u"zh-CHT"_qs}, {u"fra"_qs, u"fr"_qs}, {u"ara"_qs, u"ar"_qs},
        {u"kor"_qs, u"ko"_qs}, {u"may"_qs, u"ms"_qs},     {u"spa"_qs, u"es"_qs}, {u"vie"_qs, u"vi"_qs},
    };
    for (const auto& [provider, internal] : providerCodes) {
        if (provider == trimmed)
            return internal;
    }
    return QStringLiteral("en");
}

// ---- construction

TranslationResultWindow::TranslationResultWindow()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TranslationResultWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Its root border fills the whole window: no background fill under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("翻译 - Tamrix"));
    setWindowIcon(Themes::AppIcon::ForWindow(false));
    QFont base = font();
    base.setFamilies({QStringLiteral("Microsoft YaHei UI")});
    base.setPixelSize(14);
    setFont(base);

    {
        // Each control takes its styles once, polished and in its final
        // tree, instead of on creation, on each write and again at the show.
        const Controls::StyleBatch once;
        // The workspace sets first, then the window's own styles.
        Themes::Workspace::IncludeInto(this);
        Themes::WorkspaceMenus::IncludeInto(this);
        Themes::WorkspaceToolTips::IncludeInto(this);
        Themes::ThemeStyles::Of(this).Add(Themes::TranslationResultWindowStyles::Rules());

        InitializeComponent();
        ApplyIcons();
        StyleClasses::RestyleDescendants(this);
        new Controls::WindowResizeGrips(this);
        setMinimumSize(MinimumWidth, MinimumHeight);
        resize(DefaultWidth, DefaultHeight);
        BuildLanguageCombos();
        ensurePolished();
    }
    // The keys act before the focused control sees them; the language lists
    // are windows of their own and keep theirs.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child->window() == this)
            child->installEventFilter(this);
    }
}

TranslationResultWindow::~TranslationResultWindow()
{
    CancelRun();
}

void TranslationResultWindow::SetupCommon(const Core::AppSettings& settings)
{
    m_settings = std::make_shared<const Core::AppSettings>(settings);
    m_config = settings.ToTranslationConfig();
    m_sourceLanguage = m_config.SourceLanguage;
    m_targetLanguage = m_config.TargetLanguage;
    m_engineName = Services::TranslationFlow::GetEngineName(m_config);
    if (!m_engineName.isEmpty()) {
        TxtStatusEngine->setText(m_engineName);
        StatusEngineBadge->show();
    }
    SyncLanguageCombos();
    RestoreWindowGeometry();
    ApplyLayout();
}

QString TranslationResultWindow::SourceText() const
{
    return TxtSource->Text();
}

QString TranslationResultWindow::TargetText() const
{
    return TxtTarget->Text();
}

// ---- language pickers

void TranslationResultWindow::BuildLanguageCombos()
{
    const Core::FlagGuard suppress(m_suppressLanguageEvents);
    for (const auto& [name, code] : TranslationLanguage::SourceLanguages())
        CmbSourceLang->addItem(name, code);
    for (const auto& [name, code] : TranslationLanguage::TargetLanguages())
        CmbTargetLang->addItem(name, code);
}

int TranslationResultWindow::IndexOfLanguage(const QComboBox* picker, const QString& code)
{
    for (int i = 0; i < picker->count(); ++i) {
        if (picker->itemData(i).toString().compare(code, Qt::CaseInsensitive) == 0)
            return i;
    }
    return 0;
}

void TranslationResultWindow::SyncLanguageCombos()
{
    {
        const Core::FlagGuard suppress(m_suppressLanguageEvents);
        CmbSourceLang->setCurrentIndex(IndexOfLanguage(CmbSourceLang, m_sourceLanguage));
        CmbTargetLang->setCurrentIndex(IndexOfLanguage(CmbTargetLang, m_targetLanguage));
    }
    UpdateLabels();
}

void TranslationResultWindow::UpdateLabels()
{
    const QString sourceName =
        m_sourceLanguage == Auto && !m_detectedLanguage.isEmpty()
            ? QStringLiteral("检测到") + TranslationLanguage::GetDetectedLanguageDisplayName(m_detectedLanguage)
            : TranslationLanguage::GetDisplayName(m_sourceLanguage);
    TxtSourceLab->setText(PaneLabel(QStringLiteral("原文 · "), sourceName, SourceText().size()));
    TxtTargetLab->setText(PaneLabel(QStringLiteral("译文 · "), TranslationLanguage::GetDisplayName(m_targetLanguage),
                                    TargetText().size()));
}

void TranslationResultWindow::OnSourceLangChanged()
{
    const int index = CmbSourceLang->currentIndex();
    if (m_suppressLanguageEvents || index < 0)
        return;
    const QString tag = CmbSourceLang->itemData(index).toString();
    m_sourceLanguage = tag.isEmpty() ? Auto : tag;
    SyncLanguageCombos();
    StartTranslation();
}

void TranslationResultWindow::OnTargetLangChanged()
{
    const int index = CmbTargetLang->currentIndex();
    if (m_suppressLanguageEvents || index < 0)
        return;
    const QString tag = CmbTargetLang->itemData(index).toString();
    m_targetLanguage = tag.isEmpty() ? QStringLiteral("zh") : tag;
    SyncLanguageCombos();
    StartTranslation();
}

// ---- translation runs

void TranslationResultWindow::StartTranslation()
{
    TranslateAsync(std::make_shared<Core::TranslationService>(m_config));
}

void TranslationResultWindow::TranslateAsync(std::shared_ptr<Core::TranslationService> service)
{
    const QString text = SourceText();
    if (IsBlank(text)) {
        SetStatus(QString(), false);
        return;
    }
    if (text.size() > MaxSourceLength) {
        SetStatus(QStringLiteral("原文超出 ") + QString::number(MaxSourceLength) +
                      QStringLiteral(" 字符上限，请精简后再翻译"),
                  true);
        return;
    }
    if (!m_config.IsValid()) {
        SetStatus(NotValidStatus, true);
        return;
    }
    CancelRun();
    m_runCancellation.emplace();
    m_inFlightText = text;
    InvalidateSentencePairs();
    SetLoading(true);
    // The invalidation's hint came before the run was under way.
    UpdateStatusBarHint();
    // No language resolution here: an "auto" source reaches the service as such.
    DoTranslateAsync(QPointer<TranslationResultWindow>(this), std::move(service), text, m_sourceLanguage,
                     m_targetLanguage, *m_runCancellation);
}

QCoro::Task<void> TranslationResultWindow::DoTranslateAsync(QPointer<TranslationResultWindow> self,
                                                            std::shared_ptr<Core::TranslationService> service,
                                                            QString text, QString from, QString to,
                                                            std::stop_source cancellation)
{
    const std::stop_token cancel = cancellation.get_token();
    try {
        QElapsedTimer stopwatch;
        stopwatch.start();
        const QFuture<TextTranslationResult> answer = service->TranslateDocumentAsync(text, from, to, {}, cancel);
        // Rethrows the error the service ended with.
        co_await QFuture<void>(answer);
        if (answer.resultCount() == 0)
            throw Core::OperationCanceledError();
        const double seconds = static_cast<double>(stopwatch.nsecsElapsed()) / 1e9;
        if (self && !cancel.stop_requested())
            self->ApplyResult(answer.result(), text, seconds);
    } catch (const Core::OperationCanceledError&) {
        // Whoever cancelled owns the window's state.
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("TranslationResultWindow.DoTranslateAsync 异常"), exception);
        if (self && !cancel.stop_requested())
            self->SetStatus(FailedPrefix + QString::fromUtf8(exception.what()), true);
    }
    if (!self)
        co_return;
    if (!cancel.stop_requested()) {
        self->SetLoading(false);
        self->UpdateStatusBarHint();
    }
    emit self->TranslationFinished();
}

void TranslationResultWindow::ApplyResult(const TextTranslationResult& result, const QString& text, double seconds)
{
    // A source edited since the run started gets no stale translation.
    if (SourceText() != text)
        return;
    if (!result.Success) {
        SetStatus(FailedPrefix + result.ErrorMessage, true);
        return;
    }
    Core::UsageStatistics::RecordTranslate();
    TxtTarget->SetText(result.Text);
    // The source offsets are of the run's text, which the pane holds as is.
    m_sentencePairs = Remapped(result.Pairs, PlainTextPane::Form(text), PlainTextPane::Form(result.Text));
    m_sourceSnapshot = text;
    m_targetSnapshot = TargetText();
    m_detectedLanguage = result.DetectedLanguage;
    SyncLanguageCombos();
    UpdateCounts();
    SetStatus(FinishedStatus(seconds), false);
}

void TranslationResultWindow::CancelRun()
{
    if (m_runCancellation) {
        m_runCancellation->request_stop();
        m_runCancellation.reset();
    }
}

void TranslationResultWindow::SetLoading(bool loading)
{
    m_isLoading = loading;
    StyleClasses::Set(StatusDot, QStringLiteral("busy"), loading);
    BtnTranslate->setEnabled(!loading);
    BtnReTranslate->setEnabled(!loading);
    if (loading)
        SetStatus(QStringLiteral("翻译中…"), false);
    UpdateCounts();
    UpdateEmptyState();
}

void TranslationResultWindow::SetStatus(const QString& text, bool warn)
{
    TxtStatus->setText(text);
    StyleClasses::Set(TxtStatus, Warn, warn);
}

void TranslationResultWindow::UpdateCounts()
{
    const qsizetype length = SourceText().size();
    UpdateLabels();
    StyleClasses::Set(TxtSourceLab, Warn, length > MaxSourceLength);
    const bool translatable = length > 0 && length <= MaxSourceLength && !m_isLoading;
    BtnTranslate->setEnabled(translatable);
    BtnReTranslate->setEnabled(translatable);
}

void TranslationResultWindow::UpdateEmptyState()
{
    const bool blank = IsBlank(SourceText());
    EmptyPanel->setVisible(blank);
    SkeletonPanel->setVisible(m_isLoading && !blank);
    TxtTarget->setVisible(!blank && !m_isLoading);
    if (blank && !m_isDrawerOpen)
        SetDrawerOpen(true);
}

void TranslationResultWindow::OnSourceTextChanged()
{
    const QString text = SourceText();
    if (m_isLoading && text != m_inFlightText) {
        // The edit owns the run now: its answer would belong to another text.
        if (m_runCancellation)
            m_runCancellation->request_stop();
        SetLoading(false);
    }
    if (text != m_sourceSnapshot)
        InvalidateSentencePairs();
    UpdateCounts();
    UpdateEmptyState();
}

// ---- copy, swap and keys

void TranslationResultWindow::OnCopyClick()
{
    QString text = TxtTarget->SelectedText();
    if (text.isEmpty())
        text = TargetText();
    if (text.isEmpty())
        return;
    try {
        Core::ClipboardService::SetText(text);
    } catch (const std::exception&) {
        // The clipboard service has logged it; nothing was copied.
        return;
    }
    SetStatus(QStringLiteral("译文已复制到剪贴板"), false);
}

void TranslationResultWindow::OnSwapClick()
{
    const QString newSource = m_targetLanguage;
    const QString newTarget = m_sourceLanguage != Auto        ? m_sourceLanguage
                              : !m_detectedLanguage.isEmpty() ? TranslateDetectedToInternal(m_detectedLanguage)
                                                              : QStringLiteral("zh");
    m_sourceLanguage = newSource;
    m_targetLanguage = newTarget;
    SyncLanguageCombos();
    const QString oldSource = SourceText();
    const QString oldTarget = TargetText();
    TxtSource->SetText(oldTarget);
    TxtTarget->SetText(oldSource);
    UpdateCounts();
    UpdateEmptyState();
    if (!IsBlank(SourceText()))
        StartTranslation();
}

bool TranslationResultWindow::IsLanguageListOpen() const
{
    return CmbSourceLang->view()->isVisible() || CmbTargetLang->view()->isVisible();
}

bool TranslationResultWindow::OnPreviewKeyDown(QKeyEvent* event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const int key = event->key();
    if (ctrl && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        StartTranslation();
        return true;
    }
    if (ctrl && !shift && key == Qt::Key_S) {
        OnSwapClick();
        return true;
    }
    if (ctrl && shift && key == Qt::Key_C) {
        OnCopyClick();
        return true;
    }
    if (ctrl && !shift && IsBackslashKey(event)) {
        SetDrawerOpen(!m_isDrawerOpen);
        return true;
    }
    if (ctrl && !shift && key == Qt::Key_R) {
        StartTranslation();
        return true;
    }
    if (key != Qt::Key_Escape || IsLanguageListOpen())
        return false;
    if (m_isDrawerOpen) {
        SetDrawerOpen(false);
    } else if (!m_isLoading) {
        close();
    } else {
        if (m_runCancellation)
            m_runCancellation->request_stop();
        SetLoading(false);
    }
    return true;
}

bool TranslationResultWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this && OnPreviewKeyDown(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    if (watched == DividerGrip && OnDividerGripEvent(event))
        return true;
    if (event->type() == QEvent::Enter && (watched == SrcScroll || watched == TgtScroll))
        OnPanePointerEntered(static_cast<QScrollArea*>(watched));
    // The press and the moves have placed the caret and the selection by
    // the time the release arrives.
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == TxtSource->viewport() || watched == TxtTarget->viewport()))
        OnSentenceReleased(watched == TxtSource->viewport(), static_cast<QMouseEvent*>(event));
    if (watched == TitleBar) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            OnTitleBarPointerPressed(static_cast<QMouseEvent*>(event));
            return event->isAccepted();
        }
        if (m_titleBarMove.Filter(TitleBar, event))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- title bar and lifetime

void TranslationResultWindow::OnTitleBarPointerPressed(QMouseEvent* event)
{
    event->ignore();
    if (event->button() != Qt::LeftButton)
        return;
    event->accept();
    if (event->type() == QEvent::MouseButtonDblClick)
        ToggleMaximize();
    else
        m_titleBarMove.Filter(TitleBar, event);
}

void TranslationResultWindow::OnMinimizeClick()
{
    showMinimized();
}

void TranslationResultWindow::ToggleMaximize()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void TranslationResultWindow::setVisible(bool visible)
{
    if (visible && !m_opened) {
        m_opened = true;
        OnWindowOpened();
    }
    QWidget::setVisible(visible);
}

void TranslationResultWindow::OnWindowOpened()
{
    EnsureWindowSizeWithinScreen();
    // Centred once its size is known, so that a shrunk window is on screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TranslationResultWindow::EnsureWindowSizeWithinScreen()
{
    try {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr && !QGuiApplication::screens().isEmpty())
            screen = QGuiApplication::screens().constFirst();
        if (screen == nullptr)
            return;
        const double scale = screen->devicePixelRatio();
        const QSizeF workAreaPixels = QSizeF(screen->availableGeometry().size()) * scale;
        if (const std::optional<QSizeF> fitted = Geometry::FittedToWorkArea(QSizeF(size()), workAreaPixels, scale))
            resize(fitted->toSize());
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("TranslationResultWindow.EnsureWindowSizeWithinScreen 异常：") +
                        QString::fromUtf8(exception.what()));
    }
}

void TranslationResultWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && !m_closed) {
        m_closed = true;
        OnWindowClosed();
    }
}

void TranslationResultWindow::OnWindowClosed()
{
    if (m_geometryTimer != nullptr)
        m_geometryTimer->stop();
    SaveCurrentGeometry();
    CancelRun();
}

// ---- sentence linkage

void TranslationResultWindow::InvalidateSentencePairs()
{
    const bool hadPairs = !m_sentencePairs.isEmpty();
    m_sentencePairs.clear();
    ++m_selectionVersion;
    if (hadPairs) {
        // Removes a partner highlight in the target.
        const Core::FlagGuard programmatic(m_isProgrammaticSelection);
        TxtTarget->SetSelection(0, 0);
    }
    UpdateStatusBarHint();
}

void TranslationResultWindow::UpdateStatusBarHint()
{
    if (TxtSyncScroll == nullptr || TxtHint == nullptr)
        return;
    if (ChkSentenceLink->isChecked())
        TxtSyncScroll->setText(!m_sentencePairs.isEmpty() ? QStringLiteral("点选句子定位")
                               : m_isLoading              ? QStringLiteral("翻译中")
                                                          : QStringLiteral("结果无精确句对"));
    else
        TxtSyncScroll->setText(m_isDrawerOpen ? QStringLiteral("同步滚动 开") : QStringLiteral("同步滚动 关"));
    TxtHint->setText(m_isDrawerOpen ? QStringLiteral("Ctrl+Enter 翻译") : QStringLiteral("Ctrl+\\ 展开原文"));
}

void TranslationResultWindow::OnSentenceLinkChanged()
{
    if (TxtSource == nullptr || TxtTarget == nullptr)
        return;
    UpdateStatusBarHint();
    if (ChkSentenceLink->isChecked()) {
        if (!m_sentencePairs.isEmpty())
            SelectSentence(true, TxtSource->SelectionStart(), TxtSource->SelectionEnd());
        else if (!m_isLoading && !TargetText().isEmpty())
            SetStatus(QStringLiteral("当前结果没有精确句对，原译文保持不变"), true);
        return;
    }
    ++m_selectionVersion;
    const Core::FlagGuard programmatic(m_isProgrammaticSelection);
    TxtTarget->SetSelection(0, 0);
}

void TranslationResultWindow::OnSentenceSelectionChanged(QObject* sender)
{
    if (m_isProgrammaticSelection)
        return;
    if (sender == TxtSource)
        SelectSentence(true, TxtSource->SelectionStart(), TxtSource->SelectionEnd());
    else if (sender == TxtTarget)
        SelectSentence(false, TxtTarget->SelectionStart(), TxtTarget->SelectionEnd());
}

void TranslationResultWindow::OnSentenceReleased(bool fromSource, const QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const PlainTextPane* pane = fromSource ? TxtSource : TxtTarget;
    SelectSentence(fromSource, pane->SelectionStart(), pane->SelectionEnd());
}

void TranslationResultWindow::SelectSentence(bool fromSource, int a, int b)
{
    if (m_isProgrammaticSelection || m_isLoading || !ChkSentenceLink->isChecked() || m_sentencePairs.isEmpty() ||
        SourceText() != m_sourceSnapshot || TargetText() != m_targetSnapshot)
        return;
    const std::optional<SentenceLinkage::Range> partner =
        SentenceLinkage::PartnerRange(m_sentencePairs, fromSource, a, b);
    if (!partner)
        return;
    {
        const Core::FlagGuard programmatic(m_isProgrammaticSelection);
        if (fromSource) {
            TxtTarget->SetSelection(partner->Start, partner->End);
        } else {
            SetDrawerOpen(true);
            TxtSource->SetSelection(partner->Start, partner->End);
        }
    }
    const int version = ++m_selectionVersion;
    const QPointer<TranslationResultWindow> self(this);
    const int start = partner->Start;
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Loaded, [self, fromSource, start, version] {
        if (self)
            self->ScrollToPartner(fromSource, start, version);
    });
}

void TranslationResultWindow::ScrollToPartner(bool fromSource, int partnerStart, int version)
{
    if (version != m_selectionVersion || m_isLoading)
        return;
    QScrollArea* scroller = fromSource ? TgtScroll : SrcScroll;
    const PlainTextPane* measured = fromSource ? TxtTarget : TxtSource;
    QWidget* content = scroller->widget();
    if (content == nullptr || (measured != content && !content->isAncestorOf(measured)))
        return;
    const double y = measured->CaretRect(partnerStart).top() + measured->mapTo(content, QPoint(0, 0)).y();
    const double offset = SentenceLinkage::PartnerScrollOffset(y, scroller->viewport()->height(), content->height());
    scroller->verticalScrollBar()->setValue(static_cast<int>(std::lround(offset)));
}

// ---- synchronised scrolling

void TranslationResultWindow::OnPanePointerEntered(QScrollArea* scroller)
{
    m_activeScroller = scroller;
}

void TranslationResultWindow::OnScrollChanged(QScrollArea* scroller)
{
    if (!m_isDrawerOpen || m_isSyncingScroll)
        return;
    if (m_activeScroller != nullptr && m_activeScroller != scroller)
        return;
    SyncScroll(scroller, scroller == SrcScroll ? TgtScroll : SrcScroll);
}

void TranslationResultWindow::SyncScroll(QScrollArea* from, QScrollArea* to)
{
    if (ChkSentenceLink->isChecked())
        return;
    // The scroll bars' maxima are the extents less the viewports.
    const std::optional<double> offset = SentenceLinkage::ProportionalOffset(
        from->verticalScrollBar()->value(), from->verticalScrollBar()->maximum(), to->verticalScrollBar()->maximum());
    if (!offset)
        return;
    const Core::FlagGuard syncing(m_isSyncingScroll);
    to->verticalScrollBar()->setValue(static_cast<int>(std::lround(*offset)));
}

// ---- drawer

void TranslationResultWindow::SetDrawerOpen(bool open)
{
    if (m_isDrawerOpen == open)
        return;
    if (!open)
        CaptureDrawerSize();
    m_isDrawerOpen = open;
    UpdateDividerGripCursor();
    ApplyDrawerSize();
    UpdateStatusBarHint();
    if (open)
        TxtSource->setFocus();
}

double TranslationResultWindow::CurrentWidth() const
{
    // Before the first layout pass the window has only the size it was given.
    return width() > 0 ? width() : DefaultWidth;
}

bool TranslationResultWindow::OnDividerGripEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        m_isGripHovered = true;
        UpdateDividerGripVisual();
        return false;
    case QEvent::Leave:
        m_isDragging = false;
        m_isGripHovered = false;
        UpdateDividerGripVisual();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        OnDividerGripPressed(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        OnDividerGripMoved(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        OnDividerGripReleased(static_cast<QMouseEvent*>(event));
        return true;
    default:
        return false;
    }
}

double TranslationResultWindow::DragCoordinate(const QMouseEvent* event) const
{
    return m_isNarrow ? event->scenePosition().y() : event->scenePosition().x();
}

void TranslationResultWindow::OnDividerGripPressed(const QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (event->type() != QEvent::MouseButtonDblClick) {
        m_isDragging = true;
        m_dragStart = DragCoordinate(event);
        m_dragStartSize = m_isNarrow ? m_drawerHeight : m_drawerWidth;
        return;
    }
    if (!m_isDrawerOpen)
        return;
    m_suppressNextRelease = true;
    m_drawerWidth = Geometry::DefaultDrawerWidth;
    m_drawerHeight = Geometry::DefaultDrawerHeight;
    ApplyDrawerSize();
    ScheduleSaveGeometry();
}

void TranslationResultWindow::OnDividerGripMoved(const QMouseEvent* event)
{
    if (!m_isDragging || !m_isDrawerOpen)
        return;
    const double size = m_dragStartSize + (DragCoordinate(event) - m_dragStart);
    if (m_isNarrow)
        m_drawerHeight = Geometry::ClampDrawerHeight(size);
    else
        m_drawerWidth = Geometry::ClampDrawerWidth(size);
    ApplyDrawerSize();
}

void TranslationResultWindow::OnDividerGripReleased(const QMouseEvent* event)
{
    if (m_suppressNextRelease) {
        m_suppressNextRelease = false;
    } else if (m_isDragging) {
        if (std::abs(DragCoordinate(event) - m_dragStart) < 3)
            SetDrawerOpen(!m_isDrawerOpen);
        else
            ScheduleSaveGeometry();
    }
    m_isDragging = false;
}

// ---- window and drawer sizes

void TranslationResultWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnSizeChanged();
}

void TranslationResultWindow::OnSizeChanged()
{
    if (m_bodyGrid == nullptr || TxtHint == nullptr)
        return;
    if (Geometry::IsNarrow(CurrentWidth()) != m_isNarrow)
        ApplyLayout();
    if (IsNormalState(this))
        ScheduleSaveGeometry();
}

void TranslationResultWindow::RestoreWindowGeometry()
{
    const Core::AppSettings& settings = *m_settings;
    QSize restored = size();
    if (const std::optional<double> side =
            Geometry::RestoredSide(settings.TranslationEditWindowWidth, Geometry::MinimumWidth))
        restored.setWidth(Core::SaturatingRoundToInt(*side));
    if (const std::optional<double> side =
            Geometry::RestoredSide(settings.TranslationEditWindowHeight, Geometry::MinimumHeight))
        restored.setHeight(Core::SaturatingRoundToInt(*side));
    resize(restored);
    m_drawerWidth = Geometry::RestoredDrawerWidth(settings.TranslationEditDrawerWidth);
    m_drawerHeight = Geometry::RestoredDrawerHeight(settings.TranslationEditDrawerHeight);
    m_skipDrawerCaptureOnce = true;
}

void TranslationResultWindow::ScheduleSaveGeometry()
{
    if (m_geometryTimer == nullptr) {
        m_geometryTimer = new QTimer(this);
        m_geometryTimer->setObjectName(QStringLiteral("GeometryTimer"));
        m_geometryTimer->setInterval(GeometrySaveDelayMs);
        connect(m_geometryTimer, &QTimer::timeout, this, [this] {
            m_geometryTimer->stop();
            SaveCurrentGeometry();
        });
    }
    m_geometryTimer->stop();
    m_geometryTimer->start();
}

void TranslationResultWindow::SaveCurrentGeometry()
{
    try {
        if (!IsNormalState(this))
            return;
        const double currentWidth = width() > 0 ? width() : DefaultWidth;
        const double currentHeight = height() > 0 ? height() : DefaultHeight;
        if (currentWidth < Geometry::MinimumWidth || currentHeight < Geometry::MinimumHeight)
            return;
        const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current();
        if (!settings)
            return;
        Geometry::Sizes stored{settings->TranslationEditWindowWidth, settings->TranslationEditWindowHeight,
                               settings->TranslationEditDrawerWidth, settings->TranslationEditDrawerHeight};
        if (!Geometry::UpdateStored(stored, {currentWidth, currentHeight, m_drawerWidth, m_drawerHeight}))
            return;
        settings->TranslationEditWindowWidth = stored.WindowWidth;
        settings->TranslationEditWindowHeight = stored.WindowHeight;
        settings->TranslationEditDrawerWidth = stored.DrawerWidth;
        settings->TranslationEditDrawerHeight = stored.DrawerHeight;
        if (!settings->Save())
            throw std::runtime_error("settings.ini was not written");
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("TranslationResultWindow.SaveCurrentGeometry 异常：") +
                        QString::fromUtf8(exception.what()));
    }
}

} // namespace Ostrane::Windows
