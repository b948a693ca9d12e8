#include "core/cloudsync/CloudAutoSyncService.h"

namespace Ostrane::Core::CloudSync {

CloudAutoSyncService::CloudAutoSyncService(CanApplyNow canApplyNow, ApplyConfiguration applyConfiguration)
    : m_canApplyNow(std::move(canApplyNow))
    , m_applyConfiguration(std::move(applyConfiguration))
{}

void CloudAutoSyncService::RequestCheck()
{
    if (!m_disposed)
        m_dirty.store(1);
}

void CloudAutoSyncService::Dispose()
{
    m_disposed = true;
    m_dirty.store(0);
}

} // namespace Ostrane::Core::CloudSync
