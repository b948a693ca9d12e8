// The AI reflow run of the result window: the start checks, the staged
// run with its waits and progress, and the way it ends.

#include "windows/ocr/OcrWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "core/ai/AiReflowService.h"
#include "windows/ocr/OcrLineItem.h"
#include "windows/ocr/ReflowProgressBar.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QLocale>
#include <QPromise>

#include <algorithm>
#include <memory>

namespace Ostrane::Windows {

using Core::AiReflowInputLine;
using Core::AiReflowOutcome;
using Core::AiReflowService;
using Core::AppLogger;
using Core::ReflowBlock;
using Core::ReflowDecisionConverter;

namespace {

// The failure kind of an answer that came back for lines that have changed since.
constexpr int LinesChangedKind = -1;

QString Fixed1(double value)
{
    return QLocale::c().toString(value, 'f', 1);
}

} // namespace

void OcrWindow::NoteLinesChanged()
{
    ++m_linesRevision;
}

void OcrWindow::NoteLineTextChanged(const OcrLineItem* item)
{
    if (m_lines.contains(const_cast<OcrLineItem*>(item)))
        NoteLinesChanged();
}

QList<AiReflowInputLine> OcrWindow::BuildAiInputLines() const
{
    QList<AiReflowInputLine> lines;
    lines.reserve(m_lines.size());
    for (const OcrLineItem* card : m_lines) {
        AiReflowInputLine line;
        line.Text = card->CurrentText();
        const int box = card->BoxIndex();
        if (m_aiInputRegions && box >= 0 && box < m_aiInputRegions->size()) {
            const Core::Capture::OcrResultBox& region = m_aiInputRegions->at(box);
            line.HasGeometry = true;
            line.X = region.Bounds.left();
            line.Y = region.Bounds.top();
            line.Height = region.Bounds.height();
            line.Confidence = region.Confidence;
        }
        lines.append(line);
    }
    return lines;
}

void OcrWindow::OnStartReflowClick()
{
    if (m_reflowStage == 1)
        return;
    if (m_initialViewShown) {
        ShowToast(QStringLiteral("请先切回「修改」再排版"));
        return;
    }
    if (!AiReflowService::IsConfigured()) {
        m_aiConnected = false;
        m_connError = QStringLiteral("未配置 AI 服务");
        UpdateConnLampUI(false);
        ShowToast(QStringLiteral("未配置 AI 服务，请先在设置中配置 AI 识图"));
        return;
    }
    if (!m_aiConnected) {
        ShowToast(QStringLiteral("AI 未连接，点击状态灯重新检测"));
        CheckReflowConn();
        return;
    }
    SyncMergedTextIfActive();
    qDeleteAll(m_reflowCards);
    m_reflowCards.clear();
    m_blockCardIndex.reset();
    m_reflowSourceSnapshot.reset();
    m_reflowApplied = false;
    if (m_lines.size() < 3) {
        // The earlier result is gone: the view and the counters say so.
        RefreshStatusBar();
        SyncEditedIndicesToOverlay();
        if (m_reflowViewShown)
            RenderReflowStage();
        ShowToast(QStringLiteral("行数太少，无需排版"));
        return;
    }
    (void)RunReflowAsync();
}

QCoro::Task<void> OcrWindow::ReflowWaitAsync(int ms)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> waited = promise->future();
    // A window that goes first drops the callback, and the promise with it,
    // which ends the wait as cancelled.
    CurrentEnvironment().Delay(ms, this, [promise] { promise->finish(); });
    co_await waited;
}

double OcrWindow::ReflowClockSeconds() const
{
    if (!m_reflowStartMs)
        return 0;
    return double(CurrentEnvironment().MonotonicMs() - *m_reflowStartMs) / 1000.0;
}

double OcrWindow::ReflowCallSeconds() const
{
    if (!m_reflowStartMs)
        return 0;
    // In whole milliseconds: the curve's steps fall on exact values.
    const qint64 elapsed = CurrentEnvironment().MonotonicMs() - *m_reflowStartMs;
    return double(elapsed - qRound64(m_aiCallStartSeconds * 1000)) / 1000.0;
}

bool OcrWindow::ReflowAnswerStale(quint64 revision, int lineCount) const
{
    return revision != m_linesRevision || lineCount != m_lines.size();
}

