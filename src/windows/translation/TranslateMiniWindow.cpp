#include "windows/translation/TranslateMiniWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/OperationCanceledError.h"
#include "controls/ContinuousBorder.h"
#include "controls/LayoutMetrics.h"
#include "controls/StyleBatch.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "core/statistics/UsageStatistics.h"
#include "core/translation/LanguageDetector.h"
#include "core/translation/TranslationLanguage.h"
#include "core/translation/TranslationService.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "services/translation/MiniWindowPlacement.h"
#include "services/translation/TranslationFlow.h"
#include "themes/ThemeResolver.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceMenus.h"
#include "themes/WorkspaceToolTips.h"
#include "windows/recording/RecordWindowAlpha.h"
#include "windows/translation/ColumnTextBlock.h"
#include "windows/translation/TranslationResultWindow.h"

#include <QApplication>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPromise>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace Ostrane::Windows {

using Controls::ContinuousBorder;
using Controls::StyleClasses;
using Controls::TextBlock;
using Core::AppLogger;
using Core::TextTranslationResult;
using Core::TranslationLanguage;
using Core::TranslationSourceSpan;
using Platform::NativeHandle;

namespace {

const QString Waiting = QStringLiteral("等待翻译…");
const QString NotTranslated = QStringLiteral("尚未翻译");
const QString TargetLabel = QStringLiteral("译文");
const QString SourceLabel = QStringLiteral("原文");

QPointer<TranslateMiniWindow>& OpenPopup()
{
    static QPointer<TranslateMiniWindow> popup;
    return popup;
}

double ScaleOf(const QScreen* screen)
{
    return screen && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
}

// The screen in physical pixels, as the placement reads it.
Services::PlacementScreen Physical(const QScreen* screen)
{
    const double scale = ScaleOf(screen);
    const auto px = [scale](const QRect& r) {
        return QRect((QPointF(r.topLeft()) * scale).toPoint(), (QSizeF(r.size()) * scale).toSize());
    };
    return {px(screen->geometry()), px(screen->availableGeometry()), screen->devicePixelRatio()};
}

// The card's text column: the window less its shadow margins, its border
// and the margins of its rows.
constexpr int ColumnWidth =
    TranslateMiniWindow::WindowWidth - 2 * int(Services::MiniWindowPlacement::ShadowMargin) - 2 * 1 - 2 * 16;

} // namespace

TranslateMiniWindow::TranslateMiniWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TranslateMiniWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_composited = RecordWindowAlpha::RequestWhereComposited(*this);
    setWindowTitle(QStringLiteral("翻译"));
    QFont base = font();
    base.setFamilies({QStringLiteral("Microsoft YaHei UI")});
    base.setPixelSize(14);
    setFont(base);
    {
        // Each control takes its styles once, polished and in its final
        // tree, instead of on creation, on each write and again at the show.
        const Controls::StyleBatch once;
        Themes::Workspace::IncludeInto(this);
        Themes::WorkspaceMenus::IncludeInto(this);
        Themes::WorkspaceToolTips::IncludeInto(this);
        BuildLayout();
        StyleClasses::RestyleDescendants(this);
        ensurePolished();
    }
    setFixedWidth(WindowWidth);
    setMaximumHeight(MaximumHeight);
    installEventFilter(this);
    RootBorder->installEventFilter(this);
}

TranslateMiniWindow::~TranslateMiniWindow()
{
    // Whatever closed the popup, its run ends with it.
    CancelRun();
    if (OpenPopup() == this)
        OpenPopup() = nullptr;
}

TextBlock* TranslateMiniWindow::RowBlock(const QString& text, bool isSource)
{
    auto* block = new TextBlock;
    SetUpSelectable(block, text, isSource, true);
    return block;
}

ColumnTextBlock* TranslateMiniWindow::ColumnBlock(bool isSource, QWidget* parent)
{
    auto* block = new ColumnTextBlock(ColumnWidth, parent);
    SetUpSelectable(block, {}, isSource, false);
    return block;
}

