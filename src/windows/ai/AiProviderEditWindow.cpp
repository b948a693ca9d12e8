#include "windows/ai/AiProviderEditWindow.h"

#include "base/util/ExceptionText.h"
#include "controls/BandedScrollBar.h"
#include "controls/ContinuousBorder.h"
#include "controls/RadioGroups.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledCheckBox.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "core/ai/AiProviderEditor.h"
#include "core/ai/AiVisionService.h"
#include "themes/StyleRuleBuilders.h"
#include "themes/ThemeStyles.h"
#include "themes/WorkspaceCheckBoxes.h"
#include "windows/ai/AiEditorFields.h"
#include "windows/ai/AiSelectableModelItem.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace Ostrane::Windows {

using Controls::ContinuousBorder;
using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::StyledPath;
using Controls::TextBlock;
using Core::AiApiConfig;
using Core::AiProviderEditor;

namespace {

// The visibility and visibility-off icons of the Material Design set.
const QString EyeGeometry = QStringLiteral(
    "M12 4.5C7 4.5 2.73 7.61 1 12c1.73 4.39 6 7.5 11 7.5s9.27-3.11 11-7.5c-1.73-4.39-6-7.5-11-7.5zM12 17c-2.76 "
    "0-5-2.24-5-5s2.24-5 5-5 5 2.24 5 5-2.24 5-5 5zm0-8c-1.66 0-3 1.34-3 3s1.34 3 3 3 3-1.34 3-3-1.34-3-3-3z");
const QString EyeOffGeometry = QStringLiteral(
    "M12 7c2.76 0 5 2.24 5 5 0 .65-.13 1.26-.36 1.83l2.92 2.92c1.51-1.26 2.7-2.89 3.43-4.75-1.73-4.39-6-7.5-11-7.5"
    "-1.4 0-2.74.25-3.98.7l2.16 2.16C10.74 7.13 11.35 7 12 7zM2 4.27l2.28 2.28.46.46C3.08 8.3 1.78 10.02 1 12c1.73 "
    "4.39 6 7.5 11 7.5 1.55 0 3.03-.3 4.38-.84l.42.42L19.73 22 21 20.73 3.27 3 2 4.27zM7.53 9.8l1.55 1.55c-.05.21"
    "-.08.43-.08.65 0 1.66 1.34 3 3 3 .22 0 .44-.03.65-.08l1.55 1.55c-.67.33-1.41.53-2.2.53-2.76 0-5-2.24-5-5 0-.79"
    ".2-1.53.53-2.2zm4.31-.78l3.15 3.15.02-.16c0-1.66-1.34-3-3-3l-.17.01z");

const QString InitialStatus = QStringLiteral("可直接在上方填写模型型号，或点击「获取模型」拉取上游模型列表。");
// Room the check box text gets beside the badge or link.
constexpr int ModelTextWidth = 320;

// Masks a password box with "*".
class AsteriskMaskStyle final : public QProxyStyle
{
public:
    AsteriskMaskStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// The dialog's own looks: the chosen segment of the two choices and the
// reveal button drawn as a bare icon. The model rows' check boxes take the
// workspace check box template.
QList<Themes::StyleRule> LocalRules()
{
    using namespace Themes::StyleRuleBuilders;
    using Themes::StyleRule;
    using Themes::StyleValue;
    return {
        StyleRule::Of(u"RadioButton.segmented:pointerover",
                      {{QStringLiteral("Background"), Key("OztChoiceHoverBrush")}}),
        StyleRule::Of(u"RadioButton.segmented:checked", {{QStringLiteral("Background"), Key("OztChoiceSelectedBrush")},
                                                         {QStringLiteral("Foreground"), Key("OztChoiceTextBrush")}}),
        StyleRule::Of(u"RadioButton.segmented:checked /template/ Border#PART_SegmentBorder",
                      {{QStringLiteral("BorderBrush"), Key("OztChoiceSelectedBorderBrush")}}),
        StyleRule::Of(u"Button.eyeToggle", {{QStringLiteral("Background"), Transparent()},
                                            {QStringLiteral("BorderBrush"), Transparent()},
                                            {QStringLiteral("BorderThickness"), Number(0)},
                                            {QStringLiteral("Padding"), Margins(4, 2, 4, 2)},
                                            {QStringLiteral("Cursor"), Hand()}}),
        StyleRule::Of(u"Button.eyeToggle /template/ ContentPresenter#PART_ContentPresenter",
                      {{QStringLiteral("Background"), Transparent()}, {QStringLiteral("BorderBrush"), Transparent()}}),
    };
}

AiApiConfig NewProvider()
{
    AiApiConfig config;
    config.Name = QStringLiteral("新服务商");
    config.Protocol = QStringLiteral("OpenAI");
    config.BaseUrl = Core::AiDefaultBaseUrls().ChatCompletions;
    config.ApiKey = QLatin1String("");
    config.DefaultModel = QLatin1String("");
    config.IsEnabled = true;
    config.CustomModels.clear();
    config.CachedModels.clear();
    return config;
}

StyledButton* Segment(const QString& name, const QString& text)
{
    auto* button = new StyledButton(QStringLiteral("RadioButton"), nullptr);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setText(text);
    button->setAccessibleName(text);
    StyleClasses::Set(button, QStringLiteral("segmented"));
    return button;
}

// A segmented group of two choices joined by their group name.
QWidget* Segments(QObject* scope, const QString& groupName, StyledButton* first, StyledButton* second)
{
    Controls::RadioGroups::Join(first, groupName, scope);
    Controls::RadioGroups::Join(second, groupName, scope);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(first);
    layout->addWidget(second);
    auto* border = new ContinuousBorder;
    StyleClasses::Set(border, QStringLiteral("segmentedGroup"));
    border->SetChild(row);
    return border;
}

StyledPath* EyeIcon(const QString& name, const QString& styleClass, const QString& geometry)
{
    auto* path = new StyledPath;
    path->setObjectName(name);
    StyleClasses::Set(path, styleClass);
    path->SetData(geometry);
    path->SetFillResource(QStringLiteral("OztTextMutedBrush"));
    path->SetBoxSize(16, 16);
    path->SetStretch(StyledPath::Stretch::Uniform);
    path->setFixedSize(16, 16);
    path->setAttribute(Qt::WA_TransparentForMouseEvents);
    return path;
}

void SetButtonLook(StyledButton* button, double fontSize)
{
    if (auto* label = qobject_cast<TextBlock*>(button->Content()))
        label->SetFontSize(fontSize);
}

ContinuousBorder* RoundedBox(const QString& background)
{
    auto* box = new ContinuousBorder;
    box->SetBackgroundResource(background);
    box->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    box->SetBorderThickness(1);
    box->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    return box;
}

} // namespace

AiProviderEditWindow::AiProviderEditWindow(const std::optional<AiApiConfig>& config, QWidget* owner)
    : AiEditorDialog(QStringLiteral("编辑 API 服务商 - Tamrix"), WindowWidth, owner)
    , m_config(config ? config->Clone() : NewProvider())
    , m_isNew(!config)
{
    m_editor = new AiProviderEditor(this);
    Themes::WorkspaceCheckBoxes::IncludeInto(this);
    Themes::ThemeStyles::Of(this).Add(LocalRules());
    SetBody(InitializeComponent(), MaxWindowHeight);
    if (QScrollArea* scroller = BodyScroller()) {
        connect(scroller->verticalScrollBar(), &QScrollBar::valueChanged, this,
                &AiProviderEditWindow::RevealRowsInView);
        scroller->viewport()->installEventFilter(this);
    }
    TitleLine()->setText(m_isNew ? QStringLiteral("添加 API 服务商")
                                 : QStringLiteral("编辑 API 服务商 - ") + m_config.Name);
    m_result = m_config;
    LoadConfigData();
    // A run that outlives the dialog changes nothing.
    connect(this, &QDialog::finished, this, [this] { m_closed = true; });
}

AiProviderEditWindow::~AiProviderEditWindow() = default;

QWidget* AiProviderEditWindow::InitializeComponent()
{
    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(20, 4, 20, 16);
    stack->setSpacing(10);
    const auto field = [stack](const QString& label, const QString& hint, QWidget* control, int width) {
        stack->addLayout(AiEditorFields::Row(label, hint, control, width));
        AiEditorFields::AddSoftDivider(stack);
    };
    constexpr int BoxWidth = 310;

    m_name =
        AiEditorFields::TextBox(QStringLiteral("TxtName"), QStringLiteral("例如：OpenAI 官方 / DeepSeek / 本地 Ollama"),
                                QStringLiteral("服务商名称"));
    field(QStringLiteral("服务商名称"), QStringLiteral("为该 API 端点设置易于辨识的名称"), m_name, BoxWidth);

    m_disable = Segment(QStringLiteral("RadDisable"), QStringLiteral("停用"));
    m_enable = Segment(QStringLiteral("RadEnable"), QStringLiteral("启用"));
    m_enable->setChecked(true);
    field(QStringLiteral("启用状态"), QStringLiteral("控制是否在 AI 识图模型菜单中展示此服务商"),
          Segments(this, QStringLiteral("GrpAiEnable"), m_disable, m_enable), 0);

    m_openAi = Segment(QStringLiteral("RadOpenAi"), QStringLiteral("OpenAI"));
    m_anthropic = Segment(QStringLiteral("RadAnthropic"), QStringLiteral("Anthropic"));
    m_openAi->setChecked(true);
    field(QStringLiteral("服务协议"), QStringLiteral("支持 OpenAI 与 Anthropic 兼容协议"),
          Segments(this, QStringLiteral("GrpProto"), m_openAi, m_anthropic), 0);

    m_baseUrl = AiEditorFields::TextBox(QStringLiteral("TxtBaseUrl"), Core::AiDefaultBaseUrls().ChatCompletions,
                                        QStringLiteral("API Base URL"));
    field(QStringLiteral("API Base URL"), QStringLiteral("大模型服务的基础接口地址"), m_baseUrl, BoxWidth);

    m_apiKey = AiEditorFields::TextBox(QStringLiteral("TxtApiKey"), QStringLiteral("输入 API Key (sk-...)"),
                                       QStringLiteral("API Key"));
    auto* mask = new AsteriskMaskStyle;
    mask->setParent(m_apiKey);
    m_apiKey->setStyle(mask);
    m_apiKey->setEchoMode(QLineEdit::Password);
    m_apiKey->setTextMargins(0, 0, 28, 0);
    auto* eye = new StyledButton;
    eye->setObjectName(QStringLiteral("BtnTogglePassword"));
    StyleClasses::Set(eye, QStringLiteral("eyeToggle"));
    eye->setAccessibleName(QStringLiteral("切换 API Key 显示"));
    eye->setFocusPolicy(Qt::NoFocus);
    auto* icons = new QWidget;
    auto* iconRow = new QHBoxLayout(icons);
    iconRow->setContentsMargins(0, 0, 0, 0);
    m_eye = EyeIcon(QStringLiteral("EyeIcon"), QStringLiteral("eyeIcon"), EyeGeometry);
    m_eyeOff = EyeIcon(QStringLiteral("EyeOffIcon"), QStringLiteral("eyeOffIcon"), EyeOffGeometry);
    m_eyeOff->hide();
    iconRow->addWidget(m_eye);
    iconRow->addWidget(m_eyeOff);
    eye->SetContent(icons);
    connect(eye, &QAbstractButton::clicked, this, &AiProviderEditWindow::OnTogglePasswordVisibility);
    auto* keyHost = new QWidget;
    auto* keyGrid = new QGridLayout(keyHost);
    keyGrid->setContentsMargins(0, 0, 0, 0);
    keyGrid->addWidget(m_apiKey, 0, 0);
    keyGrid->addWidget(eye, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    eye->setContentsMargins(0, 0, 4, 0);
    field(QStringLiteral("API Key"), QStringLiteral("调用大模型服务所需的身份验证密钥"), keyHost, BoxWidth);

    m_model = AiEditorFields::TextBox(QStringLiteral("TxtSpecifiedModel"),
                                      QStringLiteral("例如：gpt-4o / deepseek-chat"), QStringLiteral("指定模型型号"));
    field(QStringLiteral("指定模型型号"), QStringLiteral("直接指定默认模型，或从下方获取选择"), m_model, BoxWidth);

    auto* models = new QVBoxLayout;
    models->setSpacing(8);
    m_fetch = AiEditorFields::Button(QStringLiteral("BtnFetchModels"), QStringLiteral("获取模型"));
    m_test = AiEditorFields::Button(QStringLiteral("BtnTestConnection"), QStringLiteral("测试连接"),
                                    QStringLiteral("primary"));
    SetButtonLook(m_fetch, 12.5);
    SetButtonLook(m_test, 12.5);
    connect(m_fetch, &QAbstractButton::clicked, this, [this] { (void)RunTestOrFetchAsync(true); });
    connect(m_test, &QAbstractButton::clicked, this, [this] { (void)RunTestOrFetchAsync(false); });
    auto* actions = new QWidget;
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(6);
    actionRow->addWidget(m_fetch, 0, Qt::AlignVCenter);
    actionRow->addWidget(m_test, 0, Qt::AlignVCenter);
    models->addLayout(AiEditorFields::Row(QStringLiteral("获取模型列表与测试"),
                                          QStringLiteral("从上游 API 拉取可用模型，勾选要在识图窗口展示的常用模型"),
                                          actions, 0));
    m_status = new TextBlock(InitialStatus);
    m_status->setObjectName(QStringLiteral("TxtStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->SetFontSize(12);
    m_status->SetForegroundResource(QStringLiteral("OztTextMutedBrush"));
    m_status->setWordWrap(true);
    models->addWidget(m_status);
    models->addWidget(BuildModelPanel());
    stack->addLayout(models);
    stack->addStretch(1);
    return body;
}

QWidget* AiProviderEditWindow::BuildModelPanel()
{
    ContinuousBorder* panel = RoundedBox(QStringLiteral("OztInputBgBrush"));
    panel->setObjectName(QStringLiteral("PnlModelManagement"));
    panel->SetPadding(QMarginsF(10, 8, 10, 8));
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(5);
    m_search = AiEditorFields::TextBox(QStringLiteral("TxtModelSearch"), QStringLiteral("输入关键字过滤模型..."),
                                       QStringLiteral("过滤模型"));
    m_search->setFixedHeight(28);
    QFont searchFont = m_search->font();
    searchFont.setPixelSize(12);
    m_search->setFont(searchFont);
    connect(m_search, &QLineEdit::textChanged, m_editor, &AiProviderEditor::SetFilter);
    tools->addWidget(m_search, 1);
    tools->addSpacing(8 - 5);
    const auto tool = [&](const QString& name, const QString& text, const QString& tip) {
        StyledButton* button = AiEditorFields::Button(name, text);
        button->setToolTip(tip);
        button->setFixedHeight(28);
        SetButtonLook(button, 11.5);
        tools->addWidget(button);
        return button;
    };
    StyledButton* vision = tool(QStringLiteral("BtnFilterVision"), QStringLiteral("视觉推荐"),
                                QStringLiteral("仅勾选多模态识图常用模型 (如 gpt-4o, claude-3-5, gemini, vl 等)"));
    StyledButton* all =
        tool(QStringLiteral("BtnSelectAll"), QStringLiteral("全选"), QStringLiteral("勾选当前过滤出的全部模型"));
    StyledButton* clear =
        tool(QStringLiteral("BtnClearAll"), QStringLiteral("清空"), QStringLiteral("取消勾选当前过滤出的全部模型"));
    connect(vision, &QAbstractButton::clicked, this, [this] { m_status->setText(m_editor->CheckVisionModels()); });
    connect(all, &QAbstractButton::clicked, m_editor, &AiProviderEditor::SelectAllVisible);
    connect(clear, &QAbstractButton::clicked, m_editor, &AiProviderEditor::ClearVisible);
    stack->addLayout(tools);

    ContinuousBorder* listBox = RoundedBox(QStringLiteral("OztCardFillBrush"));
    listBox->setFixedHeight(ModelListHeight);
    auto* listContent = new QWidget;
    auto* overlay = new QGridLayout(listContent);
    overlay->setContentsMargins(0, 0, 0, 0);
    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("LstModels"));
    StyleClasses::Set(scroller, QStringLiteral("modelCheckList"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBar(new Controls::BandedScrollBar(Qt::Vertical));
    scroller->setWidgetResizable(true);
    scroller->viewport()->setAutoFillBackground(false);
    m_rowsHost = new QWidget;
    m_rowsHost->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(4, 4, 4, 4);
    m_rowsLayout->setSpacing(2);
    m_rowsLayout->addStretch(1);
    scroller->setWidget(m_rowsHost);
    // The list sits below the fold of the body: its rows are laid out and
    // shown once it scrolls into view, not with the dialog.
    m_rowsHost->hide();
    overlay->addWidget(scroller, 0, 0);
    m_empty = new TextBlock(QStringLiteral("未找到匹配的模型"));
    m_empty->setObjectName(QStringLiteral("TxtEmptyModels"));
    StyleClasses::Set(m_empty, QStringLiteral("muted"));
    m_empty->SetFontSize(12);
    m_empty->hide();
    overlay->addWidget(m_empty, 0, 0, Qt::AlignCenter);
    listBox->SetChild(listContent);
    stack->addWidget(listBox);
    m_listBox = listBox;

    m_stats = new TextBlock(QStringLiteral("已启用 0 / 0 个模型（仅勾选的模型会展示在识图对话下拉框中）"));
    m_stats->setObjectName(QStringLiteral("TxtModelStats"));
    StyleClasses::Set(m_stats, QStringLiteral("muted"));
    m_stats->SetFontSize(11.5);
    stack->addWidget(m_stats);

    panel->SetChild(content);
    panel->hide();
    panel->installEventFilter(this);
    m_panel = panel;
    return panel;
}

void AiProviderEditWindow::LoadConfigData()
{
    m_name->setText(m_config.Name);
    (m_config.IsEnabled ? m_enable : m_disable)->setChecked(true);
    (m_config.UsesMessagesProtocol() ? m_anthropic : m_openAi)->setChecked(true);
    // Attached only now: loading never rewrites the address.
    connect(m_anthropic, &QAbstractButton::toggled, this, &AiProviderEditWindow::OnProtocolSwitched);
    m_baseUrl->setText(m_config.BaseUrl);
    m_apiKey->setText(m_config.ApiKey);
    m_model->setText(m_config.DefaultModel);
    connect(m_editor, &AiProviderEditor::RowsReset, this, &AiProviderEditWindow::RebuildRows);
    connect(m_editor, &AiProviderEditor::VisibleChanged, this, &AiProviderEditWindow::ApplyVisibility);
    connect(m_editor, &AiProviderEditor::StatsChanged, this, &AiProviderEditWindow::UpdateModelStats);
    connect(m_editor, &AiProviderEditor::DefaultWritten, this, &AiProviderEditWindow::OnDefaultWritten);
    m_editor->Load(m_config);
    connect(m_model, &QLineEdit::textChanged, this, &AiProviderEditWindow::OnDefaultModelTextChanged);
}

void AiProviderEditWindow::OnProtocolSwitched(bool messages)
{
    m_config.Protocol = messages ? QStringLiteral("Anthropic") : QStringLiteral("OpenAI");
    if (const std::optional<QString> address = AiProviderEditor::SwitchedBaseUrl(m_baseUrl->text(), messages))
        m_baseUrl->setText(*address);
}

void AiProviderEditWindow::OnTogglePasswordVisibility()
{
    const bool masked = m_apiKey->echoMode() == QLineEdit::Password;
    m_apiKey->setEchoMode(masked ? QLineEdit::Normal : QLineEdit::Password);
    m_eye->setVisible(!masked);
    m_eyeOff->setVisible(masked);
}

void AiProviderEditWindow::OnDefaultModelTextChanged(const QString& text)
{
    if (m_suppress)
        return;
    m_config.DefaultModel = text.trimmed();
    m_editor->TypeDefault(text);
}

void AiProviderEditWindow::OnDefaultWritten(const QString& modelId)
{
    m_suppress = true;
    m_model->setText(modelId);
    m_config.DefaultModel = modelId;
    m_suppress = false;
}

QCoro::Task<void> AiProviderEditWindow::RunTestOrFetchAsync(bool fetch)
{
    const Core::AiProtocolType protocol =
        m_anthropic->isChecked() ? Core::AiProtocolType::Anthropic : Core::AiProtocolType::OpenAI;
    const QString baseUrl = m_baseUrl->text().trimmed();
    const QString apiKey = m_apiKey->text().trimmed();
    m_test->setEnabled(false);
    m_fetch->setEnabled(false);
    m_status->setText(fetch ? QStringLiteral("正在拉取上游模型列表…")
                            : QStringLiteral("正在连接上游服务，验证地址与密钥…"));
    const QPointer<AiProviderEditWindow> self(this);
    std::optional<Core::AiConnectionTestResult> result;
    QString failure;
    try {
        QCoro::Task<Core::AiConnectionTestResult> run =
            Core::AiVisionService::Instance().TestConnectionAndFetchModelsAsync(protocol, baseUrl, apiKey, {});
        result = co_await run;
    } catch (...) {
        failure = Core::ExceptionText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!m_closed) {
        QString status;
        try {
            status = result ? m_editor->ApplyResult(*result, fetch) : AiProviderEditor::ExceptionText(failure);
        } catch (...) {
            status = AiProviderEditor::ExceptionText(Core::ExceptionText(std::current_exception()));
        }
        m_status->setText(status);
    }
    m_test->setEnabled(true);
    m_fetch->setEnabled(true);
    emit RunFinished();
}

void AiProviderEditWindow::RebuildRows()
{
    for (QWidget* row : std::as_const(m_rowWidgets))
        delete row;
    m_rowWidgets.clear();
    qDeleteAll(m_items);
    m_items.clear();
    for (int i = 0; i < m_editor->Rows().size(); ++i) {
        auto* item = new AiSelectableModelItem(*m_editor, i, this);
        item->CheckedChangedCallback = [this] { UpdateModelStats(); };
        m_items << item;
        QWidget* row = BuildRow(item);
        m_rowWidgets << row;
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
        StyleClasses::RestyleDescendants(row);
    }
    // Shown once the list scrolls into view, which polishes and lays them out.
    if (m_rowsHost->isHidden())
        DropQueuedLayoutWork(*m_rowsHost);
    const bool shown = !m_items.isEmpty();
    if (m_panel->isHidden() == shown) {
        m_panel->setVisible(shown);
        FitHeight();
    }
}

QWidget* AiProviderEditWindow::BuildRow(AiSelectableModelItem* item)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("ModelRow"));
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(2 + 6, 3, 2 + 6, 3);
    grid->setColumnStretch(0, 1);
    const QString name = item->DisplayName();
    auto* check = new Controls::StyledCheckBox;
    check->setObjectName(QStringLiteral("ChkModel"));
    StyleClasses::Set(check, QStringLiteral("workspaceCheck"));
    check->setText(check->fontMetrics().elidedText(name, Qt::ElideRight, ModelTextWidth));
    check->setToolTip(name);
    check->setAccessibleName(name);
    check->setChecked(item->IsChecked());
    grid->addWidget(check, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);

    auto* badge = new ContinuousBorder;
    badge->setObjectName(QStringLiteral("BadgeDefault"));
    StyleClasses::Set(badge, QStringLiteral("badge"));
    badge->SetBackgroundResource(QStringLiteral("OztBadgeBgBrush"));
    badge->SetCornerRadiusResource(QStringLiteral("OztRadiusSmall"));
    badge->SetPadding(QMarginsF(6, 2, 6, 2));
    auto* badgeText = new TextBlock(QStringLiteral("默认"));
    StyleClasses::Set(badgeText, QStringLiteral("badgeText"));
    badgeText->SetFontSize(11);
    badgeText->SetFontWeight(600);
    badgeText->SetForegroundResource(QStringLiteral("OztBadgeTextBrush"));
    badge->SetChild(badgeText);
    StyledButton* link =
        AiEditorFields::Button(QStringLiteral("BtnSetDefault"), QStringLiteral("设为默认"), QStringLiteral("link"));
    link->setProperty("Tag", item->ModelId());
    if (auto* label = qobject_cast<TextBlock*>(link->Content())) {
        label->SetFontSize(11);
        label->SetForegroundResource(QStringLiteral("OztTextTertiaryBrush"));
    }
    link->setContentsMargins(4, 2, 4, 2);
    auto* marks = new QWidget;
    auto* markRow = new QHBoxLayout(marks);
    markRow->setContentsMargins(6, 0, 2, 0);
    markRow->addWidget(badge);
    markRow->addWidget(link);
    grid->addWidget(marks, 0, 1, Qt::AlignVCenter);

    const auto showMarks = [item, badge, link] {
        badge->setVisible(item->IsDefault());
        link->setVisible(!item->IsDefault());
    };
    showMarks();
    connect(check, &QAbstractButton::toggled, item, &AiSelectableModelItem::SetIsChecked);
    connect(item, &AiSelectableModelItem::PropertyChanged, row, [item, check, showMarks](const QString& property) {
        if (property == u"IsChecked")
            check->setChecked(item->IsChecked());
        else
            showMarks();
    });
    connect(link, &QAbstractButton::clicked, this,
            [this, link] { m_editor->SetAsDefault(link->property("Tag").toString()); });
    return row;
}

void AiProviderEditWindow::ApplyVisibility()
{
    QList<bool> shown(m_rowWidgets.size(), false);
    for (int i : m_editor->Visible()) {
        if (i < shown.size())
            shown[i] = true;
    }
    for (int i = 0; i < m_rowWidgets.size(); ++i)
        m_rowWidgets[i]->setVisible(shown[i]);
    m_empty->setVisible(m_editor->ShowsEmptyText());
}

void AiProviderEditWindow::UpdateModelStats()
{
    m_stats->setText(m_editor->StatsText());
}

void AiProviderEditWindow::RevealRowsInView()
{
    if (m_rowsHost->isHidden() && m_listBox->isVisible() && !m_listBox->visibleRegion().isEmpty())
        m_rowsHost->show();
}

bool AiProviderEditWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (m_rowsHost != nullptr && m_rowsHost->isHidden() &&
        (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) &&
        (watched == m_panel || (BodyScroller() != nullptr && watched == BodyScroller()->viewport())))
        RevealRowsInView();
    return AiEditorDialog::eventFilter(watched, event);
}

void AiProviderEditWindow::showEvent(QShowEvent* event)
{
    AiEditorDialog::showEvent(event);
    RevealRowsInView();
}

void AiProviderEditWindow::OnSaveClick()
{
    const Core::AiProviderForm form{m_name->text(), m_enable->isChecked(), m_anthropic->isChecked(), m_baseUrl->text(),
                                    m_apiKey->text()};
    m_editor->Save(form, m_config);
    m_result = m_config;
    CloseSaved();
}

bool AiProviderEditWindow::TakesKey(const QKeyEvent& key) const
{
    const bool ctrlEnter =
        (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && key.modifiers().testFlag(Qt::ControlModifier);
    return ctrlEnter || AiEditorDialog::TakesKey(key);
}

void AiProviderEditWindow::OnWindowKeyDown(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
        OnSaveClick();
    else
        AiEditorDialog::OnWindowKeyDown(key);
}

} // namespace Ostrane::Windows
