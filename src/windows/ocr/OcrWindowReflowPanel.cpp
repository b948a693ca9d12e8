// The reflow panel of the result window: entering and leaving the view, the
// state bar of each stage, the running card with its progress bar and step
// chips, the progress clock, and the text box's commands.

#include "windows/ocr/OcrWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "platform/clipboard/ClipboardService.h"
#include "windows/ocr/OcrLineItem.h"
#include "windows/ocr/ReflowProgressBar.h"
#include "windows/ocr/StyledEllipse.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

using Controls::ContinuousBorder;
using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::TextBlock;
using Core::AppLogger;

namespace {

const QString DoingClass = QStringLiteral("doing");
const QString DoneClass = QStringLiteral("done");

QString Fixed(double value, int decimals)
{
    return QLocale::c().toString(value, 'f', decimals);
}

// The name of a step in the log.
QString StepLogName(int step)
{
    static const QString names[] = {QStringLiteral("收集行数据"), QStringLiteral("AI 推理"), QStringLiteral("校验决策"),
                                    QStringLiteral("应用排版"), QStringLiteral("完成")};
    return names[std::clamp(step, 0, 4)];
}

TextBlock* Label(const QString& text, double size, int weight, const QString& brushKey = {})
{
    auto* block = new TextBlock(text);
    block->setTextFormat(Qt::PlainText);
    block->SetFontSize(size);
    block->SetFontWeight(weight);
    if (!brushKey.isEmpty())
        block->SetForegroundResource(brushKey);
    return block;
}

QHBoxLayout* RowLayout(QWidget* owner, int spacing)
{
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace

void OcrWindow::SetUpReflow()
{
    connect(BtnReflowView, &QAbstractButton::toggled, this, &OcrWindow::OnReflowViewToggleChanged);
    connect(BtnStartReflow, &QAbstractButton::clicked, this, &OcrWindow::OnStartReflowClick);
    SetUpReflowLamps();
}

// ---- entering and leaving

void OcrWindow::OnReflowViewToggleChanged()
{
    if (m_viewModeGuard || BtnReflowView == nullptr || PanelReflow == nullptr)
        return;
    if (!BtnReflowView->isChecked()) {
        if (m_reflowViewShown)
            ExitReflowView(m_mergedView);
        return;
    }
    if (m_reflowViewShown)
        return;
    m_reflowViewShown = true;
    CloseGrowMenu();
    HideTextToolbar();
    TglLinkage->setEnabled(false);
    TglEdit->setEnabled(false);
    UpdateLineToolsGroup();

    m_viewModeGuard = true;
    // An exclusive group keeps one button checked.
    m_viewModeGroup->setExclusive(false);
    RadViewLines->setChecked(false);
    RadViewMerged->setChecked(false);
    m_viewModeGroup->setExclusive(true);
    m_viewModeGuard = false;

    ScrollTxt->hide();
    PanelMergedEditor->hide();
    PanelReflow->show();
    SyncMergedTextIfActive();
    CheckReflowConn();
    RenderReflowStage();
}

void OcrWindow::ExitReflowView(bool merged)
{
    m_reflowViewShown = false;
    PanelReflow->hide();
    m_viewModeGuard = true;
    BtnReflowView->setChecked(false);
    (merged ? RadViewMerged : RadViewLines)->setChecked(true);
    m_viewModeGuard = false;
    TglLinkage->setEnabled(!merged);
    TglEdit->setEnabled(!merged);
    UpdateLineToolsGroup();
    ApplyTextMode(merged);
}

// ---- stages

void OcrWindow::RenderReflowStage()
{
    if (TxtReflowBox == nullptr || ReflowRichHost == nullptr)
        return;
    SetReflowStateBar(nullptr);
    m_stepChips.clear();
    m_reflowProgressBar = nullptr;
    m_reflowClockText = nullptr;
    if (m_initialViewShown) {
        SetReflowStateBar(BuildReflowStateBar(QStringLiteral("OcrTextMutedBrush"), QStringLiteral("正在查看初始识别"),
                                              QStringLiteral("OcrTextSecondaryBrush"),
                                              QStringLiteral("只读对照 · 点击右侧「返回修改」回到编辑结果"),
                                              {{QStringLiteral("返回修改"), [this] { ExitInitialState(); }}}));
        ShowReflowText(GetReflowRawText(), 1);
        return;
    }
    switch (m_reflowStage) {
    case 1:
        RenderReflowRunning();
        break;
    case 2:
        RenderReflowDone();
        break;
    case 3:
        RenderReflowFail();
        break;
    default:
        RenderReflowIdle();
        break;
    }
}

void OcrWindow::RenderReflowIdle()
{
    SetReflowStateBar(BuildReflowStateBar(
        QStringLiteral("OcrAccentBrush"), QStringLiteral("尚未排版"), QStringLiteral("OcrAccentTextBrush"),
        QStringLiteral("上方为 OCR 原始识别结果 · 点击右下角「开始排版」由 AI 治理断句 / 空格 / 符号 / 段落"), {}));
    ShowReflowText(GetReflowRawText(), 1);
}

void OcrWindow::RenderReflowRunning()
{
    auto* card = new ContinuousBorder;
    StyleClasses::Set(card, QStringLiteral("rfProgCard"));
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);

    auto* head = new QWidget;
    QHBoxLayout* headRow = RowLayout(head, 0);
    headRow->addWidget(
        Label(QStringLiteral("AI 智能排版中"), 13, 700, ResBrushKey(QStringLiteral("OcrTextPrimaryBrush"))), 0,
        Qt::AlignBottom);
    TextBlock* clock = Label(QStringLiteral("0.0s"), 13, 700, ResBrushKey(QStringLiteral("OcrAccentTextBrush")));
    QFont mono = clock->font();
    mono.setFamilies({QStringLiteral("Consolas"), QStringLiteral("Cascadia Mono"), QStringLiteral("monospace")});
    clock->setFont(mono);
    clock->setContentsMargins(10, 0, 0, 0);
    headRow->addWidget(clock, 0, Qt::AlignBottom);
    headRow->addStretch(1);
    rows->addWidget(head);

    auto* bar = new ReflowProgressBar;
    bar->SetProgress(m_reflowProgressValue);
    rows->addWidget(bar);

    const QString roman = PolishLevelRoman(m_polishLevel);
    const QString labels[] = {
        QStringLiteral("收集行数据"),
        m_polishLevel > 0 ? QStringLiteral("AI 推理 · 润色") + roman : QStringLiteral("AI 推理"),
        QStringLiteral("校验决策"),
        m_polishLevel > 0 ? QStringLiteral("应用 · 标注修正") : QStringLiteral("应用排版"),
    };
    auto* steps = new QWidget;
    QHBoxLayout* stepRow = RowLayout(steps, 6);
    for (int i = 0; i < 4; ++i) {
        auto* inner = new QWidget;
        QHBoxLayout* innerRow = RowLayout(inner, 5);
        auto* dot = new StyledEllipse(5, 5);
        StyleClasses::Set(dot, QStringLiteral("rfStepDot"));
        innerRow->addWidget(dot, 0, Qt::AlignVCenter);
        innerRow->addWidget(new TextBlock(labels[i]), 0, Qt::AlignVCenter);
        auto* chip = new ContinuousBorder;
        StyleClasses::Set(chip, QStringLiteral("rfStep"));
        chip->SetChild(inner);
        // A card drawn again during the run shows the step it is in.
        StyleClasses::Set(chip, DoingClass, i == m_reflowStep);
        StyleClasses::Set(chip, DoneClass, i < m_reflowStep);
        stepRow->addWidget(chip, 0, Qt::AlignVCenter);
        m_stepChips.append(chip);
    }
    stepRow->addStretch(1);
    rows->addWidget(steps);
    card->SetChild(content);

    SetReflowStateBar(card);
    m_reflowProgressBar = bar;
    m_reflowClockText = clock;
    if (m_reflowStartMs)
        clock->setText(Fixed(ReflowClockSeconds(), 1) + QStringLiteral("s"));
    ShowReflowText(GetReflowRawText(), 0.55);
}

void OcrWindow::RenderReflowDone()
{
    SetReflowStateBar(BuildReflowStateBar(QStringLiteral("OcrOkBrush"), QStringLiteral("排版完成"),
                                          QStringLiteral("OcrOkBrush"), ReflowDoneSummary(), {}));
    if (m_markdownLampOn)
        ShowReflowMarkdownView();
    else
        ShowReflowDocumentView();
}

void OcrWindow::RenderReflowFail()
{
    SetReflowStateBar(BuildReflowStateBar(
        QStringLiteral("OcrDangerBrush"), QStringLiteral("排版未执行"), QStringLiteral("OcrDangerBrush"),
        QStringLiteral("网络不可用 / 结果未通过校验 · 已保持原样（宁可不排版，也不排错）"),
        {{QStringLiteral("重试"), [this] { OnStartReflowClick(); }}}));
    ShowReflowText(GetReflowRawText(), 1);
}

QString OcrWindow::ReflowDoneSummary() const
{
    const auto count = [this](QChar role) {
        return int(std::count_if(m_reflowCards.cbegin(), m_reflowCards.cend(),
                                 [role](const OcrLineItem* card) { return card->Role == role; }));
    };
    QString summary = QString::number(m_linesAtStart) + QStringLiteral(" 行 → ") +
                      QString::number(m_reflowCards.size()) + QStringLiteral(" 块 · 标题 ") +
                      QString::number(count(u'T')) + QStringLiteral(" · 段落 ") + QString::number(count(u'P')) +
                      QStringLiteral(" · 列表 ") + QString::number(count(u'L')) + QStringLiteral(" · 独立行 ") +
                      QString::number(count(u'O'));
    if (const int code = count(u'C'); code > 0)
        summary += QStringLiteral(" · 代码 ") + QString::number(code);
    if (const int quotes = count(u'Q'); quotes > 0)
        summary += QStringLiteral(" · 引用 ") + QString::number(quotes);
    if (ReflowSourcesStale())
        summary += QStringLiteral(" · 原文已修改，建议重新排版");
    if (m_polishLevel > 0) {
        const QString roman = PolishLevelRoman(m_polishLevel);
        const int total = ReflowFixCount();
        const int applied = ReflowAppliedFixCount();
        if (total == 0) {
            summary += QStringLiteral(" · 润色") + roman + QStringLiteral(" 未发现错字");
        } else {
            summary += QStringLiteral(" · 润色") + roman + QStringLiteral(" 修正 ") + QString::number(applied) +
                       QStringLiteral(" 处");
            if (total - applied > 0)
                summary += QStringLiteral(" · 已恢复 ") + QString::number(total - applied);
        }
    }
    return summary;
}

// ---- state bar and text

QWidget* OcrWindow::BuildReflowStateBar(const QString& dotBrushKey, const QString& title, const QString& titleBrushKey,
                                        const QString& description, const QList<ReflowChip>& chips)
{
    auto* bar = new ContinuousBorder;
    StyleClasses::Set(bar, QStringLiteral("rfStateBar"));
    auto* content = new QWidget;
    QHBoxLayout* columns = RowLayout(content, 0);

    auto* dot = new StyledEllipse(8, 8);
    StyleClasses::Set(dot, QStringLiteral("rfStateDot"));
    dot->SetFillResource(ResBrushKey(dotBrushKey));
    columns->addWidget(dot, 0, Qt::AlignVCenter);
    columns->addSpacing(9);

    TextBlock* heading = Label(title, 12.5, 700, ResBrushKey(titleBrushKey));
    heading->setObjectName(QStringLiteral("TxtReflowStateTitle"));
    StyleClasses::Set(heading, QStringLiteral("rfStateTitle"));
    columns->addWidget(heading, 0, Qt::AlignVCenter);

    if (!description.isEmpty()) {
        TextBlock* text = Label(description, 11.5, 400);
        text->setObjectName(QStringLiteral("TxtReflowStateDesc"));
        StyleClasses::Set(text, QStringLiteral("rfStateDesc"));
        text->setWordWrap(true);
        text->setContentsMargins(10, 1, 0, 0);
        columns->addWidget(text, 1, Qt::AlignVCenter);
    } else {
        columns->addStretch(1);
    }

    if (!chips.isEmpty()) {
        auto* panel = new QWidget;
        QHBoxLayout* chipRow = RowLayout(panel, 6);
        for (const auto& [label, action] : chips) {
            auto* chip = new StyledButton(QStringLiteral("Button"), nullptr);
            StyleClasses::Set(chip, QStringLiteral("rfChip"));
            chip->setText(label);
            connect(chip, &QAbstractButton::clicked, this, action);
            chipRow->addWidget(chip, 0, Qt::AlignVCenter);
        }
        columns->addWidget(panel, 0, Qt::AlignVCenter);
    }
    bar->SetChild(content);
    return bar;
}

void OcrWindow::SetReflowStateBar(QWidget* bar)
{
    QLayout* host = ReflowStateHost->layout();
    while (QLayoutItem* item = host->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // A chip's own click may be what replaces its bar.
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    m_reflowStateBar = bar;
    host->setContentsMargins(bar != nullptr ? QMargins(16, 0, 16, 10) : QMargins());
    if (bar != nullptr) {
        host->addWidget(bar);
        StyleClasses::RestyleDescendants(bar);
    }
}

void OcrWindow::ClearReflowRichHost()
{
    for (QWidget* child : ReflowRichHost->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
}

void OcrWindow::ShowReflowText(const QString& text, double opacity)
{
    ReflowRichHost->hide();
    ClearReflowRichHost();
    TxtReflowBox->show();
    if (TxtReflowBox->toPlainText() != text)
        TxtReflowBox->setPlainText(text);
    SetLocalOpacity(TxtReflowBox, opacity);
}

void OcrWindow::OnRfSelectAllClick()
{
    TxtReflowBox->setFocus();
    TxtReflowBox->selectAll();
}

void OcrWindow::OnRfCopyClick()
{
    TxtReflowBox->setFocus();
    const QTextCursor cursor = TxtReflowBox->textCursor();
    if (cursor.hasSelection()) {
        Core::ClipboardService::SetText(cursor.selection().toPlainText());
        return;
    }
    TxtReflowBox->selectAll();
    Core::ClipboardService::SetText(TxtReflowBox->toPlainText());
    ShowToast(QStringLiteral("无选区，已复制全部文本"));
}

// ---- progress

ReflowProgressBar* OcrWindow::ReflowProgress() const
{
    return m_reflowProgressBar.data();
}

QList<ContinuousBorder*> OcrWindow::StepChips() const
{
    QList<ContinuousBorder*> chips;
    for (const QPointer<ContinuousBorder>& chip : m_stepChips) {
        if (chip)
            chips.append(chip.data());
    }
    return chips;
}

double OcrWindow::ReflowCurve(double t, double expected)
{
    const double elapsed = std::max(0.0, t);
    if (expected > 0 && elapsed < expected) {
        const double rest = 1 - elapsed / expected;
        return 16 + 64 * (1 - rest * rest);
    }
    return std::min(88.0, 80 + 0.4 * (elapsed - std::max(0.0, expected)));
}

void OcrWindow::SetReflowStep(int step)
{
    m_reflowStep = step;
    AppLogger::Info(QStringLiteral("[RfProg] 步骤切换 → ") + QString::number(step) + QStringLiteral("(") +
                    StepLogName(step) + QStringLiteral(")"));
    const QList<ContinuousBorder*> chips = StepChips();
    for (int i = 0; i < chips.size(); ++i) {
        StyleClasses::Set(chips.at(i), DoingClass, i == step);
        StyleClasses::Set(chips.at(i), DoneClass, i < step);
    }
}

void OcrWindow::SetReflowProgress(double value)
{
    ReflowProgressBar* bar = ReflowProgress();
    const double old = bar != nullptr ? bar->Progress() : -1;
    if (bar != nullptr && value > bar->Progress())
        bar->SetProgress(value);
    if (value > m_reflowProgressValue)
        m_reflowProgressValue = value;
    AppLogger::Info(QStringLiteral("[RfProg] 设值 ") + Fixed(old, 1) + QStringLiteral(" → ") + Fixed(value, 1) +
                    (value <= old ? QStringLiteral("（被单调守卫跳过）") : QString()));
}

void OcrWindow::StartReflowClock()
{
    StopReflowClock();
    m_tickCount = 0;
    m_lastTickMs = -1;
    m_maxTickGapMs = 0;
    m_probeTickCounter = 0;
    m_stopReflowClock = CurrentEnvironment().StartTicks(100, this, [this] { OnReflowClockTick(); });
    AppLogger::Info(QStringLiteral("[RfProg] 计时器启动：间隔100ms 优先级=Render（tick 计数从 0 开始）"));
}

void OcrWindow::StopReflowClock()
{
    if (!m_stopReflowClock)
        return;
    std::exchange(m_stopReflowClock, {})();
    const ReflowProgressBar* bar = ReflowProgress();
    AppLogger::Info(QStringLiteral("[RfProg] 计时器停止：tick总数=") + QString::number(m_tickCount) +
                    QStringLiteral(" 最大间隔=") + QString::number(m_maxTickGapMs) + QStringLiteral("ms 最终进度=") +
                    Fixed(bar != nullptr ? bar->Progress() : -1, 1));
}

void OcrWindow::OnReflowClockTick()
{
    const qint64 now = CurrentEnvironment().MonotonicMs();
    if (m_lastTickMs >= 0) {
        const qint64 gap = now - m_lastTickMs;
        m_maxTickGapMs = std::max(m_maxTickGapMs, gap);
        if (gap > 300)
            AppLogger::Warn(QStringLiteral("[RfProg] 计时器饿死嫌疑：tick 间隔 ") + QString::number(gap) +
                            QStringLiteral("ms（名义 100ms），累计 tick=") + QString::number(m_tickCount + 1));
    }
    m_lastTickMs = now;
    ++m_tickCount;
    if (m_reflowClockText && m_reflowStartMs)
        m_reflowClockText->setText(Fixed(ReflowClockSeconds(), 1) + QStringLiteral("s"));

    ReflowProgressBar* bar = ReflowProgress();
    if (m_reflowStep != 1 || bar == nullptr || !m_reflowStartMs)
        return;
    const double t = ReflowCallSeconds();
    const double d = m_expectedAiSeconds;
    const double curve = ReflowCurve(t, d);
    if (curve > bar->Progress()) {
        bar->SetProgress(curve);
        m_reflowProgressValue = std::max(m_reflowProgressValue, curve);
    }
    if (++m_probeTickCounter % 5 != 0)
        return;
    EnsureRfProbeRefs();
    const bool probed = m_probeBar == bar;
    AppLogger::Info(QStringLiteral("[RfProg] tick#") + QString::number(m_tickCount) + QStringLiteral(" AI阶段 t=") +
                    Fixed(t, 1) + QStringLiteral("s 预期=") + Fixed(d, 1) + QStringLiteral("s 曲线值=") +
                    Fixed(curve, 1) + QStringLiteral(" Value=") + Fixed(bar->Progress(), 1) +
                    QStringLiteral(" | 轨道=") + Fixed(bar->width(), 0) + QStringLiteral("px indW=") +
                    Fixed(probed ? bar->IndicatorWidth() : -1, 0) + QStringLiteral("px indB=") +
                    Fixed(probed ? bar->IndicatorWidth() : -1, 0) + QStringLiteral("px 流光X=") +
                    Fixed(probed ? bar->BandOffset() : -999, 0));
}

void OcrWindow::EnsureRfProbeRefs()
{
    // The bar paints its indicator and shimmer band itself.
    ReflowProgressBar* bar = ReflowProgress();
    if (bar == nullptr || m_probeBar == bar)
        return;
    m_probeBar = bar;
}

} // namespace Ostrane::Windows