void TranslateMiniWindow::SetUpSelectable(TextBlock* block, const QString& text, bool isSource, bool inRow)
{
    // The format before the text: a format change sets the text again.
    block->setTextFormat(Qt::PlainText);
    block->setText(text);
    block->setWordWrap(true);
    block->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    block->SetFontSize(isSource ? 12 : 14);
    if (!isSource)
        block->SetFontWeight(500);
    block->SetForegroundResource(isSource ? QStringLiteral("OztTextMutedBrush")
                                          : QStringLiteral("OztTextPrimaryBrush"));
    if (inRow)
        StyleClasses::Set(block, isSource ? QStringLiteral("miniStreamSource") : QStringLiteral("miniStreamTarget"));
    block->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(block, &QWidget::customContextMenuRequested, this,
            [this, block, isSource](const QPoint& at) { ShowBlockMenu(block, isSource, at); });
    // The popup's keys act before the block's own copy.
    block->installEventFilter(this);
}

void TranslateMiniWindow::ShowBlockMenu(TextBlock* block, bool isSource, const QPoint& at)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<TextBlock> owner(block);
    menu->addAction(QStringLiteral("复制选中内容"), this, [this, owner, isSource] {
        const QString selected = owner ? owner->selectedText() : QString();
        if (!selected.isEmpty())
            CopyText(selected, isSource ? SourceLabel : TargetLabel);
        else if (owner == TxtSource)
            CopySource();
        else if (owner != nullptr && owner == m_target)
            CopyTarget();
    });
    if (isSource)
        menu->addAction(QStringLiteral("复制完整原文"), this, &TranslateMiniWindow::CopySource);
    else
        menu->addAction(QStringLiteral("复制完整译文"), this, &TranslateMiniWindow::CopyTarget);
    m_menu = menu;
    menu->popup(block->mapToGlobal(at));
}

bool TranslateMiniWindow::IsMenuOpen() const
{
    return m_menu && m_menu->isVisible();
}

// ---- opening and refilling

TranslateMiniWindow* TranslateMiniWindow::ShowForText(const QString& text, const Core::AppSettings& settings,
                                                      const QRect& anchor)
{
    if (TranslateMiniWindow* open = OpenPopup(); open && !open->m_closing) {
        open->RefreshWith(text, settings, anchor);
        return open;
    }
    // Asked before the popup is built: the answer travels while it is.
    Platform::NativeMethods::CursorPosQuery cursor;
    auto* popup = new TranslateMiniWindow;
    OpenPopup() = popup;
    popup->m_sourceText = text;
    popup->TxtSource->setText(text);
    popup->SetupCommon(settings, anchor);
    // Without an answer the placement asks again.
    if (QPoint at; cursor.Take(at))
        popup->m_cursor = at;
    popup->SetOpacity(0);
    popup->show();
    popup->activateWindow();
    return popup;
}

TranslateMiniWindow* TranslateMiniWindow::Open()
{
    return OpenPopup();
}

void TranslateMiniWindow::SetupCommon(const Core::AppSettings& settings, const QRect& anchor)
{
    m_settings = settings;
    m_anchor = anchor;
    m_config = settings.ToTranslationConfig();
    m_engineName = Services::TranslationFlow::GetEngineName(m_config);
    ApplyLanguagePair();
    UpdateEngineBadge();
}

void TranslateMiniWindow::RefreshWith(const QString& text, const Core::AppSettings& settings, const QRect& anchor)
{
    m_anchor = anchor;
    QPoint cursor;
    m_cursor = Platform::NativeMethods::GetCursorPos(cursor) ? std::optional(cursor) : std::nullopt;
    SetupCommon(settings, anchor);
    m_sourceText = text;
    m_targetText.clear();
    m_result.reset();
    m_retryCount = 0;
    TxtSource->setText(text);
    ApplyLanguagePair();
    SetOpacity(0);
    QTimer::singleShot(60, this, [this] {
        if (!m_closing)
            SetOpacity(1);
    });
    PositionNearAnchor();
    StartTranslation();
}

