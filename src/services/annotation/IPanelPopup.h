#pragma once

namespace Ostrane::Services {

// A popup of a tool panel that only its owner opens and closes. UI thread.
class IPanelPopup
{
public:
    virtual ~IPanelPopup() = default;

    virtual bool IsOpen() const = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
};

} // namespace Ostrane::Services
