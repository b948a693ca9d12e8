#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Ostrane::Core {

// The open-source parts and outside resources this build is made of, and
// their notice texts compiled into the program.
class ThirdPartyNotices
{
public:
    ThirdPartyNotices() = delete;

    struct Component
    {
        QString Name;
        QString Version;
        QString Purpose;
        QString License;
        QString Url;
        // Keys of the notice assets, in display order.
        QStringList Files;

        friend bool operator==(const Component&, const Component&) = default;
    };

    static constexpr const char* AssetPrefix = ":/Assets/ThirdParty/";

    static const QList<Component>& Components();
    // The header lines, then each asset under a rule with its key, with
    // CR LF line ends. Throws std::runtime_error when an asset cannot be read.
    static QString ReadNotice(const Component& component);
};

} // namespace Ostrane::Core
