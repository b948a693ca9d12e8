#pragma once

#include "core/cloudsync/CloudSnapshot.h"

#include <QCoroTask>
#include <QString>

#include <atomic>
#include <functional>

namespace Ostrane::Core::CloudSync {

// The program's one automatic configuration sync, made by the shell when the
// UI is ready and disposed at exit. It holds the shell's two callbacks: may
// a cloud version be applied now, and apply one. A check asked for (after
// the settings window closed) marks the next run as due; runs need the sync
// engine and its transports, so none starts here yet. UI thread.
class CloudAutoSyncService
{
public:
    using CanApplyNow = std::function<bool()>;
    // (cloud snapshot, expected local hash, chosen by the user) -> applied.
    using ApplyConfiguration =
        std::function<QCoro::Task<bool>(CloudSnapshot snapshot, QString expectedLocalHash, bool userChosen)>;

    CloudAutoSyncService(CanApplyNow canApplyNow, ApplyConfiguration applyConfiguration);

    CloudAutoSyncService(const CloudAutoSyncService&) = delete;
    CloudAutoSyncService& operator=(const CloudAutoSyncService&) = delete;

    // Nothing once disposed.
    void RequestCheck();
    void Dispose();

    bool CheckDue() const { return m_dirty.load() != 0; }
    bool IsDisposed() const { return m_disposed; }
    const CanApplyNow& CanApply() const { return m_canApplyNow; }
    const ApplyConfiguration& Apply() const { return m_applyConfiguration; }

private:
    CanApplyNow m_canApplyNow;
    ApplyConfiguration m_applyConfiguration;
    // A synced file may have changed since the last look.
    std::atomic_int m_dirty{1};
    bool m_disposed = false;
};

} // namespace Ostrane::Core::CloudSync
