#pragma once

namespace Ostrane::Core {

// Sets a flag for its lifetime and puts back what it held on every way out,
// so a guarded step inside another leaves the outer guard set.
class FlagGuard
{
public:
    explicit FlagGuard(bool& flag)
        : m_flag(flag)
        , m_previous(flag)
    {
        m_flag = true;
    }
    ~FlagGuard() { m_flag = m_previous; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_flag;
    bool m_previous;
};

} // namespace Ostrane::Core
