#pragma once

#include "services/weather/WeatherRegion.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

namespace Ostrane::Services {

// A region table read from its text: one region per line, seven TAB
// separated fields (code, province, city, district, latitude, longitude,
// pinyin). Lines that do not fit are skipped; order and duplicates are kept.
class WeatherRegionTable
{
public:
    static constexpr qsizetype MaxSearchResults = 30;

    WeatherRegionTable() = default;
    // UTF-8, a byte-order mark honoured; LF, CR LF or CR end a line.
    static WeatherRegionTable Parse(const QByteArray& text);

    const QList<WeatherRegion>& All() const { return m_regions; }
    // The first region of that id, compared as written; none for an empty id.
    const WeatherRegion* Find(QStringView id) const;
    // At most 30 regions that contain every blank-separated word of the
    // query, those whose district holds the whole query first, then those
    // whose blank-free text does, each group in table order. A blank query
    // gives the first 30 regions.
    QList<WeatherRegion> Search(const QString& query) const;

private:
    QList<WeatherRegion> m_regions;
    // Per region: province, city, district and pinyin run together, and the
    // same without blanks.
    QList<QString> m_text;
    QList<QString> m_compactText;
};

// The region table that ships with the program, read once on first use.
class WeatherRegions
{
public:
    WeatherRegions() = delete;

    // Where the table lies among the program's resources.
    static QString ResourcePath();

    static const WeatherRegionTable& Table();
    static const QList<WeatherRegion>& All() { return Table().All(); }
    static const WeatherRegion* Find(QStringView id);
    static QList<WeatherRegion> Search(const QString& query) { return Table().Search(query); }
};

} // namespace Ostrane::Services
