#include "services/weather/WeatherRegions.h"

#include "base/logging/AppLogger.h"
#include "core/net/HttpLineReader.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace Ostrane::Services {

namespace {

constexpr qsizetype FieldCount = 7;

// Invariant digits with sign, decimal point and exponent, white space around
// allowed; a decimal comma or a thousands separator does not parse.
std::optional<double> ParseCoordinate(const QString& field)
{
    bool ok = false;
    const double value = field.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<WeatherRegion> ParseLine(const QString& line)
{
    const QStringList fields = line.split(u'\t', Qt::KeepEmptyParts);
    if (fields.size() != FieldCount)
        return std::nullopt;
    const std::optional<double> latitude = ParseCoordinate(fields.at(4));
    const std::optional<double> longitude = ParseCoordinate(fields.at(5));
    if (!latitude || !longitude)
        return std::nullopt;
    return WeatherRegion{fields.at(0), fields.at(1), fields.at(2), fields.at(3), *latitude, *longitude, fields.at(6)};
}

QStringList SearchWords(const QString& query)
{
    QStringList words;
    for (const QString& piece : query.split(u' ', Qt::SkipEmptyParts)) {
        const QString word = piece.trimmed();
        if (!word.isEmpty())
            words.append(word);
    }
    return words;
}

} // namespace

WeatherRegionTable WeatherRegionTable::Parse(const QByteArray& text)
{
    // The decoder drops a leading byte-order mark.
    QStringDecoder decoder(QStringDecoder::Utf8);
    Core::Net::TextLineSplitter lines;
    const QString decoded = decoder(text);
    lines.Append(decoded);
    WeatherRegionTable table;
    const auto take = [&table](const QString& line) {
        if (std::optional<WeatherRegion> region = ParseLine(line)) {
            QString joined = region->Province + region->City + region->District + region->Pinyin;
            table.m_compactText.append(QString(joined).remove(u' '));
            table.m_text.append(std::move(joined));
            table.m_regions.append(std::move(*region));
        }
    };
    while (std::optional<QString> line = lines.TakeLine())
        take(*line);
    if (std::optional<QString> rest = lines.TakeRest())
        take(*rest);
    return table;
}

const WeatherRegion* WeatherRegionTable::Find(QStringView id) const
{
    if (id.isEmpty())
        return nullptr;
    const auto found = std::find_if(m_regions.cbegin(), m_regions.cend(),
                                    [id](const WeatherRegion& region) { return region.Id == id; });
    return found == m_regions.cend() ? nullptr : &*found;
}

QList<WeatherRegion> WeatherRegionTable::Search(const QString& query) const
{
    const QStringList words = SearchWords(query);
    const QString joined = words.join(QString());
    struct Candidate
    {
        int Rank;
        qsizetype Index;
    };
    QList<Candidate> candidates;
    for (qsizetype i = 0; i < m_regions.size(); ++i) {
        const QString& text = m_text.at(i);
        const bool matches = std::all_of(words.cbegin(), words.cend(), [&text](const QString& word) {
            return text.contains(word, Qt::CaseInsensitive);
        });
        if (!matches)
            continue;
        int rank = 0;
        if (m_regions.at(i).District.contains(joined, Qt::CaseInsensitive))
            rank = 2;
        else if (m_compactText.at(i).contains(joined, Qt::CaseInsensitive))
            rank = 1;
        candidates.append({rank, i});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.Rank > b.Rank; });
    QList<WeatherRegion> results;
    const qsizetype count = std::min(candidates.size(), MaxSearchResults);
    results.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        results.append(m_regions.at(candidates.at(i).Index));
    return results;
}

QString WeatherRegions::ResourcePath()
{
    return QStringLiteral(":/assets/weather/MainlandRegions.tsv");
}

const WeatherRegionTable& WeatherRegions::Table()
{
    // Concurrent first users wait for the one load.
    static const WeatherRegionTable table = [] {
        QFile file(ResourcePath());
        if (!file.open(QIODevice::ReadOnly)) {
            Core::AppLogger::Error(QStringLiteral("WeatherRegions: 地区表无法读取：") + file.errorString());
            return WeatherRegionTable();
        }
        return WeatherRegionTable::Parse(file.readAll());
    }();
    return table;
}

const WeatherRegion* WeatherRegions::Find(QStringView id)
{
    if (id.isEmpty())
        return nullptr;
    return Table().Find(id);
}

} // namespace Ostrane::Services
