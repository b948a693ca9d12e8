#include "windows/settings/SettingsPage.h"

namespace Ostrane::Windows {
namespace {

struct PageFacts
{
    SettingsPage Page;
    const char16_t* Member;
    const char16_t* Breadcrumb;
};

constexpr PageFacts Facts[] = {
    {SettingsPage::Basic, u"Basic", u"通用与存储"},
    {SettingsPage::Interact, u"Interact", u"交互与行为"},
    {SettingsPage::Annot, u"Annot", u"标注"},
    {SettingsPage::Actions, u"Actions", u"快捷键与动作"},
    {SettingsPage::Translate, u"Translate", u"OCR 与翻译"},
    {SettingsPage::Ai, u"Ai", u"AI 模型"},
    {SettingsPage::CloudSync, u"CloudSync", u"云存储配置"},
    {SettingsPage::Deps, u"Deps", u"依赖运行"},
    {SettingsPage::Toolbar, u"Toolbar", u"工具栏与样式"},
    {SettingsPage::Stats, u"Stats", u"使用统计"},
    {SettingsPage::About, u"About", u"关于"},
    {SettingsPage::Overview, u"Overview", u"概览"},
};

const PageFacts* FactsOf(SettingsPage page)
{
    for (const PageFacts& facts : Facts) {
        if (facts.Page == page)
            return &facts;
    }
    return nullptr;
}

} // namespace

const QList<SettingsPage>& SettingsPages::All()
{
    static const QList<SettingsPage> pages = [] {
        QList<SettingsPage> all;
        for (const PageFacts& facts : Facts)
            all.append(facts.Page);
        return all;
    }();
    return pages;
}

const QList<SettingsPage>& SettingsPages::SidebarOrder()
{
    static const QList<SettingsPage> order{
        SettingsPage::Overview,  SettingsPage::Basic,   SettingsPage::Interact,  SettingsPage::Annot,
        SettingsPage::Actions,   SettingsPage::Toolbar, SettingsPage::Translate, SettingsPage::Ai,
        SettingsPage::CloudSync, SettingsPage::Deps,    SettingsPage::Stats,     SettingsPage::About,
    };
    return order;
}

bool SettingsPages::IsPage(int value)
{
    return value >= static_cast<int>(SettingsPage::Basic) && value <= static_cast<int>(SettingsPage::Overview);
}

QString SettingsPages::PanelName(SettingsPage page)
{
    const PageFacts* facts = FactsOf(page);
    return facts ? QStringLiteral("Panel") + QString::fromUtf16(facts->Member) : QString();
}

QString SettingsPages::NavButtonName(SettingsPage page)
{
    const PageFacts* facts = FactsOf(page);
    return facts ? QStringLiteral("BtnNav") + QString::fromUtf16(facts->Member) : QString();
}

QString SettingsPages::Breadcrumb(SettingsPage page)
{
    const PageFacts* facts = FactsOf(page);
    return QString::fromUtf16(facts ? facts->Breadcrumb : u"关于");
}

QString SettingsPages::MemberName(SettingsPage page)
{
    const PageFacts* facts = FactsOf(page);
    return facts ? QString::fromUtf16(facts->Member) : QString::number(static_cast<int>(page));
}

std::optional<SettingsPage> SettingsPages::Parse(const QString& text)
{
    for (const PageFacts& facts : Facts) {
        if (text == QString::fromUtf16(facts.Member))
            return facts.Page;
    }
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (ok && IsPage(number))
        return static_cast<SettingsPage>(number);
    return std::nullopt;
}

} // namespace Ostrane::Windows
