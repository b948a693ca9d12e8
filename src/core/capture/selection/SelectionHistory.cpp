#include "core/capture/selection/SelectionHistory.h"

#include "base/logging/AppLogger.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <exception>

namespace Ostrane::Core::Capture {

namespace {

struct HistoryState
{
    CaptureRectHistoryStore Store;
    QList<QRect> Entries;
    int Cursor = 0;
    bool Loaded = false;
};

HistoryState& State()
{
    static HistoryState state;
    return state;
}

std::int64_t RightOf(const QRect& r)
{
    return std::int64_t{r.x()} + r.width();
}

std::int64_t BottomOf(const QRect& r)
{
    return std::int64_t{r.y()} + r.height();
}

bool Within(std::int64_t a, std::int64_t b)
{
    return std::llabs(a - b) <= SelectionHistory::SameEdgeTolerance;
}

bool Contains(const QRect& outer, const QRect& inner)
{
    return outer.x() <= inner.x() && RightOf(inner) <= RightOf(outer) && outer.y() <= inner.y() &&
           BottomOf(inner) <= BottomOf(outer);
}

std::optional<int> ParseInteger(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<QRect> ParseEntry(const QString& piece)
{
    const QStringList parts = piece.split(u',');
    if (parts.size() != 4)
        return std::nullopt;
    const auto x = ParseInteger(parts[0]);
    const auto y = ParseInteger(parts[1]);
    const auto w = ParseInteger(parts[2]);
    const auto h = ParseInteger(parts[3]);
    if (!x || !y || !w || !h || *w <= 0 || *h <= 0)
        return std::nullopt;
    return QRect(*x, *y, *w, *h);
}

QString DescribeRect(const QRect& r)
{
    return u"{X="_qs + QString::number(r.x()) + u",Y="_qs + QString::number(r.y()) + u",Width="_qs +
           QString::number(r.width()) + u",Height="_qs + QString::number(r.height()) + u"}"_qs;
}

} // namespace

void SelectionHistory::Bind(CaptureRectHistoryStore store)
{
    State().Store = std::move(store);
    EnsureLoaded();
}

void SelectionHistory::Push(const QRect& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    EnsureLoaded();
    HistoryState& state = State();
    if (!state.Entries.isEmpty() && SameAsTop(state.Entries.first(), rect))
        return;
    state.Entries.prepend(rect);
    while (state.Entries.size() > MaxEntries)
        state.Entries.removeLast();
    Save();
}

std::optional<QRect> SelectionHistory::TryNext(const QRect& virtualScreen)
{
    EnsureLoaded();
    HistoryState& state = State();
    if (state.Entries.isEmpty())
        return std::nullopt;
    for (int i = state.Cursor; i < state.Entries.size(); ++i) {
        if (Contains(virtualScreen, state.Entries[i])) {
            state.Cursor = i + 1;
            return state.Entries[i];
        }
    }
    AppLogger::Info(u"SelectionHistory: 已退到栈底或全部落在屏外（游标="_qs + QString::number(state.Cursor) +
                    u"，格数="_qs + QString::number(state.Entries.size()) + u"，虚屏="_qs +
                    DescribeRect(virtualScreen) + u"）"_qs);
    return std::nullopt;
}

void SelectionHistory::EnsureLoaded()
{
    HistoryState& state = State();
    // Without a store there is nothing to read yet: the first bind reads it.
    if (state.Loaded || !state.Store.Read)
        return;
    state.Loaded = true;
    Parse(state.Store.Read());
}

void SelectionHistory::ResetCursor()
{
    State().Cursor = 0;
}

QList<QRect> SelectionHistory::Entries()
{
    return State().Entries;
}

int SelectionHistory::Cursor()
{
    return State().Cursor;
}

void SelectionHistory::Save()
{
    const HistoryState& state = State();
    if (!state.Store.Write)
        return;
    try {
        state.Store.Write(Encode());
    } catch (const std::exception& e) {
        AppLogger::Warn(u"SelectionHistory.Save 失败："_qs + QString::fromUtf8(e.what()));
    }
}

QString SelectionHistory::Encode()
{
    QStringList pieces;
    for (const QRect& r : State().Entries)
        pieces << QString::number(r.x()) + u',' + QString::number(r.y()) + u',' + QString::number(r.width()) + u',' +
                      QString::number(r.height());
    return pieces.join(u';');
}

void SelectionHistory::Parse(const QString& text)
{
    HistoryState& state = State();
    state.Entries.clear();
    state.Cursor = 0;
    if (text.trimmed().isEmpty())
        return;
    for (const QString& piece : text.split(u';')) {
        if (state.Entries.size() >= MaxEntries)
            break;
        if (const auto entry = ParseEntry(piece))
            state.Entries.append(*entry);
    }
}

bool SelectionHistory::SameAsTop(const QRect& top, const QRect& rect)
{
    return Within(top.x(), rect.x()) && Within(top.y(), rect.y()) && Within(RightOf(top), RightOf(rect)) &&
           Within(BottomOf(top), BottomOf(rect));
}

} // namespace Ostrane::Core::Capture