void TranslateMiniWindow::setVisible(bool visible)
{
    // The first view is filled in and sized before the native window is
    // made: it is made at its place and size, and the show lays it out once.
    if (visible && !m_opened && !testAttribute(Qt::WA_WState_Created))
        OnOpened();
    QWidget::setVisible(visible);
}

void TranslateMiniWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (!m_opened)
        OnOpened();
    if (!Platform::WindowHelper::HideFromTaskSwitchers(NativeHandle(winId())))
        AppLogger::Warn(QStringLiteral("TranslateMiniWindow 未能隐藏任务栏项"));
    // Made where its logical position puts it; a fractional scale needs the
    // native placement now that the window exists.
    if (!m_placedExactly)
        PositionNearAnchor();
    // The compositor asked about as the popup was made: it fades in.
    FadeTo(1, m_composited);
}

void TranslateMiniWindow::OnOpened()
{
    m_opened = true;
    // Each view the run starts with fits the height to itself.
    StartTranslation();
    PositionNearAnchor();
}

void TranslateMiniWindow::ApplyLanguagePair()
{
    const Core::ResolvedLanguages pair = Core::LanguageDetector::ResolveLanguages(
        m_sourceText, m_config.SourceLanguage, m_config.TargetLanguage, m_config.SecondaryTargetLanguage);
    m_fromLanguage = pair.From;
    m_toLanguage = pair.To;
    const bool detected = m_config.SourceLanguage == u"auto" && pair.DetectedLanguage != u"auto";
    TxtSourceLang->setText(detected ? TranslationLanguage::GetDetectedLanguageDisplayName(pair.DetectedLanguage) +
                                          QStringLiteral("（检测）")
                                    : TranslationLanguage::GetDisplayName(m_config.SourceLanguage));
    TxtTargetLang->setText(TranslationLanguage::GetDisplayName(m_toLanguage));
}

void TranslateMiniWindow::UpdateEngineBadge()
{
    const bool shown = !m_engineName.isEmpty();
    EngineSep->setVisible(shown);
    TxtEngine->setVisible(shown);
    TxtEngine->setText(m_engineName);
}

// ---- placement

void TranslateMiniWindow::PositionNearAnchor()
{
    try {
        if (!m_cursor) {
            QPoint cursor;
            if (Platform::NativeMethods::GetCursorPos(cursor))
                m_cursor = cursor;
        }
        Services::MiniWindowPlacementInput input;
        for (const QScreen* screen : QGuiApplication::screens())
            input.Screens.append(Physical(screen));
        if (const QScreen* primary = QGuiApplication::primaryScreen())
            input.Primary = Physical(primary);
        input.WindowScale = devicePixelRatioF();
        input.Cursor = m_cursor;
        input.Anchor = m_anchor;
        input.WindowSize = size();
        input.Mode = m_settings.TranslateMiniWindowPosition;
        const QPoint at = Services::MiniWindowPlacement::WindowPosition(input);
        const QPoint reference = m_cursor.value_or(m_anchor.center());
        const auto chosen = Services::MiniWindowPlacement::PickScreen(input.Screens, input.Primary, reference);
        const double scale = chosen && chosen->Scale > 0 ? chosen->Scale : 1.0;
        move((QPointF(at) / scale).toPoint());
        // Logical positions cannot hold every physical pixel at fractional scales.
        m_placedExactly = scale == 1.0 && devicePixelRatioF() == 1.0;
        if (isVisible())
            Platform::NativeMethods::SetWindowPos(NativeHandle(winId()), 0, at.x(), at.y(), 0, 0,
                                                  Platform::NativeMethods::SwpNoSize |
                                                      Platform::NativeMethods::SwpNoZOrder |
                                                      Platform::NativeMethods::SwpNoActivate);
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("TranslateMiniWindow.PositionNearAnchor 定位异常：") +
                        QString::fromUtf8(exception.what()));
    }
}

void TranslateMiniWindow::FitHeight()
{
    // Parts shown or hidden before the window is shown have told only their
    // parent: the hints are measured anew. The show lays the parts out at
    // the height found here; a hidden window is not laid out before it.
    QLayout* outer = layout();
    if (!isVisible())
        Controls::LayoutMetrics::InvalidateMeasureDeep(this);
    else
        outer->activate();
    const int wanted =
        outer->hasHeightForWidth() ? outer->totalHeightForWidth(WindowWidth) : outer->sizeHint().height();
    const int height = std::clamp(wanted, 1, MaximumHeight);
    if (height != this->height())
        resize(WindowWidth, height);
}

