// The reflow tool bar's lamps: the AI connection check, the polish level
// pill with its menu, and the Markdown pill.

#include "windows/ocr/OcrWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "controls/ContinuousBorder.h"
#include "controls/LayoutMetrics.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "core/ai/AiProtocolType.h"
#include "core/ai/AiReflowService.h"
#include "core/ai/AiVisionService.h"
#include "core/settings/AppSettings.h"
#include "windows/ocr/OcrLineItem.h"
#include "windows/ocr/StyledEllipse.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <limits>
#include <memory>
#include <stop_token>

namespace Ostrane::Windows {

using Controls::ContinuousBorder;
using Controls::StyleClasses;
using Controls::TextBlock;
using Core::AiReflowService;
using Core::AppSettings;

namespace {

constexpr int ConnectionLimitMs = 8000;
constexpr int ConnErrorShown = 26;

// Runs its handler for a left press on the watched control and marks the press handled.
class LeftPress final : public QObject
{
public:
    LeftPress(QWidget* watched, std::function<void()> handler)
        : QObject(watched)
        , m_handler(std::move(handler))
    {
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        m_handler();
        return true;
    }

private:
    std::function<void()> m_handler;
};

// A row of the polish menu: its hover look and its tap.
class PolishOptionRow final : public ContinuousBorder
{
public:
    std::function<void()> Tapped;

    explicit PolishOptionRow(bool current)
        : m_current(current)
    {
        setCursor(Qt::PointingHandCursor);
        RestoreBackground();
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        SetBackgroundResource(QStringLiteral("OztBadgeBgBrush"));
        ContinuousBorder::enterEvent(event);
    }

    void leaveEvent(QEvent* event) override
    {
        RestoreBackground();
        ContinuousBorder::leaveEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && Tapped) {
            event->accept();
            Tapped();
            return;
        }
        ContinuousBorder::mouseReleaseEvent(event);
    }

private:
    void RestoreBackground()
    {
        if (m_current)
            SetBackgroundResource(QStringLiteral("OztBadgeBgBrush"));
        else
            SetBackground(QBrush(Qt::transparent));
    }

    bool m_current;
};

const QString PolishDescriptions[] = {QStringLiteral("仅排版"), QStringLiteral("仅修错字"),
                                      QStringLiteral("错字 + 补全"), QStringLiteral("全面治理")};

} // namespace

void OcrWindow::SetUpReflowLamps()
{
    new LeftPress(m_connLampGroup, [this] { OnConnLampClick(); });
    new LeftPress(LampPolish, [this] { OnPolishLampClick(); });
    new LeftPress(LampMd, [this] { OnMdLampClick(); });
}

// ---- connection

void OcrWindow::OnConnLampClick()
{
    CheckReflowConn();
}

void OcrWindow::CheckReflowConn()
{
    (void)CheckReflowConnAsync();
}

QCoro::Task<void> OcrWindow::CheckReflowConnAsync()
{
    if (m_connCheckRunning)
        co_return;
    m_connCheckRunning = true;
    UpdateConnLampUI(true);
    if (!AiReflowService::IsConfigured()) {
        m_aiConnected = false;
        m_connError = QStringLiteral("检查设置 → AI 识图");
        m_connCheckRunning = false;
        UpdateConnLampUI(false);
        co_return;
    }
    const std::shared_ptr<AppSettings> settings = AppSettings::Current();
    const Core::AiProtocolType protocol = Core::ParseAiProtocol(settings->AiProtocol);
    auto limit = std::make_shared<std::stop_source>();
    CurrentEnvironment().Delay(ConnectionLimitMs, this, [limit] { limit->request_stop(); });

    const QPointer<OcrWindow> self(this);
    std::optional<Core::AiConnectionTestResult> result;
    QString failure;
    try {
        QCoro::Task<Core::AiConnectionTestResult> test =
            Core::AiVisionService::Instance().TestConnectionAndFetchModelsAsync(
                protocol, settings->AiBaseUrl, settings->GetEffectiveApiKey(), limit->get_token());
        result = co_await test;
    } catch (...) {
        failure = Core::ExceptionText(std::current_exception());
    }
    if (!self)
        co_return;
    if (result) {
        m_aiConnected = result->IsSuccess;
        m_connLatencyMs = int(std::min<qint64>(result->LatencyMs, std::numeric_limits<int>::max()));
        m_connError = result->IsSuccess ? QStringLiteral("") : result->Message;
    } else {
        m_aiConnected = false;
        m_connError = failure;
    }
    m_connCheckRunning = false;
    UpdateConnLampUI(false);
}

