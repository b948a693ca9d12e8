#include "windows/history/HistoryEmptyState.h"

namespace Ostrane::Windows {

using Core::HistoryQueryMode;

HistoryEmptyState HistoryEmptyState::Describe(const Core::HistoryQuery& query, const QString& searchText,
                                              bool historyEmpty, bool collectionOff)
{
    HistoryEmptyState state;
    const HistoryQueryMode mode = query.Mode();
    state.ShowClearSearch = mode != HistoryQueryMode::Empty;
    state.SearchIcon = mode != HistoryQueryMode::Empty;
    state.ShowOpenSettings = historyEmpty && collectionOff;
    if (mode == HistoryQueryMode::Empty) {
        if (!historyEmpty) {
            state.Title = QStringLiteral("此分类下暂无记录");
            state.Hint = QStringLiteral("切换上方筛选查看其他来源的历史。");
        } else {
            state.Title = QStringLiteral("暂无截图历史");
            state.Hint = collectionOff
                             ? QStringLiteral("截图历史当前已关闭。可在「设置 → 通用与存储 → 截图历史」中开启收集。")
                             : QStringLiteral("还没有产出记录。下一次截图或贴图后就会出现在这里。");
        }
        return state;
    }

    state.Title = QStringLiteral("没有匹配的历史记录");
    state.MarkHint = true;
    const QString term = mode == HistoryQueryMode::Keyword ? query.Text() : searchText.trimmed();
    if (term.isEmpty())
        state.Hint = QStringLiteral("换一个关键词或时间表达式试试；关键词搜的是识别出的正文与贴图源文本。");
    else
        state.Hint = QStringLiteral("「") + term +
                     QStringLiteral("」没有命中的记录。文字只搜识别出的正文与贴图源文本；时间请写成 2026-09-06 / "
                                    "昨天 / 14:03 这类形式。");
    if (mode == HistoryQueryMode::Time || mode == HistoryQueryMode::Source)
        state.Hint += QStringLiteral("当前按") +
                      (mode == HistoryQueryMode::Time ? QStringLiteral("时间") : QStringLiteral("类型")) +
                      QStringLiteral("理解；想搜识别文字请换个说法，或用「类型:截图」这种带前缀的写法明确指定分类。");
    return state;
}

} // namespace Ostrane::Windows