void TranslateMiniWindow::paintEvent(QPaintEvent* event)
{
    RecordWindowAlpha::PaintBackdrop(*this, *event);
}

void TranslateMiniWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_movedByUser && m_opened)
        PositionNearAnchor();
}

// ---- runs

void TranslateMiniWindow::StartTranslation()
{
    if (!m_config.IsValid()) {
        if (m_run)
            m_run->request_stop();
        ShowError(QStringLiteral("CONFIG_ERROR"), QStringLiteral("未配置翻译服务密钥，请在设置中配置"));
        return;
    }
    CancelRun();
    m_run.emplace();
    TxtSource->setText(m_sourceText);
    m_streamMode = m_settings.TranslateStreamEnabled;
    auto service = std::make_shared<Core::TranslationService>(m_config);
    const bool free = service->Provider() && service->Provider()->Kind() == Core::TranslationProvider::BilibiliIndex;
    if (!m_streamMode)
        m_spans.clear();
    else if (free)
        m_spans = Core::TranslationService::SplitSentences(m_sourceText);
    else
        m_spans = {TranslationSourceSpan{0, int(m_sourceText.size())}};
    m_streaming = true;
    m_targetText.clear();
    m_result.reset();
    m_rowsDone = 0;
    QStringList sources;
    for (const TranslationSourceSpan& span : std::as_const(m_spans))
        sources.append(m_sourceText.mid(span.Start, span.Length));
    PrepareStreamRows(sources);
    SetLoading();
    TranslateAsync(QPointer<TranslateMiniWindow>(this), std::move(service), m_sourceText, m_fromLanguage, m_toLanguage,
                   m_streamMode, *m_run);
}

QCoro::Task<void> TranslateMiniWindow::TranslateAsync(QPointer<TranslateMiniWindow> self,
                                                      std::shared_ptr<Core::TranslationService> service, QString text,
                                                      QString from, QString to, bool streamMode, std::stop_source run)
{
    const std::stop_token cancel = run.get_token();
    Core::IFreeTranslationProvider::PartialCallback onPartial;
    if (streamMode) {
        // Each snapshot is shown on the UI thread before the service reads on.
        onPartial = [self, cancel](const TextTranslationResult& partial) {
            auto shown = std::make_shared<QPromise<void>>();
            shown->start();
            QMetaObject::invokeMethod(
                qApp,
                [self, cancel, partial, shown] {
                    if (self && !cancel.stop_requested() && !self->m_closing)
                        self->ShowDocumentStream(partial);
                    shown->finish();
                },
                Qt::QueuedConnection);
            return shown->future();
        };
    }
    try {
        QElapsedTimer stopwatch;
        stopwatch.start();
        const QFuture<TextTranslationResult> answer =
            service->TranslateDocumentAsync(text, from, to, std::move(onPartial), cancel);
        // Rethrows the error the service ended with.
        co_await QFuture<void>(answer);
        if (answer.resultCount() == 0)
            throw Core::OperationCanceledError();
        if (self)
            self->ApplyResult(answer.result(), double(stopwatch.nsecsElapsed()) / 1e9, cancel);
    } catch (const Core::OperationCanceledError&) {
        // Whoever cancelled owns the popup's state.
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("TranslateMiniWindow 翻译异常"), exception);
        if (self)
            self->ApplyException(QString::fromUtf8(exception.what()), cancel);
    }
}