void OcrWindow::UpdateConnLampUI(bool checking)
{
    if (ConnLamp == nullptr || TxtConnState == nullptr || TxtConnSub == nullptr)
        return;
    const QString state = checking        ? QStringLiteral("lampChecking")
                          : m_aiConnected ? QStringLiteral("lampOk")
                                          : QStringLiteral("lampBad");
    for (const QString& name : {QStringLiteral("lampChecking"), QStringLiteral("lampOk"), QStringLiteral("lampBad")})
        StyleClasses::Set(ConnLamp, name, name == state);
    if (checking) {
        TxtConnState->setText(QStringLiteral("检测中…"));
        TxtConnSub->setText(QStringLiteral("AI 智能排版服务"));
        return;
    }
    if (m_aiConnected) {
        TxtConnState->setText(QStringLiteral("AI 已连接"));
        TxtConnSub->setText(AppSettings::Current()->AiModel + QStringLiteral(" · ") + QString::number(m_connLatencyMs) +
                            QStringLiteral("ms"));
    } else {
        TxtConnState->setText(QStringLiteral("AI 未连接"));
        const QString error =
            m_connError.size() > ConnErrorShown ? m_connError.left(ConnErrorShown) + u'…' : m_connError;
        TxtConnSub->setText(error.isEmpty() ? QStringLiteral("点击灯重新检测") : error);
    }
    if (m_reflowStage != 1)
        BtnStartReflow->setEnabled(m_aiConnected);
}

// ---- polish level

QString OcrWindow::PolishLevelRoman(int level)
{
    switch (level) {
    case 1:
        return QStringLiteral("Ⅰ");
    case 2:
        return QStringLiteral("Ⅱ");
    case 3:
        return QStringLiteral("Ⅲ");
    default:
        return QStringLiteral("");
    }
}

QString OcrWindow::PolishLevelName(int level)
{
    switch (level) {
    case 1:
        return QStringLiteral("轻度");
    case 2:
        return QStringLiteral("中度");
    case 3:
        return QStringLiteral("深度");
    default:
        return QStringLiteral("关闭");
    }
}

void OcrWindow::UpdatePolishPill()
{
    if (LampPolish == nullptr || TxtPolishLabel == nullptr)
        return;
    StyleClasses::Set(LampPolish, QStringLiteral("on"), m_polishLevel > 0);
    TxtPolishLabel->setText(m_polishLevel > 0 ? QStringLiteral("润色 ") + PolishLevelRoman(m_polishLevel)
                                              : QStringLiteral("润色"));
}

