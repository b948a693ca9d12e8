#include "core/history/HistoryIndexFile.h"

#include <algorithm>

namespace Ostrane::Core {
namespace {

constexpr qsizetype MaxTextLength = 1000;

qint64 FirstRepresentableMs()
{
    static const qint64 ms = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return ms;
}

qint64 LastRepresentableMs()
{
    static const qint64 ms = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC).toMSecsSinceEpoch();
    return ms;
}

} // namespace

const QString& HistoryIndexFile::HeaderLine1()
{
    static const QString line =
        QStringLiteral("# Tamrix capture history v2 — 截图历史索引（本机数据，不参与云同步与导出）。请勿手工编辑。");
    return line;
}

const QString& HistoryIndexFile::HeaderLine2()
{
    static const QString line = QStringLiteral(
        "# 列为 id/时间/宽高/来源/原路径/字节数；v2 新增第 9 列可搜文本（文本类贴图＝源文本，图片贴图＝OCR "
        "识别文字，制表符与换行已转义）。");
    return line;
}

QString HistoryIndexFile::Escape(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        default:
            out += ch;
        }
    }
    return out;
}

QString HistoryIndexFile::Unescape(const QString& text)
{
    if (text.isEmpty() || !text.contains(u'\\'))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch != u'\\' || i == text.size() - 1) {
            out += ch;
            continue;
        }
        const QChar next = text.at(++i);
        switch (next.unicode()) {
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u't':
            out += u'\t';
            break;
        default:
            out += next;
        }
    }
    return out;
}

QString HistoryIndexFile::ClampText(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.size() > MaxTextLength ? trimmed.left(MaxTextLength) : trimmed;
}

bool HistoryIndexFile::IsSafeId(const QString& id)
{
    if (id.trimmed().isEmpty() || id == u"." || id == u"..")
        return false;
    return !id.contains(u'/') && !id.contains(u'\\') && !id.contains(QChar(0));
}

std::optional<CaptureHistoryItem> HistoryIndexFile::ParseLine(QStringView line)
{
    if (line.trimmed().isEmpty() || line.startsWith(u'#'))
        return std::nullopt;
    const QList<QStringView> fields = line.split(u'\t');
    if (fields.size() < 8 || fields.at(0) != u"item")
        return std::nullopt;
    const QString id = Unescape(fields.at(1).toString());
    if (!IsSafeId(id))
        return std::nullopt;
    bool ok = false;
    const qint64 ms = fields.at(2).trimmed().toLongLong(&ok);
    if (!ok || ms < FirstRepresentableMs() || ms > LastRepresentableMs())
        return std::nullopt;
    const auto toInt = [](QStringView text) {
        bool parsed = false;
        const int value = text.trimmed().toInt(&parsed);
        return parsed ? value : 0;
    };
    const auto toLong = [](QStringView text) {
        bool parsed = false;
        const qint64 value = text.trimmed().toLongLong(&parsed);
        return parsed ? value : 0;
    };
    const QString text = fields.size() >= 9 ? ClampText(Unescape(fields.at(8).toString())) : QString();
    return CaptureHistoryItem(id, QDateTime::fromMSecsSinceEpoch(ms).toLocalTime(), toInt(fields.at(3)),
                              toInt(fields.at(4)), ParseCaptureHistorySource(fields.at(5)),
                              Unescape(fields.at(6).toString()), toLong(fields.at(7)), text);
}

QString HistoryIndexFile::FormatLine(const CaptureHistoryItem& item)
{
    return QStringLiteral("item\t") + Escape(item.Id()) + u'\t' + QString::number(item.TimeMs()) + u'\t' +
           QString::number(item.Width()) + u'\t' + QString::number(item.Height()) + u'\t' +
           CaptureHistorySourceName(item.Source()) + u'\t' + Escape(item.SourcePath()) + u'\t' +
           QString::number(item.Bytes()) + u'\t' + Escape(item.Text());
}

QList<CaptureHistoryItem> HistoryIndexFile::Parse(const QString& text)
{
    QList<CaptureHistoryItem> items;
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start <= size) {
        qsizetype end = start;
        while (end < size && text.at(end) != u'\n' && text.at(end) != u'\r')
            ++end;
        if (std::optional<CaptureHistoryItem> item = ParseLine(QStringView(text).mid(start, end - start)))
            items.append(std::move(*item));
        if (end < size && text.at(end) == u'\r' && end + 1 < size && text.at(end + 1) == u'\n')
            ++end;
        start = end + 1;
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const CaptureHistoryItem& a, const CaptureHistoryItem& b) { return a.TimeMs() < b.TimeMs(); });
    return items;
}

QString HistoryIndexFile::Format(const QList<CaptureHistoryItemPtr>& items)
{
    QString text = HeaderLine1() + u'\n' + HeaderLine2() + u'\n';
    for (const CaptureHistoryItemPtr& item : items)
        text += FormatLine(*item) + u'\n';
    return text;
}

} // namespace Ostrane::Core