void TranslateMiniWindow::ApplyResult(const TextTranslationResult& result, double seconds, const std::stop_token& run)
{
    if (run.stop_requested() || m_closing)
        return;
    m_streaming = false;
    BtnOpenEditor->setEnabled(true);
    if (result.Success) {
        Core::UsageStatistics::RecordTranslate();
        m_targetText = result.Text.isNull() ? QStringLiteral("") : result.Text;
        m_detectedLanguage = result.DetectedLanguage;
        m_result = Core::TranslationResult::Ok(m_sourceText, m_targetText, m_fromLanguage, m_toLanguage,
                                               m_detectedLanguage, m_engineName, seconds, result.Pairs);
        if (m_streamMode)
            ShowDocumentStream(result);
        ShowResult();
    } else {
        m_targetText = m_streamText;
        const QString code = result.ErrorCode.isEmpty() ? QStringLiteral("ERROR") : result.ErrorCode;
        const QString message = result.ErrorMessage.isEmpty() ? QStringLiteral("翻译失败") : result.ErrorMessage;
        m_result =
            Core::TranslationResult::Fail(m_sourceText, m_fromLanguage, m_toLanguage, m_engineName, code, message);
        m_result->TranslatedText = m_targetText;
        ShowError(code, message);
    }
    emit TranslationFinished();
}

void TranslateMiniWindow::ApplyException(const QString& message, const std::stop_token& run)
{
    if (run.stop_requested() || m_closing)
        return;
    m_result = Core::TranslationResult::Fail(m_sourceText, m_fromLanguage, m_toLanguage, m_engineName,
                                             QStringLiteral("EXCEPTION"), message);
    m_result->TranslatedText = m_streamText;
    ShowError(QStringLiteral("EXCEPTION"), message);
    emit TranslationFinished();
}

void TranslateMiniWindow::CancelRun()
{
    if (m_run) {
        m_run->request_stop();
        m_run.reset();
    }
}

void TranslateMiniWindow::PrepareStreamRows(const QStringList& sources)
{
    m_targetRows.clear();
    m_rowBlocks.clear();
    m_streamText.clear();
    if (m_streamScroll == nullptr && sources.isEmpty())
        return;
    StreamScroll();
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_streamScroll->verticalScrollBar()->setValue(0);
    for (const QString& source : sources) {
        auto* row = new QWidget;
        auto* stack = new QVBoxLayout(row);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        TextBlock* sourceBlock = RowBlock(source, true);
        TextBlock* targetBlock = RowBlock(Waiting, false);
        stack->addWidget(sourceBlock);
        stack->addWidget(targetBlock);
        m_rowsLayout->addWidget(row);
        m_targetRows.append(targetBlock);
        m_rowBlocks.append({sourceBlock, targetBlock});
    }
    StyleClasses::RestyleDescendants(m_streamPairs);
}

void TranslateMiniWindow::ShowDocumentStream(const TextTranslationResult& partial)
{
    const QString translation = partial.Text;
    if (!partial.Pairs.isEmpty()) {
        const bool known = std::ranges::all_of(partial.Pairs, [this](const Core::TranslationTextPair& pair) {
            return m_spans.contains(TranslationSourceSpan{pair.SourceStart, pair.SourceLength});
        });
        if (!known) {
            m_spans.clear();
            QStringList sources;
            for (const Core::TranslationTextPair& pair : partial.Pairs) {
                m_spans.append({pair.SourceStart, pair.SourceLength});
                sources.append(m_sourceText.mid(pair.SourceStart, pair.SourceLength));
            }
            PrepareStreamRows(sources);
        }
        for (const Core::TranslationTextPair& pair : partial.Pairs) {
            const auto row = std::ranges::find_if(
                m_spans, [&](const TranslationSourceSpan& span) { return span.Start == pair.SourceStart; });
            if (row != m_spans.end())
                m_targetRows.at(row - m_spans.begin())->setText(translation.mid(pair.TargetStart, pair.TargetLength));
        }
        m_rowsDone = int(partial.Pairs.size());
    } else if (!m_targetRows.isEmpty()) {
        m_targetRows.constFirst()->setText(translation);
        m_rowsDone = 1;
    }
    m_streamText = translation;
    UpdateFooter();
    FitHeight();
}

// ---- views