QCoro::Task<void> OcrWindow::RunReflowAsync()
{
    const QPointer<OcrWindow> self(this);
    const quint64 run = ++m_reflowRunSerial;
    const auto ended = [&self, run] { return !self || run != self->m_reflowRunSerial; };

    m_linesAtStart = int(m_lines.size());
    m_reflowStage = 1;
    m_reflowProgressValue = 0;
    m_reflowStep = -1;
    TxtStartReflow->setText(QStringLiteral("排版中…"));
    BtnStartReflow->setEnabled(false);
    BtnInitMod->setEnabled(false);
    RenderReflowStage();
    m_reflowStartMs = CurrentEnvironment().MonotonicMs();
    StartReflowClock();
    AppLogger::Info(QStringLiteral("[RfProg] 排版开始：行数=") + QString::number(m_lines.size()) +
                    QStringLiteral(" 润色级别=") + QString::number(m_polishLevel) + QStringLiteral(" AI预期时长=") +
                    Fixed1(m_expectedAiSeconds) + QStringLiteral("s（历史学习值） exe=") +
                    QCoreApplication::applicationFilePath());

    SetReflowStep(0);
    SetReflowProgress(8);
    const QList<AiReflowInputLine> lines = BuildAiInputLines();
    const quint64 revision = m_linesRevision;
    const quint64 generation = m_contentGeneration;
    co_await ReflowWaitAsync(150);
    if (ended())
        co_return;

    SetReflowStep(1);
    SetReflowProgress(16);
    m_aiCallStartSeconds = ReflowClockSeconds();
    const double expected = m_expectedAiSeconds;
    AppLogger::Info(QStringLiteral("[RfProg] AI 调用开始：t=") + Fixed1(m_aiCallStartSeconds) +
                    QStringLiteral("s 预期=") + Fixed1(expected) + QStringLiteral("s"));

    std::optional<AiReflowOutcome> outcome;
    QString failure;
    try {
        QCoro::Task<AiReflowOutcome> analysis = AiReflowService::Instance().AnalyzeAsync(lines, m_polishLevel);
        outcome = co_await analysis;
    } catch (...) {
        failure = Core::ExceptionText(std::current_exception());
    }
    if (ended())
        co_return;
    if (!outcome) {
        AppLogger::Warn(QStringLiteral("智能排版异常: ") + failure);
        co_await ReflowWaitAsync(450);
        if (ended())
            co_return;
        FinishReflowFail(AiReflowOutcome::RequestFailed);
        co_return;
    }

    const double actual = ReflowCallSeconds();
    ReflowProgressBar* bar = ReflowProgress();
    AppLogger::Info(QStringLiteral("[RfProg] AI 调用返回：实际耗时=") + Fixed1(actual) +
                    QStringLiteral("s（本次按预期 ") + Fixed1(expected) + QStringLiteral("s 走） 返回时进度=") +
                    Fixed1(bar ? bar->Progress() : -1) + QStringLiteral(" tick总数=") + QString::number(m_tickCount));
    m_expectedAiSeconds = std::clamp(actual, 3.0, 90.0);

    SetReflowStep(2);
    SetReflowProgress(84);
    co_await ReflowWaitAsync(400);
    if (ended())
        co_return;
    if (!outcome->Decision) {
        co_await ReflowWaitAsync(450);
        if (ended())
            co_return;
        FinishReflowFail(outcome->FailureKind);
        co_return;
    }
    if (ReflowAnswerStale(revision, int(lines.size()))) {
        AppLogger::Info(QStringLiteral("[RfProg] 行内容在等待期间已变化，AI 结果不再适用"));
        co_await ReflowWaitAsync(450);
        if (ended())
            co_return;
        FinishReflowFail(LinesChangedKind);
        co_return;
    }

    SetReflowStep(3);
    SetReflowProgress(92);
    const Core::AiReflowDecision& decision = *outcome->Decision;
    const Core::ReflowResult result = ReflowDecisionConverter::ConvertAiDecision(decision, lines);
    const Core::ReflowStyleOp styleOp = ReflowDecisionConverter::BuildStyleOp(decision.Styles);
    ApplyReflowToItems(result, styleOp);
    if (m_polishLevel > 0)
        ApplyPolishEditsToItems(result, decision.Edits);
    m_reflowApplied = true;
    ClearSelection();
    SyncEditedIndicesToOverlay();
    co_await ReflowWaitAsync(400);
    // New content has reset the reflow and dropped its cards.
    if (ended() || generation != m_contentGeneration) {
        if (self && run == m_reflowRunSerial)
            StopReflowClock();
        co_return;
    }

    SetReflowProgress(100);
    SetReflowStep(4);
    StopReflowClock();
    co_await ReflowWaitAsync(650);
    if (ended() || generation != m_contentGeneration)
        co_return;

    const double total = ReflowClockSeconds();
    m_reflowStage = 2;
    TxtStartReflow->setText(QStringLiteral("重新排版"));
    BtnStartReflow->setEnabled(true);
    RefreshStatusBar();
    RenderReflowStage();
    ShowToast(ReflowCompletionToast(result, static_cast<bool>(styleOp), total));
}

QString OcrWindow::ReflowCompletionToast(const Core::ReflowResult& result, bool stylesUnified, double seconds) const
{
    const auto count = [&result](int kind) {
        return QString::number(std::count_if(result.Blocks.cbegin(), result.Blocks.cend(),
                                             [kind](const ReflowBlock& block) { return block.Kind == kind; }));
    };
    QString toast = QStringLiteral("智能排版完成 · ") + Fixed1(seconds) + QStringLiteral("s · ") +
                    QString::number(m_linesAtStart) + QStringLiteral(" 行 → ") + QString::number(result.Blocks.size()) +
                    QStringLiteral(" 块（标题 ") + count(ReflowBlock::Title) + QStringLiteral(" · 段落 ") +
                    count(ReflowBlock::Paragraph) + QStringLiteral(" · 列表 ") + count(ReflowBlock::List) +
                    QStringLiteral("）");
    if (stylesUnified)
        toast += QStringLiteral(" · 符号风格已统一");
    if (const int fixes = ReflowAppliedFixCount(); fixes > 0)
        toast += QStringLiteral(" · 修正 ") + QString::number(fixes) + QStringLiteral(" 处（点击橙色修正可恢复）");
    return toast;
}

void OcrWindow::FinishReflowFail(int kind)
{
    StopReflowClock();
    m_reflowStage = 3;
    TxtStartReflow->setText(QStringLiteral("重新排版"));
    BtnStartReflow->setEnabled(true);
    RefreshStatusBar();
    RenderReflowStage();
    switch (kind) {
    case AiReflowOutcome::RequestFailed:
        ShowToast(QStringLiteral("AI 网络不可用，已保持原样"));
        break;
    case AiReflowOutcome::InvalidDecision:
        ShowToast(QStringLiteral("AI 结果未通过校验，已保持原样"));
        break;
    case AiReflowOutcome::UnreadableAnswer:
        ShowToast(QStringLiteral("AI 返回格式异常，已保持原样"));
        break;
    default:
        ShowToast(QStringLiteral("AI 排版未执行，已保持原样"));
        break;
    }
}

} // namespace Ostrane::Windows
