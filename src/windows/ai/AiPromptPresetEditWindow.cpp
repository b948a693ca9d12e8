#include "windows/ai/AiPromptPresetEditWindow.h"

#include "controls/StyleClasses.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "windows/ai/AiEditorFields.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace Ostrane::Windows {

using Controls::TextBlock;

AiPromptPresetEditWindow::AiPromptPresetEditWindow(const std::optional<Core::AiPromptPreset>& preset, QWidget* owner)
    : AiEditorDialog(QStringLiteral("编辑提示词 - Tamrix"), WindowWidth, owner)
    , m_preset(preset ? preset->Clone() : Core::AiPromptPreset())
    , m_isNew(!preset)
{
    SetBody(InitializeComponent(), 0);
    TitleLine()->setText(m_isNew ? QStringLiteral("添加提示词") : QStringLiteral("编辑提示词 - ") + m_preset.Name);
    m_name->setText(m_preset.Name);
    m_content->setPlainText(m_preset.Content);
}

AiPromptPresetEditWindow::~AiPromptPresetEditWindow() = default;

QWidget* AiPromptPresetEditWindow::InitializeComponent()
{
    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(20, 6, 20, 18);
    stack->setSpacing(14);

    auto* nameBlock = new QVBoxLayout;
    nameBlock->setSpacing(6);
    auto* labels = new QHBoxLayout;
    labels->setSpacing(6);
    labels->addWidget(AiEditorFields::Label(QStringLiteral("技能命令名")));
    labels->addWidget(AiEditorFields::Hint(QStringLiteral("@ 唤起后填入该提示词")), 0, Qt::AlignVCenter);
    labels->addStretch(1);
    nameBlock->addLayout(labels);
    m_name = AiEditorFields::TextBox(QStringLiteral("TxtName"), QStringLiteral("例如：翻译 / 代码解读 / 表格提取"),
                                     QStringLiteral("技能命令名"));
    nameBlock->addWidget(m_name);
    stack->addLayout(nameBlock);

    auto* contentBlock = new QVBoxLayout;
    contentBlock->setSpacing(6);
    contentBlock->addWidget(AiEditorFields::Label(QStringLiteral("提示词内容")), 0, Qt::AlignLeft);
    m_content = new QPlainTextEdit;
    m_content->setObjectName(QStringLiteral("TxtContent"));
    m_content->setAccessibleName(QStringLiteral("提示词内容"));
    m_content->setPlaceholderText(
        QStringLiteral("例如：请将图中文字翻译为中文，保留原文排版结构，使用 Markdown 输出。"));
    m_content->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_content->setTabChangesFocus(true);
    m_content->setMinimumHeight(150);
    m_content->setMaximumHeight(260);
    QFont font = m_content->font();
    font.setPixelSize(13);
    m_content->setFont(font);
    contentBlock->addWidget(m_content);
    stack->addLayout(contentBlock);
    return body;
}

void AiPromptPresetEditWindow::OnSaveClick()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        m_name->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_preset.Name = name;
    m_preset.Content = m_content->toPlainText().trimmed();
    CloseSaved();
}

} // namespace Ostrane::Windows
