#pragma once

#include <QString>
#include <QtGlobal>

namespace Ostrane::Services {

// One county-level unit of the region table: where the weather is asked for.
struct WeatherRegion
{
    // The administrative code, the key stored as the selected region.
    QString Id;
    QString Province;
    QString City;
    QString District;
    // The representative point, WGS84 degrees.
    double Latitude = 0;
    double Longitude = 0;
    // Search words in pinyin.
    QString Pinyin;

    // City and district, the city alone when both are one.
    QString Label() const;
    // Province and city, the province alone when both are one.
    QString ParentLabel() const;
    // ParentLabel and district; the district is never dropped.
    QString FullLabel() const;
    QString ToString() const { return District; }

    // Strings compared as written; two NaNs are equal.
    friend bool operator==(const WeatherRegion& a, const WeatherRegion& b);
};

size_t qHash(const WeatherRegion& region, size_t seed = 0);

} // namespace Ostrane::Services
