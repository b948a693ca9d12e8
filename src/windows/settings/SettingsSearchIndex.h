#pragma once

#include "windows/settings/SettingsPage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace Ostrane::Windows {

// One setting the search box finds. Where it lives is described by names
// the window resolves: a tab radio turned on first, whether the page's lazy
// loader runs, and the controls to show, the first one that exists winning.
struct SettingSearchItem
{
    QString Id;
    SettingsPage Page = SettingsPage::Overview;
    QString Category;
    QString Title;
    QString Description;
    QString Keywords;

    QString TabRadio;
    bool LoadsPage = false;
    // A built-in shortcut row found by its tag, tried before Targets.
    QString RowTag;
    QStringList Targets;
    // The first target counts only while it is visible.
    bool FirstTargetWhenVisible = false;

    // Derived by Derive().
    QString SearchText;
    QStringList KeywordTokens;
    QString Initials;

    void Derive();
};

// The fixed index of the settings and the matching over it, free of widgets.
class SettingsSearchIndex
{
public:
    SettingsSearchIndex() = delete;

    static constexpr const char* NotFoundText = "未找到相关设置 · 换个关键词试试（支持拼音简拼，如 zt→主题）";

    // The 70 entries in their fixed order, derived fields filled.
    static QList<SettingSearchItem> Build();

    // Consonants of a pinyin token: "zhuti" gives "zt", "theme" "thm".
    static QString BuildPinyinInitials(const QString& token);
    static QStringList SplitTerms(const QString& query);
    static int ScoreTermMatch(const SettingSearchItem& item, const QString& term);
    // Indices of the entries every term matches, best first; equal scores
    // keep index order.
    static QList<int> Search(const QList<SettingSearchItem>& index, const QStringList& terms);
    // The merged [start, end) ranges of the terms' occurrences in text.
    static QList<std::pair<int, int>> HighlightRanges(const QString& text, const QStringList& terms);
    // "2 / 3  ·  ↑↓ 选择  ↵ 跳转  Esc 关闭", or the not-found text.
    static QString HeaderText(int selected, int count);
};

} // namespace Ostrane::Windows
