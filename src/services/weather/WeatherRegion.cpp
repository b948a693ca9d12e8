#include "services/weather/WeatherRegion.h"

#include <QHashFunctions>

#include <cmath>
#include <limits>

namespace Ostrane::Services {

namespace {

const QString Separator = QStringLiteral(" · ");

bool SameCoordinate(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// All NaNs hash alike, since they compare equal; so do 0 and -0.
double HashableDouble(double value)
{
    return std::isnan(value) ? std::numeric_limits<double>::quiet_NaN() : value == 0 ? 0.0 : value;
}

} // namespace

QString WeatherRegion::Label() const
{
    return City == District ? City : City + Separator + District;
}

QString WeatherRegion::ParentLabel() const
{
    return Province == City ? Province : Province + Separator + City;
}

QString WeatherRegion::FullLabel() const
{
    return ParentLabel() + Separator + District;
}

bool operator==(const WeatherRegion& a, const WeatherRegion& b)
{
    return a.Id == b.Id && a.Province == b.Province && a.City == b.City && a.District == b.District &&
           SameCoordinate(a.Latitude, b.Latitude) && SameCoordinate(a.Longitude, b.Longitude) && a.Pinyin == b.Pinyin;
}

size_t qHash(const WeatherRegion& region, size_t seed)
{
    return qHashMulti(seed, region.Id, region.Province, region.City, region.District, HashableDouble(region.Latitude),
                      HashableDouble(region.Longitude), region.Pinyin);
}

} // namespace Ostrane::Services