void TranslateMiniWindow::SetLoading()
{
    if (m_streamMode || m_streamScroll != nullptr) {
        StreamScroll()->setMaximumHeight(StreamMaxHeight);
        m_streamScroll->setVisible(m_streamMode);
    }
    if (!m_streamMode || m_skeleton != nullptr)
        SkeletonPanel()->setVisible(!m_streamMode);
    SourceDivider->setVisible(!m_streamMode);
    TxtSource->setVisible(!m_streamMode);
    BtnOpenEditor->setEnabled(!m_streamMode);
    if (m_target != nullptr)
        m_target->hide();
    ErrorPanel->hide();
    m_copied = false;
    m_copiedLabel = TargetLabel;
    UpdateFooter();
    FitHeight();
}

void TranslateMiniWindow::ShowResult()
{
    if (m_skeleton != nullptr)
        m_skeleton->hide();
    ErrorPanel->hide();
    TxtTarget()->setVisible(!m_streamMode);
    m_target->setText(m_targetText);
    if (m_settings.TranslateMiniWindowAutoCopy && !m_targetText.isEmpty()) {
        Core::ClipboardService::SetText(m_targetText);
        m_copied = true;
    }
    UpdateFooter();
    if (!m_detectedLanguage.isEmpty() && m_config.SourceLanguage == u"auto")
        TxtSourceLang->setText(TranslationLanguage::GetDisplayName(m_detectedLanguage) + QStringLiteral("（检测）"));
    TxtTargetLang->setText(TranslationLanguage::GetDisplayName(m_toLanguage));
    FitHeight();
}

void TranslateMiniWindow::ShowError(const QString& code, const QString& message)
{
    m_streaming = false;
    BtnOpenEditor->setEnabled(true);
    if (m_streamMode) {
        StreamScroll()->setMaximumHeight(StreamFailedMaxHeight);
        m_targetText = m_streamText;
        for (int row = m_rowsDone; row < m_targetRows.size(); ++row)
            m_targetRows.at(row)->setText(NotTranslated);
    }
    if (m_skeleton != nullptr)
        m_skeleton->hide();
    if (m_target != nullptr)
        m_target->hide();
    ErrorPanel->show();
    const QString text = m_retryCount > 0 ? QStringLiteral("第 %1 次重试仍失败 · ").arg(m_retryCount) + message
                                          : QStringLiteral("翻译失败 · ") + message;
    if (m_streamMode) {
        // Two lines at most; the whole message stays in the tooltip.
        const QFontMetrics metrics(TxtError->font());
        TxtError->setMaximumHeight(2 * metrics.lineSpacing());
        TxtError->setToolTip(message);
    } else {
        TxtError->setMaximumHeight(QWIDGETSIZE_MAX);
        TxtError->setToolTip({});
    }
    TxtError->setText(text);
    m_copied = false;
    UpdateFooter();
    AppLogger::Warn(QStringLiteral("TranslateMiniWindow 翻译失败 [") + code + QStringLiteral("]：") + message);
    FitHeight();
}

void TranslateMiniWindow::UpdateFooter()
{
    const QString hint = (m_settings.TranslateMiniWindowAutoClose ? QStringLiteral("点击别处自动关闭 · ") : QString()) +
                         QStringLiteral("双击打开编辑窗");
    if (m_streamMode && m_streaming)
        TxtFooter->setText(QStringLiteral("翻译中 · %1/%2 段").arg(m_rowsDone).arg(m_targetRows.size()));
    else if (m_copied)
        TxtFooter->setText(m_copiedLabel + QStringLiteral("已复制 · ") + hint);
    else
        TxtFooter->setText(hint);
    if (m_copied)
        IconFooter()->show();
    else if (m_footerIcon != nullptr)
        m_footerIcon->hide();
}

// ---- copying and keys

void TranslateMiniWindow::CopyText(const QString& text, const QString& label)
{
    Core::ClipboardService::SetText(text);
    m_copiedLabel = label;
    m_copied = true;
    UpdateFooter();
}

void TranslateMiniWindow::CopyTarget()
{
    if (m_streamMode && m_streaming)
        m_targetText = m_streamText;
    if (!m_targetText.isEmpty())
        CopyText(m_targetText, TargetLabel);
}

void TranslateMiniWindow::CopySource()
{
    if (!m_sourceText.isEmpty())
        CopyText(m_sourceText, SourceLabel);
}