void OcrWindow::OnPolishLampClick()
{
    if (m_polishMenu)
        m_polishMenu->Dismiss();
    auto* flyout = new StyledFlyout(this);
    flyout->setObjectName(QStringLiteral("MnuPolishLevel"));
    flyout->ConfigurePresenter = [this](Controls::FlyoutPresenter* presenter) {
        presenter->SetBackground(QBrush(Qt::transparent));
        presenter->SetBorderThickness(0);
        presenter->SetPadding(QMarginsF());
        auto* plate = new ContinuousBorder;
        plate->setObjectName(QStringLiteral("PolishMenuPlate"));
        plate->SetBackgroundResource(ResBrushKey(QStringLiteral("OztCardFillBrush")));
        plate->SetBorderBrushResource(ResBrushKey(QStringLiteral("OztSoftBorderBrush")));
        plate->SetBorderThickness(1);
        plate->SetCornerRadius(ResRadius(QStringLiteral("OztRadiusControl")));
        plate->SetPadding(QMarginsF(6, 6, 6, 6));
        presenter->SetContent(plate);
    };
    auto* plate = flyout->Surface()->findChild<ContinuousBorder*>(QStringLiteral("PolishMenuPlate"));

    auto* panel = new QWidget;
    panel->setFixedWidth(212);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(1);
    auto* header = new TextBlock(QStringLiteral("润色级别"));
    header->SetFontSize(10);
    header->SetForegroundResource(ResBrushKey(QStringLiteral("OztTextMutedBrush")));
    header->setContentsMargins(9, 3, 9, 4);
    rows->addWidget(header);
    rows->addWidget(BuildPolishOption(0, flyout));
    auto* separator = new ContinuousBorder;
    separator->setObjectName(QStringLiteral("PolishMenuSeparator"));
    separator->setFixedHeight(1);
    separator->SetBackgroundResource(ResBrushKey(QStringLiteral("OztSoftBorderBrush")));
    auto* separatorBox = new QWidget;
    auto* separatorMargin = new QVBoxLayout(separatorBox);
    separatorMargin->setContentsMargins(8, 2, 8, 2);
    separatorMargin->addWidget(separator);
    rows->addWidget(separatorBox);
    for (int level = 1; level <= 3; ++level)
        rows->addWidget(BuildPolishOption(level, flyout));
    plate->SetChild(panel);
    StyleClasses::RestyleDescendants(flyout->Surface());

    // Above the pill, 4 px clear of it.
    const QSize size = Controls::LayoutMetrics::MeasureNow(flyout->Surface());
    m_polishMenu = flyout;
    flyout->OpenBelow(LampPolish, QPointF(0, -LampPolish->height() - 4.0 - size.height()));
}

QWidget* OcrWindow::BuildPolishOption(int level, StyledFlyout* flyout)
{
    const bool current = level == m_polishLevel;
    auto* row = new PolishOptionRow(current);
    row->setObjectName(QStringLiteral("PolishOption") + QString::number(level));
    row->SetCornerRadius(ResRadius(QStringLiteral("OztRadiusControl")));
    row->SetPadding(QMarginsF(9, 7, 9, 7));

    auto* content = new QWidget;
    auto* columns = new QHBoxLayout(content);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    auto* dot = new StyledEllipse(7, 7);
    if (current)
        dot->SetFillResource(ResBrushKey(QStringLiteral("OztAccentBrush")));
    else
        dot->SetStrokeResource(ResBrushKey(QStringLiteral("OztSoftBorderBrush")), 1.2);
    columns->addWidget(dot, 0, Qt::AlignVCenter);
    columns->addSpacing(9);
    auto* name = new TextBlock(PolishLevelName(level));
    name->SetFontSize(12);
    name->SetFontWeight(600);
    name->SetForegroundResource(
        ResBrushKey(current ? QStringLiteral("OztBadgeTextBrush") : QStringLiteral("OztTextPrimaryBrush")));
    columns->addWidget(name, 0, Qt::AlignVCenter);
    columns->addStretch(1);
    auto* description = new TextBlock(PolishDescriptions[level]);
    description->SetFontSize(10);
    description->SetForegroundResource(ResBrushKey(QStringLiteral("OztTextMutedBrush")));
    columns->addWidget(description, 0, Qt::AlignVCenter);
    row->SetChild(content);

    const QPointer<StyledFlyout> menu(flyout);
    row->Tapped = [this, level, menu] { ChoosePolishLevel(level, menu); };
    return row;
}

void OcrWindow::ChoosePolishLevel(int level, StyledFlyout* flyout)
{
    if (level == m_polishLevel) {
        if (flyout != nullptr)
            flyout->Dismiss();
        return;
    }
    m_polishLevel = level;
    UpdatePolishPill();
    if (flyout != nullptr)
        flyout->Dismiss();
    if (m_reflowStage == 2 && m_reflowApplied)
        ShowToast(QStringLiteral("润色已设为") + PolishLevelName(level) + QStringLiteral(" · 重新排版生效"));
}

// ---- Markdown

void OcrWindow::OnMdLampClick()
{
    SetMarkdownLampOn(!m_markdownLampOn);
    if (m_reflowStage == 2)
        RenderReflowStage();
}

} // namespace Ostrane::Windows