bool TranslateMiniWindow::OnKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        FadeOutAndClose();
        return true;
    }
    if (event->key() != Qt::Key_C || !event->modifiers().testFlag(Qt::ControlModifier))
        return false;
    if (event->modifiers().testFlag(Qt::ShiftModifier))
        CopySource();
    else if (const QString source = TxtSource->selectedText(); !source.isEmpty())
        CopyText(source, SourceLabel);
    else if (const QString target = m_target != nullptr ? m_target->selectedText() : QString(); !target.isEmpty())
        CopyText(target, TargetLabel);
    else
        CopyTarget();
    return true;
}

// ---- events

bool TranslateMiniWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ours =
            key->key() == Qt::Key_Escape || (key->key() == Qt::Key_C && key->modifiers().testFlag(Qt::ControlModifier));
        if (!ours)
            break;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        return OnKey(key);
    }
    case QEvent::MouseButtonDblClick:
        if (watched != RootBorder || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        OpenEditor();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        if (watched != RootBorder)
            break;
        const bool taken = m_cardMove.Filter(RootBorder, event);
        m_movedByUser = m_movedByUser || m_cardMove.Started();
        if (taken)
            return true;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool TranslateMiniWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        m_wasActivated = true;
        break;
    case QEvent::WindowDeactivate:
        OnDeactivated();
        break;
    case QEvent::Enter:
        m_pointerInside = true;
        break;
    case QEvent::Leave:
        m_pointerInside = false;
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TranslateMiniWindow::OnDeactivated()
{
    if (!m_settings.TranslateMiniWindowAutoClose || m_closing || !m_wasActivated)
        return;
    QTimer::singleShot(DeactivationCheckMs, this, [this] {
        if (m_settings.TranslateMiniWindowAutoClose && !m_closing && !IsPointerInside() && !isActiveWindow() &&
            !IsMenuOpen())
            FadeOutAndClose();
        emit DeactivationChecked();
    });
}

bool TranslateMiniWindow::IsPointerInside() const
{
    // The window manager's grabs around a focus change send crossing events
    // of their own: the server's pointer and rectangle decide when readable.
    QPoint cursor;
    QRect window;
    if (Platform::NativeMethods::GetCursorPos(cursor) &&
        Platform::NativeMethods::GetWindowRect(NativeHandle(winId()), window))
        return window.contains(cursor);
    return m_pointerInside;
}

void TranslateMiniWindow::SetOpacity(double opacity)
{
    // A hidden popup takes it at once, without a round trip to the server.
    FadeTo(opacity, isVisible() && Platform::WindowHelper::HasCompositor());
}

void TranslateMiniWindow::FadeTo(double opacity, bool composited)
{
    if (!isVisible() || !composited) {
        setWindowOpacity(opacity);
        return;
    }
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(FadeMs);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setEndValue(opacity);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void TranslateMiniWindow::FadeOutAndClose()
{
    if (m_closing)
        return;
    m_closing = true;
    CancelRun();
    SetOpacity(0);
    QTimer::singleShot(CloseDelayMs, this, &QWidget::close);
}

void TranslateMiniWindow::OpenEditor()
{
    if (m_closing || (m_streamMode && m_streaming))
        return;
    Core::TranslationResult result = m_result.value_or(Core::TranslationResult{});
    if (!m_result) {
        result.SourceText = m_sourceText;
        result.TranslatedText = m_targetText;
        result.From = m_config.SourceLanguage;
        result.To = m_config.TargetLanguage;
        result.DetectedLanguage = m_detectedLanguage;
        result.Provider = m_engineName;
    }
    m_closing = true;
    CancelRun();
    TranslationResultWindow* editor = TranslationResultWindow::FromResult(result, m_settings);
    editor->show();
    editor->activateWindow();
    Platform::NativeMethods::SetForegroundWindow(NativeHandle(editor->winId()));
    close();
}

void TranslateMiniWindow::OnRetryClick()
{
    ++m_retryCount;
    StartTranslation();
}

} // namespace Ostrane::Windows
